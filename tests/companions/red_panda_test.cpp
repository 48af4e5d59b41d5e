// The red panda over a fake host: naming and its cleaning, the modes and what each
// pays, the introduction once, the play and pet timers, the chill wander, the forest
// work, the room's buttons, and the time-away twigs through the offline rules.
#include "game/companions/red_panda.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/browser/fake/fake_dom.h"
#include "game/companions/red_panda_name_window.h"
#include "game/companions/red_panda_state.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/economy/prestige/offline_host.h"
#include "game/i18n/localization.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

// One recorded `floatText` call. The strings are copies, because the views passed in may not
// outlive the call.
struct PandaFloat {
  std::string text;
  double x, y;
  std::string color;
};

// Game state as plain fields, with every effect logged or counted. The dialogue and the name
// window do not run by themselves: the fake raises their flags and the test has to end them.
class FakeRedPandaHost final : public RedPandaHost {
 public:
  RedPandaState record;
  double tier = 1;
  int map = map_id::kTwigNestRoom;
  // At this speed the panda walks 0.45 × 168 = 75.6 px/s, between its limits of 42 and 82, so
  // tests of the limits must set another value.
  double px = 100, py = 100, maxSpeed = 168;
  // A fixed seed makes the wandering the same in each run.
  Random rng{7};
  double width = 1056;
  double camX = 0, camY = 0;  // world = screen + camera
  // Empty means there is no tree to work on.
  std::optional<RedPandaForestTarget> forest;
  // The tree id the manager last passed in, which shows whether it remembers or has forgotten its
  // previous tree.
  std::optional<int> askedLastTarget;
  std::vector<std::pair<double, double>> backgroundWork;
  double companionRate = 0;
  int clicks = 0, saves = 0, companionRefreshes = 0, prompts = 0;
  std::vector<PandaFloat> floats;
  bool dialogue = false, promptOpen = false;
  std::vector<std::string> dialogueLines;
  std::function<void()> dialogueDone;

  RedPandaState& panda() override { return record; }
  double nestTier() const override { return tier; }
  int currentMap() const override { return map; }
  double playerX() const override { return px; }
  double playerY() const override { return py; }
  double pigeonMaxSpeed() const override { return maxSpeed; }
  Random& random() override { return rng; }
  double screenWidth() const override { return width; }
  void worldToScreen(double wx, double wy, double& sx, double& sy) const override {
    sx = wx - camX;
    sy = wy - camY;
  }
  // The position and the other numbers are ignored; the scripted target is returned wherever the
  // panda stands.
  std::optional<RedPandaForestTarget> getForestCompanionMoveTarget(double, double, double, double,
                                                                   std::optional<int> last) override {
    askedLastTarget = last;
    return forest;
  }
  void applyBackgroundCompanionWork(double dt, double share) override { backgroundWork.push_back({dt, share}); }
  double getEstimatedCompanionTwigGenPerSecond() const override { return companionRate; }
  void playClick() override { ++clicks; }
  void floatText(std::string_view text, double x, double y, std::string_view color) override {
    floats.push_back({std::string(text), x, y, std::string(color)});
  }
  void requestSave() override { ++saves; }
  void refreshCompanionsButton() override { ++companionRefreshes; }
  bool dialogueActive() const override { return dialogue; }
  // The callback is kept and not run, so a test can look at the state while the dialogue is still
  // showing.
  void showCinematicDialogue(std::vector<std::string> lines, std::function<void()> onDone) override {
    dialogue = true;
    dialogueLines = std::move(lines);
    dialogueDone = std::move(onDone);
  }
  bool namePromptOpen() const override { return promptOpen; }
  // Raises the flag and nothing more. The test plays the player by calling `confirmRedPandaName`
  // and then lowering `promptOpen`.
  void openNamePrompt() override {
    ++prompts;
    promptOpen = true;
  }

  // The flag drops before the callback runs, so the manager sees the dialogue as over when it
  // opens the name window. The callback is not cleared, so call this once per dialogue.
  void finishDialogue() {
    dialogue = false;
    if (dialogueDone) dialogueDone();
  }
};

