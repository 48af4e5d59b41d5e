/*
 * Loads saves with various hat records and checks which hat the game reports as worn. The equipped
 * id in the player's customization is a wish, and the unlock record decides whether it is granted;
 * a refused wish gives an empty id. Several tests pass one game's state through stateToJson into a
 * second game, which shows what survives a reload. The first test instead feeds malformed values
 * and checks that loading replaces them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/base/amounts.h"
#include "game/cosmetics/hat_rules.h"
#include "game/state/saved_state.h"
#include "game/world/player_state.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

TEST(GameHats, HostileSavesLoadValid) {
  // Starts from a valid default record, so only the four fields overwritten below are bad.
  Json progress = createDefaultHatUnlockProgress(0, false);
  progress["arcadeWins"] = -1;
  // Too large for a double, so it can't be kept as a finite number; loading must bring it down to
  // kMaxHatCount.
  progress["legendaryPopcornFishEaten"] = "1e400";
  progress["maxSimultaneousShinyBuffs"] = "NaN";
  progress["maxPopcornOwned"] = "lots";
  Json tints = Json::object();
  for (int i = 0; i < 100000; ++i) tints[std::to_string(i)] = 0;
  tints["beany"] = {{"hue", "NaN"}};
  const Json save = {{"hatUnlockProgress", progress},
                     {"player", {{"customization", {{"hue", "x"}, {"equippedHatId", 5}, {"hatCustomizations", tints}}}}}};
  SavedGameRig r(save);
  const GameState& s = r.game->state();
  EXPECT_EQ(s.hatUnlockProgress["arcadeWins"], 0);
  EXPECT_EQ(s.hatUnlockProgress["legendaryPopcornFishEaten"].get<double>(), kMaxHatCount);
  EXPECT_EQ(s.hatUnlockProgress["maxSimultaneousShinyBuffs"], 0);
  EXPECT_TRUE(isReadableAmount(s.hatUnlockProgress["maxPopcornOwned"]));
  const Json& c = s.player.customization;
  EXPECT_EQ(c["hue"], 0);
  // The stored id was the number 5. An id that is not text becomes the default hat.
  EXPECT_EQ(c["equippedHatId"], "ash-cap");
  // The save had 100001 entries, the numbered ones and "beany", so one of the two extra entries is
  // added by loading.
  EXPECT_EQ(c["hatCustomizations"].size(), 100000u + 2u);  // the unknown keys are kept, never drawn
  EXPECT_EQ(c["hatCustomizations"]["99999"], 0);
  EXPECT_EQ(c["hatCustomizations"]["beany"]["hue"], 0);
  // ash-cap asks for the whole Fishdex: worn only once unlocked.
  EXPECT_EQ(r.game->wornHatId(), "");
}

TEST(GameHats, TheStoredHatIsWornAndKeptThroughAReload) {
  const Json save = {{"player", {{"customization", {{"equippedHatId", "regular-cap"}}}}},
                     {"resources", {{"popcorn", 2e9}}}};
  SavedGameRig r(save);
  EXPECT_EQ(r.game->wornHatId(), "regular-cap");
  // Owning 2 billion popcorn once is a record: spending it keeps "top".
  r.game->recordPopcornOwnedPeak();
  EXPECT_GE(compareAmounts(r.game->state().hatUnlockProgress["maxPopcornOwned"], 2e9), 0);
  // Taken after the peak is recorded, so the copy carries it. With popcorn then set to 0, "top"
  // can be worn only because of the record.
  Json spent = stateToJson(r.game->state());
  spent["resources"]["popcorn"] = 0;
  spent["player"]["customization"]["equippedHatId"] = "top";
  SavedGameRig again(spent);
  EXPECT_EQ(again.game->wornHatId(), "top");
}

TEST(GameHats, ALockedHatIsNotWornButKept) {
  const Json save = {{"player", {{"customization", {{"equippedHatId", "devil"}}}}}};
  SavedGameRig r(save);
  EXPECT_EQ(r.game->wornHatId(), "");
  EXPECT_EQ(r.game->state().player.customization["equippedHatId"], "devil");
}

// Both games start one second into the release week and differ only in the steam flag.
TEST(GameHats, LaunchWeekOnTheDesktopBuildUnlocksWaldoForGood) {
  const Json save = {{"player", {{"customization", {{"equippedHatId", "waldo"}}}}}};
  SavedGameRig browser(save, {.wallClockMs = STEAM_RELEASE_WEEK_START_MS + 1000});
  EXPECT_EQ(browser.game->wornHatId(), "");
  SavedGameRig desktop(save, {.wallClockMs = STEAM_RELEASE_WEEK_START_MS + 1000, .steam = true});
  EXPECT_EQ(desktop.game->wornHatId(), "waldo");
  EXPECT_EQ(desktop.game->state().hatUnlockProgress["playedOnSteamReleaseDay"], true);
  Json later = stateToJson(desktop.game->state());
  // One day (86400000 ms) after the week ends and without the steam flag, so the hat now rests on
  // the stored playedOnSteamReleaseDay alone.
  SavedGameRig after(later, {.wallClockMs = STEAM_RELEASE_WEEK_END_MS + 86400000.0});
  EXPECT_EQ(after.game->wornHatId(), "waldo");
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// The frame asks for the worn hat every time; an id the record changed to (a load, a picker) is worn
// on the next ask, not half a second later.
TEST(GameHats, ANewlyEquippedHatIsWornOnTheNextFrame) {
  // The id is changed in the live state with no time advanced in between, so an answer cached for
  // even a short while would fail. Null written this way means no hat, since it does not pass
  // through loading.
  SavedGameRig r(Json{{"evolutionCount", 1}, {"player", {{"customization", {{"equippedHatId", "regular-cap"}}}}}});
  EXPECT_EQ(r.game->wornHatId(), "regular-cap");
  r.game->state().player.customization["equippedHatId"] = "beany";
  EXPECT_EQ(r.game->wornHatId(), "beany");
  r.game->state().player.customization["equippedHatId"] = nullptr;
  EXPECT_EQ(r.game->wornHatId(), "");
}

}  // namespace
}  // namespace qwib
