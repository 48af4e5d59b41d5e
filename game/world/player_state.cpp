/*
 * Converts the player record to and from JSON through one field table shared by reading and
 * writing, and builds the default JSON for a new state's appearance and hat progress.
 */
#include "game/world/player_state.h"

namespace qwib {
namespace {

constexpr FieldSpec<PlayerState> kPlayerFields[] = {
    field<&PlayerState::x>("x"),
    field<&PlayerState::y>("y"),
    field<&PlayerState::speed>("speed"),
    field<&PlayerState::pickupRadius>("pickupRadius"),
    objectField<&PlayerState::customization>("customization"),
};

}  // namespace

Json createDefaultCustomization() {
  Json tint = Json::object();
  tint["hue"] = 0;
  tint["saturation"] = 100;
  tint["brightness"] = 100;
  Json out = Json::object();
  out["hue"] = 0;
  out["saturation"] = 0;
  out["brightness"] = 100;
  out["collarHue"] = 0;
  out["equippedHatId"] = nullptr;
  out["hatCustomizations"] = Json::object();
  out["hatCustomizations"]["ash-cap"] = tint;
  return out;
}

bool readValue(const Json& in, PlayerState& out) { return readRecord<PlayerState>(in, out, kPlayerFields); }
Json toJson(const PlayerState& value) { return writeRecord<PlayerState>(value, kPlayerFields); }

Json createDefaultHatUnlockProgress(double nowMs, bool steamAvailable) {
  Json out = Json::object();
  // Zero means no crossing yet: PlayerStep::run treats a held time that is not above zero as no
  // record, so the first crossing replaces it.
  out["bestBridgeCrossingMs"] = 0;
  out["maxSimultaneousShinyBuffs"] = 0;
  out["totalGoldenPopcornCollected"] = 0;
  out["totalSunflowerSeedsGained"] = 0;
  out["arcadeWins"] = 0;
  out["legendaryPopcornFishEaten"] = 0;
  out["maxPopcornOwned"] = 0;
  out["mineHighestArea"] = 0;
  out["legendaryOresBroken"] = 0;
  out["sentChatMessage"] = false;
  out["sunflowerVendingUnlocked"] = false;
  // True only with Steam available and a creation time inside the half-open range: the start
  // instant counts, and 1791601200000 itself already gives false.
  out["playedOnSteamReleaseDay"] =
      steamAvailable && nowMs >= STEAM_RELEASE_WEEK_START_MS && nowMs < STEAM_RELEASE_WEEK_END_MS;
  return out;
}

}  // namespace qwib