// `host` must stay declared before `panda`, which is built from it: members are constructed in
// this order and destroyed in reverse.
struct PandaRig {
  FakeRedPandaHost host;
  RedPandaManager panda{host};

  // Met and named, chilling in the room.
  void meet(const std::string& name = "Mochi") {
    // The order is the real one: arrival starts the dialogue, its end opens the name window, and
    // the name completes the meeting. Afterwards the panda is still in the 1.1 seconds of play
    // that naming starts.
    panda.handleRedPandaNestRoomArrival();
    host.finishDialogue();
    panda.confirmRedPandaName(name);
    host.promptOpen = false;
  }
};

// Whitespace is trimmed at the ends and each inner run becomes one space before the cut to twelve
// characters, so "Mochi the Brave" ends as "Mochi the Br". A name with nothing left falls back to
// the default.
TEST(RedPandaName, CleansAsTheLoadDoes) {
  struct Case {
    std::string raw, expected;
  } cases[] = {
      {std::string(20, ' '), "Red Panda"},
      {"", "Red Panda"},
      {"  Mochi \t\n the  Brave ", "Mochi the Br"},
      {"Abcdefghijklmnopq", "Abcdefghijkl"},
      {"Ünïcödé pändä", "Ünïcödé pänd"},  // twelve characters, not twelve bytes
  };
  for (const Case& c : cases) {
    PandaRig rig;
    rig.meet(c.raw);
    EXPECT_EQ(rig.host.record.name, c.expected) << c.raw;
    // The typed name must equal what the normalizer makes of it, or a name could change between
    // typing and loading.
    EXPECT_EQ(rig.host.record.name, normalizeRedPandaName(c.raw));
    EXPECT_TRUE(rig.host.record.named);
  }
}

TEST(RedPandaIntro, PlaysOnceThenTheNameWindowThenChill) {
  PandaRig rig;
  // Away from home, so the checks below prove that arrival moves it to the middle of the room.
  rig.host.record.x = 900;
  rig.panda.handleRedPandaNestRoomArrival();
  ASSERT_TRUE(rig.host.dialogue);
  EXPECT_EQ(rig.host.dialogueLines, (std::vector<std::string>{translateText("misc.redPandaIntro1"),
                                                                translateText("misc.redPandaIntro2"),
                                                                translateText("misc.redPandaIntro3")}));
  EXPECT_EQ(rig.host.record.x, 528);
  EXPECT_EQ(rig.host.record.y, 324);
  EXPECT_EQ(rig.host.record.action, "sleep");
  // While the dialogue types, arriving again starts nothing new.
  rig.host.dialogueLines.clear();
  rig.panda.handleRedPandaNestRoomArrival();
  EXPECT_TRUE(rig.host.dialogueLines.empty());
  rig.host.finishDialogue();
  EXPECT_EQ(rig.host.prompts, 1);
  // Nor while the name window is open.
  rig.panda.handleRedPandaNestRoomArrival();
  EXPECT_TRUE(rig.host.dialogueLines.empty());
  EXPECT_EQ(rig.host.record.mode, "chill");
  // The end of the dialogue does not count as having met; only confirming a name sets this.
  EXPECT_FALSE(rig.host.record.introSeen);

  rig.panda.confirmRedPandaName("Mochi");
  rig.host.promptOpen = false;
  EXPECT_TRUE(rig.host.record.introSeen);
  EXPECT_EQ(rig.host.record.action, "play");
  EXPECT_DOUBLE_EQ(rig.host.record.playTimer, 1.1);
  EXPECT_EQ(rig.host.clicks, 1);
  // A lower bound, since the exact number of saves is not part of the contract.
  EXPECT_GE(rig.host.saves, 1);
  EXPECT_EQ(rig.host.companionRefreshes, 1);
  // Once met, a visit is only a visit.
  rig.panda.handleRedPandaNestRoomArrival();
  // Asking for the name window directly is refused too once the panda has been met, so the count
  // stays at 1.
  rig.panda.showRedPandaNamePrompt();
  EXPECT_TRUE(rig.host.dialogueLines.empty());
  EXPECT_EQ(rig.host.prompts, 1);
}

