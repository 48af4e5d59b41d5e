#pragma once
// `state.player` (position, speed, pickup radius, appearance) and the hat progress
// record that sits beside it. The appearance and the hat counters are kept as JSON
// until the cosmetics code owns them.
#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

// The pigeon's default appearance: no hat, untinted; "ash-cap" always has an entry.
Json createDefaultCustomization();

struct PlayerState {
  double x = 0;
  double y = 0;
  double speed = 150;
  double pickupRadius = 30;
  Json customization = createDefaultCustomization();
  RecordKeys keys;
};

bool readValue(const Json& in, PlayerState& out);
Json toJson(const PlayerState& value);
void writeJsonText(JsonTextWriter& w, const PlayerState& value);

// Start and end (exclusive) of the desktop launch week, epoch ms: 2026-10-02 and
// 2026-10-10, 00:00 at UTC-3.
inline constexpr double STEAM_RELEASE_WEEK_START_MS = 1790910000000.0;
inline constexpr double STEAM_RELEASE_WEEK_END_MS = 1791601200000.0;

// `state.hatUnlockProgress` of a new state created at `nowMs`.
Json createDefaultHatUnlockProgress(double nowMs, bool steamAvailable);

}  // namespace qwib
