// The echo field in the running game on the fake page: the mushrooms collect while the
// bird is on another map and stop under a modal, and Flock Memory reaches the sparrow's
// and Dave's XP.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/app/headless/fake_page.h"
#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/companions/collared_dove.h"
#include "game/companions/sparrow_flock.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/persistence/save_provider.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "tests/core/saved_game_rig.h"

namespace qwib {
namespace {

struct EchoRig : SavedGameRig {
  explicit EchoRig(const Json& save) : SavedGameRig(save, {true, 1000}) {}
  // Reads the stored amount as a plain double, so the tests can compare and subtract it directly.
  double echoPopcorn() { return readAmount(game->state().resources.echoPopcorn).toNumber(); }
  void escape() {
    DomEvent e;
    e.type = "keydown";
    e.key = "Escape";
    e.code = "Escape";
    page.dom.dispatch(page.dom.body(), e);
  }
};

// Lifetime earnings start at 0 so that they can be compared with the first income. A later test
// cuts sunflowerUpgrades down to its first two entries, which makes the other seven the only
// difference between an active and an idle field.
const Json kMushroomSave = Json::parse(R"({
  "evolutionCount": 6,
  "upgrades": {"p_echo_capacity": 10},
  "echoUpgradeLevelVersion": 1,
  "echoGrove": {"version": 2, "lifetimeEarned": 0},
  "sunflowerUpgrades": {"d_unlock_archivist_tree": 1, "d_archivist_popcorn_echo": 1,
    "d_archivist_echo_near_response": 1, "d_archivist_echo_mycelium": 1, "d_archivist_echo_meeting": 1,
    "d_archivist_echo_network": 1, "d_archivist_echo_roots": 1, "d_archivist_echo_coordination": 1,
    "d_archivist_echo_route": 1}
})");

// Runs the field in three stages from another map: collecting, held by the settings window, and
// collecting again once it closes.
TEST(GameEcho, MushroomsCollectWhileTheBirdIsElsewhereAndStopUnderAModal) {
  EchoRig r(kMushroomSave);
  ASSERT_EQ(r.game->currentMap, 0);
  EXPECT_TRUE(r.game->isEchoFieldActive());
  // Stops at the first income and gives up after 60 simulated seconds, so the test does not depend
  // on exactly when a kernel is collected.
  for (int i = 0; i < 60 && r.echoPopcorn() == 0; ++i) r.game->advanceTime(1000);
  const double earned = r.echoPopcorn();
  ASSERT_GT(earned, 0);
  // Nothing has been spent and both totals began at zero, so the balance and the lifetime sum must
  // agree.
  EXPECT_EQ(readAmount(r.game->state().echoGrove->lifetimeEarned).toNumber(), earned);

  r.escape();  // nothing else open: the settings, a modal overlay
  ASSERT_TRUE(r.page.dom.exists("settings-modal"));
  r.game->advanceTime(20);  // the pause is looked up once per logic frame
  EXPECT_FALSE(r.game->isEchoFieldActive());
  // Counted only after the frame that notices the pause. A kernel spawned during that frame is
  // then part of the baseline and does not upset the comparison 30 seconds later.
  const size_t kernels = r.game->popcorn().system().getPopcorns(kEchoFieldMap).size();
  for (int i = 0; i < 30; ++i) r.game->advanceTime(1000);
  EXPECT_EQ(r.echoPopcorn(), earned);
  EXPECT_EQ(r.game->popcorn().system().getPopcorns(kEchoFieldMap).size(), kernels);  // nor does it spawn

  r.escape();
  ASSERT_FALSE(r.page.dom.exists("settings-modal"));
  for (int i = 0; i < 60 && r.echoPopcorn() == earned; ++i) r.game->advanceTime(1000);
  EXPECT_GT(r.echoPopcorn(), earned);
}

// With the seven upgrades gone, the same 30 seconds away from the field must leave it without
// kernels or income.
TEST(GameEcho, WithoutMushroomsLeavingTheFieldStopsIt) {
  Json save = kMushroomSave;
  save["sunflowerUpgrades"] = Json::parse(R"({"d_unlock_archivist_tree": 1, "d_archivist_popcorn_echo": 1})");
  EchoRig r(save);
  EXPECT_FALSE(r.game->isEchoFieldActive());
  for (int i = 0; i < 30; ++i) r.game->advanceTime(1000);
  EXPECT_TRUE(r.game->popcorn().system().getPopcorns(kEchoFieldMap).empty());
  EXPECT_EQ(r.echoPopcorn(), 0);
}

// Compares XP gains as ratios between a game with the upgrade and one without, so the test needs
// no knowledge of the base XP and any bonus common to both cancels out.
TEST(GameEcho, FlockMemoryRaisesTheSparrowsAndDavesXp) {
  // Builds a fresh game for each call, so XP from the first measurement cannot leak into the
  // second. The upgrade is the only difference between the saves.
  const auto xpGains = [](bool flockMemory) {
    Json save = Json::parse(R"({"evolutionCount": 1, "sparrow": {"unlocked": true},
                                "resources": {"echoPopcorn": 5},
                                "echoGrove": {"version": 2, "lifetimeEarned": 90000},
                                "sunflowerUpgrades": {"d_desert_collared_dove": 1}})");
    if (flockMemory) save["sunflowerUpgrades"]["d_archivist_echo_flock_memory"] = 1;
    EchoRig r(save);
    const double sparrowBefore = r.game->state().sparrow.xp;
    r.game->sparrowFlock().gainKernelXp("plain");
    // Read after the sparrow's gain, so anything that step might give Dave is not counted as his
    // own.
    const double doveBefore = r.game->state().collaredDove.xp;
    r.game->collaredDove().awardDaveXp(1, 0, 0, kDesertMeadowMap);
    return std::pair(r.game->state().sparrow.xp - sparrowBefore, r.game->state().collaredDove.xp - doveBefore);
  };
  const auto [sparrowPlain, dovePlain] = xpGains(false);
  const auto [sparrowMemory, doveMemory] = xpGains(true);
  // Both plain gains are divisors below, so a zero must stop the test here.
  ASSERT_GT(sparrowPlain, 0);
  ASSERT_GT(dovePlain, 0);
  // lifetime 90000: t = 1, a factor of 1.2; spending echo popcorn would not lower it.
  EXPECT_NEAR(sparrowMemory / sparrowPlain, 1.2, 1e-9);
  EXPECT_NEAR(doveMemory / dovePlain, 1.2, 1e-9);
}

}  // namespace
}  // namespace qwib