// The nap bonus needs a met panda in chill mode. Background work needs four things together: met,
// assist mode, nest tier 1 or more, and a map other than the nest. Each refused row with assist
// mode breaks one of these.
TEST(RedPandaModes, WhatEachModePays) {
  struct Case {
    bool introSeen;
    std::string mode;
    double nestTier;
    int map;
    double nap;
    bool background;
  } cases[] = {
      {false, "chill", 1, map_id::kMeadow, 1, false},  // asleep: nothing yet
      {false, "assist", 1, map_id::kMeadow, 1, false},
      {true, "chill", 1, map_id::kMeadow, 1.25, false},
      {true, "assist", 1, map_id::kMeadow, 1, true},
      {true, "assist", 0, map_id::kMeadow, 1, false},  // offline rewards need nest tier 1
      {true, "assist", 2, map_id::kNest, 1, false},    // beside the bird, not in the background
      {true, "assist", 2, map_id::kTwigNestRoom, 1, true},
  };
  for (const Case& c : cases) {
    PandaRig rig;
    rig.host.record.introSeen = c.introSeen;
    rig.host.record.mode = c.mode;
    rig.host.tier = c.nestTier;
    rig.host.map = c.map;
    EXPECT_DOUBLE_EQ(rig.panda.getRedPandaNapResourceMultiplier(), c.nap) << c.mode << c.map;
    EXPECT_EQ(rig.panda.isRedPandaBackgroundAssistActive(), c.background) << c.mode << c.map;
    // One tick of half a second must reach the host unchanged, with a share of 0.55. When the
    // panda is not eligible there must be no call at all, not one with a share of 0.
    rig.panda.updateRedPanda(0.5);
    if (c.background) {
      // Fatal on purpose: the next lines index the first entry and must not run on an empty list.
      ASSERT_EQ(rig.host.backgroundWork.size(), 1u);
      EXPECT_DOUBLE_EQ(rig.host.backgroundWork[0].first, 0.5);
      EXPECT_DOUBLE_EQ(rig.host.backgroundWork[0].second, 0.55);
    } else {
      EXPECT_TRUE(rig.host.backgroundWork.empty()) << c.mode << c.map;
    }
  }
}

// Until the panda is met the mode is ignored, so both unmet rows match. In assist mode it is drawn
// in the nest alone, even though it also works in the background on other maps.
TEST(RedPandaModes, ShownByMapAndMode) {
  struct Case {
    bool introSeen;
    std::string mode;
    bool nest, room, playRoom, meadow;
  } cases[] = {
      {false, "chill", false, true, true, false},
      {false, "assist", false, true, true, false},
      {true, "chill", false, true, true, false},
      {true, "assist", true, false, false, false},
  };
  for (const Case& c : cases) {
    PandaRig rig;
    rig.host.record.introSeen = c.introSeen;
    rig.host.record.mode = c.mode;
    EXPECT_EQ(rig.panda.isRedPandaShownOn(map_id::kNest), c.nest);
    EXPECT_EQ(rig.panda.isRedPandaShownOn(map_id::kTwigNestRoom), c.room);
    EXPECT_EQ(rig.panda.isRedPandaShownOn(map_id::kTwigNestPlayRoom), c.playRoom);
    EXPECT_EQ(rig.panda.isRedPandaShownOn(map_id::kMeadow), c.meadow);
  }
}

TEST(RedPandaModes, TierAndOfflineDurationFollowTheNest) {
  PandaRig rig;
  // Indexed by nest tier. The time doubles from 3 hours (10800 s) to 24 hours and then stops,
  // because the panda's tier is nest tier plus one, capped at 4: nest tiers 3 and 4 give the same.
  const double expected[] = {10800, 21600, 43200, 86400, 86400};
  for (int nest = 0; nest <= 4; ++nest) {
    rig.host.tier = nest;
    EXPECT_EQ(rig.panda.getRedPandaTier(), std::min(4, nest + 1));
    EXPECT_EQ(rig.panda.getRedPandaOfflineSeconds(), expected[nest]);
  }
}

