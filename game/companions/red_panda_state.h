#pragma once
// `state.redPanda`: the panda of the nest's twig room. Its tier follows the nest.
#include <string>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

inline constexpr const char* RED_PANDA_DEFAULT_NAME = "Red Panda";
inline constexpr double RED_PANDA_ROOM_X = 528;
inline constexpr double RED_PANDA_ROOM_Y = 300;

struct RedPandaState {
  std::string name = RED_PANDA_DEFAULT_NAME;
  bool named = false;
  bool introSeen = false;
  double tier = 1;  // 1..4: nest tier + 1
  std::string mode = "chill";
  double x = RED_PANDA_ROOM_X;
  double y = RED_PANDA_ROOM_Y;
  bool facingRight = true;
  std::string action = "sleep";
  double actionTimer = 0;
  double petTimer = 0;
  double playTimer = 0;
  RecordKeys keys;
};

bool readValue(const Json& in, RedPandaState& out);
Json toJson(const RedPandaState& value);
void writeJsonText(JsonTextWriter& w, const RedPandaState& value);

RedPandaState createDefaultRedPandaState(int tier);
// Whitespace runs become one blank, the ends are trimmed, at most 12 characters; an
// empty result is the default name.
std::string normalizeRedPandaName(const std::string& name);
// Panda tier for a nest tier: clamp(nest tier + 1, 1, 4).
int redPandaTierForNestTier(double nestTier);

// `savedNestTier` is the saved nest's tier and `nestManagerTier` the live nest tier; the larger
// of the two tiers counts. `recordMissing`: the loaded text had no panda, a new one.
void ensureRedPandaState(RedPandaState& panda, bool recordMissing, double savedNestTier, int nestManagerTier);

}  // namespace qwib