TEST(RedPandaRoom, ButtonsSetTheModeAndFloat) {
  PandaRig rig;
  rig.meet();
  rig.host.camX = 40;  // the buttons are on the screen, not in the world
  const auto controls = redPandaRoomControls(1056);
  EXPECT_EQ(controls[0].x, 444);
  EXPECT_EQ(controls[1].x, 534);
  EXPECT_EQ(controls[0].y, 32);
  // Naming has already clicked once, so the check is on the difference.
  const int clicks = rig.host.clicks;
  // Clicks arrive in world coordinates. World x 494 less the camera's 40 is screen x 454, which is
  // 10 px into the left button.
  ASSERT_TRUE(rig.panda.handleRedPandaClick(444 + 40 + 10, 40));
  EXPECT_EQ(rig.host.record.mode, "assist");
  EXPECT_EQ(rig.host.clicks, clicks + 1);
  ASSERT_EQ(rig.host.floats.size(), 1u);
  EXPECT_EQ(rig.host.floats[0].text, translateText("misc.redPandaAssistFloat"));
  EXPECT_EQ(rig.host.floats[0].color, "#a2d149");
  // The text floats 18 px above the click itself, not above the button or the panda.
  EXPECT_EQ(rig.host.floats[0].y, 40 - 18);

  // Moved away first, since otherwise the return home below would prove nothing.
  rig.host.record.x = 100;
  // World x 651 is screen x 611, still on the right button, and y 61 is still within its height.
  ASSERT_TRUE(rig.panda.handleRedPandaClick(534 + 40 + 77, 61));
  EXPECT_EQ(rig.host.record.mode, "chill");
  EXPECT_EQ(rig.host.floats.back().color, "#f6d365");
  EXPECT_EQ(rig.host.record.x, 528);  // chill brings it home
  EXPECT_EQ(rig.host.record.action, "idle");
  // The gap between the buttons and the space around them are not buttons.
  EXPECT_EQ(redPandaRoomControlAtScreen(1056, 444 + 80, 40), nullptr);
  EXPECT_EQ(redPandaRoomControlAtScreen(1056, 450, 63), nullptr);
  // Only the twig room has them.
  rig.host.map = map_id::kTwigNestPlayRoom;
  // The same point that hit the left button before, so the map alone makes the difference.
  EXPECT_EQ(rig.panda.getRedPandaRoomControlAt(444 + 40 + 10, 40), nullptr);
}

// Neither the mode button nor a click near its sleeping place is handled: both return false with
// no sound and no change of mode.
TEST(RedPandaRoom, ClicksBeforeTheIntroDoNothing) {
  PandaRig rig;
  EXPECT_FALSE(rig.panda.handleRedPandaClick(444 + 10, 40));
  EXPECT_FALSE(rig.panda.handleRedPandaClick(528, 300 - 20));
  EXPECT_EQ(rig.host.record.mode, "chill");
  EXPECT_EQ(rig.host.clicks, 0);
}

TEST(RedPandaTimers, PettingPlaysThenTheTimersRunOut) {
  PandaRig rig;
  rig.meet();
  // Two seconds outlast the 1.1 seconds of play from naming, so the play seen later comes from
  // petting alone.
  rig.panda.updateRedPanda(2);  // the naming's play is over
  EXPECT_NE(rig.host.record.action, "play");
  const int saves = rig.host.saves;
  // Put back at home, because the tick above may have started a walk and the clicks below are
  // measured from this spot.
  rig.host.record.x = 528;
  rig.host.record.y = 324;
  EXPECT_FALSE(rig.panda.handleRedPandaClick(528 + 40, 324 - 20));  // beyond 36 px
  ASSERT_TRUE(rig.panda.handleRedPandaClick(528 + 20, 324 - 30));
  EXPECT_EQ(rig.host.saves, saves + 1);
  EXPECT_DOUBLE_EQ(rig.host.record.playTimer, 1.2);
  EXPECT_DOUBLE_EQ(rig.host.record.petTimer, 1.05);
  EXPECT_EQ(rig.host.record.action, "play");
  // A change of action starts its timer from zero; the ticks below then count it upward while the
  // two other timers count down.
  EXPECT_EQ(rig.host.record.actionTimer, 0);

  rig.panda.updateRedPanda(1);
  EXPECT_EQ(rig.host.record.action, "play");
  EXPECT_NEAR(rig.host.record.petTimer, 0.05, 1e-9);
  EXPECT_NEAR(rig.host.record.playTimer, 0.2, 1e-9);
  EXPECT_NEAR(rig.host.record.actionTimer, 1, 1e-9);  // the same action keeps its timer
  // Another second is more than the 0.2 and 0.05 left. Both timers stop at exactly 0 instead of
  // going negative, and the play ends with them.
  rig.panda.updateRedPanda(1);
  EXPECT_EQ(rig.host.record.petTimer, 0);
  EXPECT_EQ(rig.host.record.playTimer, 0);
  EXPECT_NE(rig.host.record.action, "play");
}

// An unmet panda is put to sleep at home by any update, whatever its record says. Its timers still
// run: 3 less 0.25 leaves 2.75.
TEST(RedPandaTimers, AsleepUntilMetWhateverItWasDoing) {
  PandaRig rig;
  rig.host.record.action = "walk";
  rig.host.record.playTimer = 3;
  rig.panda.updateRedPanda(0.25);
  EXPECT_EQ(rig.host.record.action, "sleep");
  EXPECT_EQ(rig.host.record.x, RED_PANDA_ROOM_X);
  EXPECT_EQ(rig.host.record.playTimer, 2.75);
}

TEST(RedPandaChill, WandersNearHomeAndStops) {
  PandaRig rig;
  rig.meet();
  double farthest = 0;
  bool walked = false, idled = false;
  // 2000 steps of 0.05 s make 100 seconds, long enough to see both walking and resting after the
  // first moments of play.
  for (int i = 0; i < 2000; ++i) {
    rig.panda.updateRedPanda(0.05);
    const RedPandaState& p = rig.host.record;
    walked |= p.action == "walk";
    idled |= p.action == "idle";
    // Targets lie within 58 px across and 24 px up or down of home.
    EXPECT_LE(std::fabs(rig.panda.chillTargetY() - 324), 24 + 1e-9);
    farthest = std::max(farthest, std::hypot(p.x - 528, p.y - 324));
  }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(idled);
  EXPECT_LE(farthest, 58 + 1e-6);
  // The lower bound shows that it really leaves home and does not merely change its action to
  // "walk".
  EXPECT_GT(farthest, 10);
}

TEST(RedPandaForest, WalksToTheTreeAndWorksIt) {
  PandaRig rig;
  rig.meet();
  rig.panda.setRedPandaMode("assist");
  rig.host.map = map_id::kNest;
  rig.host.record.x = 100;
  rig.host.record.y = 100;
  // Naming left 1.1 seconds of play. Clearing them lets the very first tick be a walk.
  rig.host.record.playTimer = 0;
  // The panda stands at (200, 100) to work on tree 7. The last number, 180, is where the tree
  // itself is, which decides the way it faces at work.
  rig.host.forest = RedPandaForestTarget{200, 100, 7, 180};
  rig.host.maxSpeed = 400;  // 0.45 × 400 = 180, held to 82 px/s
  auto t = rig.panda.updateRedPanda(1);
  ASSERT_TRUE(t);
  EXPECT_FALSE(t->working);
  EXPECT_EQ(rig.host.record.action, "walk");
  // One second at the upper limit: 100 + 82 = 182.
  EXPECT_NEAR(rig.host.record.x, 182, 1e-9);
  EXPECT_TRUE(rig.host.record.facingRight);
  t = rig.panda.updateRedPanda(1);
  EXPECT_EQ(rig.host.askedLastTarget, 7);  // the nest keeps its last tree
  // Only 18 px were left, less than a full step, so it stops on the spot instead of passing it.
  EXPECT_NEAR(rig.host.record.x, 200, 1e-9);
  // Work is reported on a tick that starts at the spot, so the caller can tell walking from
  // working by `working`.
  t = rig.panda.updateRedPanda(0.1);
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->working);
  EXPECT_EQ(t->targetId, 7);
  EXPECT_EQ(rig.host.record.action, "attack");
  EXPECT_FALSE(rig.host.record.facingRight);  // the tree is to its left
  // A slow bird: at least 42 px/s.
  rig.host.record.x = 100;
  // 0.45 × 10 is 4.5 px/s, which the lower limit raises to 42, so x goes from 100 to 142.
  rig.host.maxSpeed = 10;
  rig.panda.updateRedPanda(1);
  EXPECT_NEAR(rig.host.record.x, 142, 1e-9);
  // No tree: idle, and it forgets the last one.
  rig.host.forest.reset();
  EXPECT_FALSE(rig.panda.updateRedPanda(0.1));
  EXPECT_EQ(rig.host.record.action, "idle");
  // A different tree appears. The id passed with this request must be empty and not 7, because the
  // tick without a tree cleared it.
  rig.host.forest = RedPandaForestTarget{200, 100, 9, 220};
  rig.panda.updateRedPanda(0.1);
  EXPECT_EQ(rig.host.askedLastTarget, std::nullopt);
}

// The time-away rules ask the panda's condition of its manager.
class PandaOfflineHost final : public OfflineHost {
 public:
  // Keeps references, so the manager and the fake host must outlive it. Nest tier and twig rate
  // come from the same fake the panda uses, which keeps both sides in agreement.
  PandaOfflineHost(RedPandaManager& panda, FakeRedPandaHost& host) : panda_(panda), host_(host) {}
  double last = 0;
  double twigs = 0, syncedSeconds = 0;
  double lastActiveAt() const override { return last; }
  void setLastActiveAt(double ms) override { last = ms; }
  bool nestLocked() const override { return host_.tier < 1; }
  double nestTier() const override { return host_.tier; }
  // Goes through the manager and does not read the mode from the record, so the condition of
  // having met the panda applies here as well.
  bool redPandaAssisting() const override { return panda_.isRedPandaAssisting(); }
  double companionTwigRatePerSecond() const override { return host_.getEstimatedCompanionTwigGenPerSecond(); }
  // Adds up rather than overwrites, so a second payment would show in the total.
  void addTwigs(double t) override { twigs += t; }
  void advanceBackgroundTreeWork(double seconds) override { syncedSeconds += seconds; }

 private:
  RedPandaManager& panda_;
  FakeRedPandaHost& host_;
};

// The paid row is 0.55 × 2 twigs per second × 1000 seconds = 1100. Each other row takes away one
// condition: the mode, the nest tier or the meeting.
TEST(RedPandaOffline, PaysFiftyFivePercentOfTheCompanionRateWhileAssisting) {
  struct Case {
    bool meet;
    std::string mode;
    double nestTier;
    double twigs;
  } cases[] = {
      {true, "assist", 1, std::floor(0.55 * 2 * 1000)},
      {true, "chill", 1, 0},
      {true, "assist", 0, 0},
      {false, "assist", 1, 0},
  };
  for (const Case& c : cases) {
    PandaRig rig;
    if (c.meet) rig.meet();
    // Written straight to the record, so even the unmet panda carries "assist" and must still earn
    // nothing.
    rig.host.record.mode = c.mode;
    rig.host.tier = c.nestTier;
    rig.host.companionRate = 2;
    PandaOfflineHost offlineHost(rig.panda, rig.host);
    OfflineEarnings offline(offlineHost);
    offlineHost.last = 1'000'000;
    // Times are in milliseconds, so the gap is 1000 seconds, well within the panda's offline limit
    // at these nest tiers.
    offline.applyOfflineEarnings(1'000'000 + 1000 * 1000);
    EXPECT_EQ(offlineHost.twigs, c.twigs) << c.mode << c.nestTier;
    // Background tree work advances by the whole absence, but only where twigs were paid.
    EXPECT_EQ(offlineHost.syncedSeconds, c.twigs > 0 ? 1000 : 0);
  }
}

TEST(RedPandaLoad, HostileSavedValuesLoadValid) {
  // Nearly every field has a wrong type, an unknown word or a number out of range; the last
  // product overflows to infinity.
  Json saved = {{"name", std::string(10000, '<') + "<img src=x onerror=alert(1)>"},
                {"named", "yes"},
                {"introSeen", true},
                {"mode", "<script>"},
                {"x", -5},
                {"y", "far"},
                {"facingRight", 3},
                {"action", "dance"},
                {"actionTimer", -1},
                {"petTimer", "soon"},
                {"playTimer", 1e308 * 10}};
  RedPandaState panda;
  readValue(saved, panda);
  // Reading alone is not enough: this pass brings the record into range. The 9 asks for a tier
  // above the top and is held to 4.
  ensureRedPandaState(panda, false, 9, 0);
  // The name is cut to twelve characters but keeps its angle brackets, so whatever displays it
  // must treat it as text.
  EXPECT_EQ(panda.name, std::string(12, '<'));
  EXPECT_EQ(panda.mode, "chill");
  EXPECT_EQ(panda.x, RED_PANDA_ROOM_X);
  EXPECT_EQ(panda.y, RED_PANDA_ROOM_Y);
  EXPECT_EQ(panda.action, "idle");
  EXPECT_EQ(panda.actionTimer, 0);
  EXPECT_EQ(panda.petTimer, 0);
  EXPECT_EQ(panda.tier, 4);
  EXPECT_TRUE(std::isfinite(panda.playTimer));
  // A second pass changes nothing.
  const Json once = toJson(panda);
  // Repeating the pass must leave the record as it is, or values would drift with every load and
  // save.
  ensureRedPandaState(panda, false, 9, 0);
  EXPECT_EQ(toJson(panda), once);
}

TEST(RedPandaNameWindow, EnterOrOkHandsOnTheFieldAndMarkupStaysText) {
  FakeDom dom;
  // The window is mounted in this element, so it has to exist before `open`.
  dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
  std::vector<std::string> confirmed;
  RedPandaNameWindow window(dom, "game-area", [&](const std::string& raw) { confirmed.push_back(raw); });
  window.open();
  ASSERT_TRUE(window.isOpen());
  EXPECT_EQ(dom.find(RedPandaNameWindow::kInputId)->attribute("maxlength"), "12");
  EXPECT_EQ(dom.find(RedPandaNameWindow::kInputId)->attribute("placeholder"), translateText("misc.redPandaDefaultName"));
  EXPECT_EQ(dom.activeElementId(), RedPandaNameWindow::kInputId);
  EXPECT_EQ(dom.find(RedPandaNameWindow::kWindowId)->style["z-index"], "3900");
  // Exactly twelve characters, so it fits the field's limit. It must reach the callback unchanged,
  // since cleaning is the manager's task and not the window's.
  dom.setAttribute(RedPandaNameWindow::kInputId, "value", "<b>Mochi</b>");
  DomEvent key;
  key.type = "keydown";
  key.key = "a";
  // An ordinary key must not confirm. The same event is then reused with Enter, so the key is the
  // only difference.
  dom.userEvent(RedPandaNameWindow::kInputId, key);
  EXPECT_TRUE(confirmed.empty());
  key.key = "Enter";
  dom.userEvent(RedPandaNameWindow::kInputId, key);
  ASSERT_EQ(confirmed, std::vector<std::string>{"<b>Mochi</b>"});
  EXPECT_FALSE(window.isOpen());

  // The window can be opened again after closing, and OK must hand on the new text, not the
  // earlier name.
  window.open();
  dom.setAttribute(RedPandaNameWindow::kInputId, "value", "Nori");
  dom.click(RedPandaNameWindow::kOkId);
  EXPECT_EQ(confirmed.back(), "Nori");
  EXPECT_FALSE(window.isOpen());
  // Clicks once closed reach nothing.
  dom.click(RedPandaNameWindow::kOkId);
  // Still two names: one from Enter and one from OK, with nothing added by the click after
  // closing.
  EXPECT_EQ(confirmed.size(), 2u);
}

}  // namespace
}  // namespace qwib
