// Load sequence: old and damaged saves normalise to golden JSON, text for text.
//
// Fixtures: tests/fixtures/saves/<name>.json (input) and <name>.golden.json (the
// normalised state, js::stringify with indent 2). To regenerate the goldens after a
// deliberate change, run
//   QWIB_UPDATE_GOLDEN=1 build/native/qwib_tests --gtest_filter='LoadFixtures*'
// and check every changed line by hand against the rules before keeping it.
#include "game/state/state_load.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/random.h"

namespace qwib {
namespace {

// The goldens hold times computed from this clock, so changing it means regenerating them.
constexpr double kNow = 1700000000000;

// Starts from the source directory given by the build, so the fixtures do not depend on where the
// tests are started.
std::string fixturePath(const std::string& name) {
  return std::string(QWIB_SOURCE_DIR) + "/tests/fixtures/saves/" + name;
}

// Binary mode keeps the bytes as they are, which a text-for-text comparison needs. A missing file
// gives an empty text: as a golden it fails the comparison, as an input it makes the parser throw.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The options keep a pointer to the caller's generator, so that generator has to outlive every
// load made with them.
LoadOptions fixtureOptions(Random& random) {
  LoadOptions options;
  options.env.nowMs = kNow;
  options.env.random = &random;
  return options;
}

// Each call starts a new generator from the same seed. The second load in the stability check
// therefore sees the same draws as the first, and a difference can only come from the rules. The
// newline ends the golden file like an ordinary text file.
std::string normalizedText(const Json& loaded) {
  Random random(20231114);
  return js::stringify(stateToJson(loadSavedState(loaded, fixtureOptions(random))), 2) + "\n";
}

// The name serves as file stem and as test name, so it must be unique and hold only letters,
// digits and underscores. The other text is printed when the case fails.
struct FixtureCase {
  const char* name;
  const char* shows;
};

const FixtureCase kFixtures[] = {
    {"dove_version0", "legacy x10 instincts and count, clamps, unknown dove key kept in place"},
    {"seagull_legacy_timers", "relative timers become absolute, dispatch moves to the last gull, derived seed"},
    {"parrot_name_inventory", "oldest name inventory, renames, stacks, relic slot, unknown item and equipment"},
    {"expedition_rework", "expedition without saveVersion: snapshot, reset, version stamped"},
    {"three_active_fish", "unknown fish snapshot, expired shiny becomes normal, third slot"},
    {"aquarium_legacy", "unknown species and removed keys snapshot, market merged, amounts re-stored"},
    {"damaged", "wrong types, out-of-range numbers, bad views, community counters, red panda name"},
};

class LoadFixtures : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LoadFixtures, NormalizeToGoldenTextAndAreStable) {
  const FixtureCase& c = GetParam();
  const Json input = Json::parse(readFile(fixturePath(std::string(c.name) + ".json")));
  const std::string actual = normalizedText(input);
  const std::string goldenPath = fixturePath(std::string(c.name) + ".golden.json");
  // Only the presence of the variable counts, so even QWIB_UPDATE_GOLDEN=0 rewrites the files. The
  // temporary stream closes at the end of the statement, before the golden is read again below; in
  // an updating run that comparison therefore checks the file just written.
  if (std::getenv("QWIB_UPDATE_GOLDEN")) {
    std::ofstream(goldenPath, std::ios::binary) << actual;
  }
  EXPECT_EQ(actual, readFile(goldenPath)) << c.shows;
  // A normalised state loads to itself.
  EXPECT_EQ(normalizedText(Json::parse(actual)), actual) << c.shows;
}

INSTANTIATE_TEST_SUITE_P(Saves, LoadFixtures, ::testing::ValuesIn(kFixtures),
                         [](const auto& info) { return std::string(info.param.name); });

// The usual setup of the tests below: fixed clock, no hooks, and the constructor's path unless a
// test asks for the other entry.
LoadOptions plainOptions(Random& random, LoadEntry entry = LoadEntry::Constructor) {
  LoadOptions options = fixtureOptions(random);
  options.entry = entry;
  return options;
}

// Options are taken by value, so a test can change its own copy between two loads. The report is
// optional.
GameState load(const char* text, LoadOptions options, LoadReport* report = nullptr) {
  return loadSavedState(Json::parse(text), options, report);
}

TEST(LoadSequence, RunsTheHooksOfEachEntryInOrder) {
  std::vector<std::string> calls;
  // The name is captured by value because the parameter is gone by the time the hook runs, while
  // the list is captured by reference so that all hooks write into one sequence.
  auto record = [&](const char* name) { return [&calls, name](GameState&) { calls.push_back(name); }; };
  // For the hooks that answer whether they changed the state; false means nothing to save.
  auto recordBool = [&](const char* name) {
    return [&calls, name](GameState&) {
      calls.push_back(name);
      return false;
    };
  };
  LoadHooks hooks;
  hooks.applyTimedBuffOfflinePause = record("pause");
  hooks.normalizeIntroTutorialFlag = recordBool("intro");
  hooks.normalizeTutorialFlags = record("tutorials");
  hooks.normalizeFishingState = record("fishing");
  hooks.applySettings = record("apply");
  hooks.normalizeHatProgressAndCustomization = recordBool("hats");
  hooks.normalizeEchoField = recordBool("echo");
  hooks.createFishMarket = record("market");
  hooks.ensureMineState = record("mine");
  hooks.repairFloorOneMineEntrance = record("entrance");
  hooks.adoptNestAndExpedition = record("managers");
  hooks.reconcileParrotProgressAndEquipment = record("parrot");
  hooks.applyOfflineEarnings = record("offline");
  hooks.clearPendingOfflineSummary = record("clearSummary");
  hooks.refreshOfflineRewardsNotice = record("notice");

  struct Case {
    LoadEntry entry;
    bool skip;
    std::vector<std::string> expected;
  };
  // The two entries differ in more than their length. The timed buff pause comes after the market
  // in the constructor but first in ApplyLoadedState, the market belongs to the constructor alone,
  // and the mine steps to the other entry. Skipping the catch-up replaces the offline earnings
  // with clearing the summary and refreshing the notice.
  const Case cases[] = {
      {LoadEntry::Constructor,
       false,
       {"intro", "tutorials", "fishing", "apply", "hats", "echo", "market", "pause", "managers", "parrot", "offline"}},
      {LoadEntry::ApplyLoadedState,
       false,
       {"pause", "intro", "tutorials", "fishing", "apply", "hats", "echo", "mine", "entrance", "managers", "parrot",
        "offline"}},
      {LoadEntry::ApplyLoadedState,
       true,
       {"pause", "intro", "tutorials", "fishing", "apply", "hats", "echo", "mine", "entrance", "managers", "parrot",
        "clearSummary", "notice"}},
  };
  for (const Case& c : cases) {
    // The hooks share one list across the cases, so it has to start empty for each.
    calls.clear();
    Random random(1);
    LoadOptions options = plainOptions(random, c.entry);
    options.skipTimeCatchup = c.skip;
    options.hooks = hooks;
    load("{}", options);
    EXPECT_EQ(calls, c.expected) << static_cast<int>(c.entry) << c.skip;
  }
}

TEST(LoadSequence, SkippingTheCatchUpRestampsTheTimes) {
  Random random(1);
  LoadOptions options = plainOptions(random, LoadEntry::ApplyLoadedState);
  // With the catch-up skipped, old times must not remain, or the next load would count the skipped
  // period as time away. Both stamps move from 5 and 6 to the time of the load.
  options.skipTimeCatchup = true;
  const GameState state = load(R"({"lastActiveAt": 5, "seagull": {"lastResolvedAt": 6}})", options);
  EXPECT_EQ(state.lastActiveAt, kNow);
  EXPECT_EQ(state.seagull.lastResolvedAt, kNow);
  // Without the skip the stored 5 stays, since the offline step still needs it to know how long
  // the player was away.
  options.skipTimeCatchup = false;
  EXPECT_EQ(load(R"({"lastActiveAt": 5})", options).lastActiveAt, 5);
}

TEST(LoadSequence, ChangedFlagsFromHooksRequestASave) {
  // One hook at a time reports a change, so each of the two has to be enough to request the save
  // by itself.
  for (int which = 0; which < 2; ++which) {
    Random random(1);
    LoadOptions options = plainOptions(random);
    options.hooks.normalizeIntroTutorialFlag = [&](GameState&) { return which == 0; };
    options.hooks.normalizeHatProgressAndCustomization = [&](GameState&) { return which == 1; };
    LoadReport report;
    // The current counter version is given because moving old counters requests a save of its own,
    // as the next test shows, and would hide what the hooks did.
    load(R"({"communityGoalCounterVersion": 4})", options, &report);
    EXPECT_TRUE(report.saveRequested) << which;
  }
}

TEST(LoadSequence, CommunityGoalCounters) {
  struct Case {
    const char* state;
    LoadEntry entry;
    Json pending;
    bool save;
  };
  // In the constructor a save without a version turns its 7 counted fish into a pending entry,
  // while version 3 drops both the old count and the pending entries. At version 4 the pending
  // record is only cleaned: 4.8 becomes 4, and the negative and the unknown entry go.
  // ApplyLoadedState leaves the version 3 record as it is and requests no save.
  const Case cases[] = {
      {R"({"communityGoalFishCaught": 7})", LoadEntry::Constructor, Json::parse(R"({"fishCaught": 7})"), true},
      {R"({"communityGoalCounterVersion": 3, "communityGoalFishCaught": 7, "communityGoalPending": {"oreMined": 4}})",
       LoadEntry::Constructor, Json::object(), true},
      {R"({"communityGoalCounterVersion": 4, "communityGoalPending": {"oreMined": 4.8, "fishCaught": -1, "x": 2}})",
       LoadEntry::Constructor, Json::parse(R"({"oreMined": 4})"), false},
      {R"({"communityGoalCounterVersion": 3, "communityGoalPending": {"oreMined": 4}})", LoadEntry::ApplyLoadedState,
       Json::parse(R"({"oreMined": 4})"), false},
  };
  for (const Case& c : cases) {
    Random random(1);
    LoadReport report;
    const GameState state = load(c.state, plainOptions(random, c.entry), &report);
    EXPECT_EQ(state.communityGoalPending, c.pending) << c.state;
    EXPECT_EQ(report.saveRequested, c.save) << c.state;
    // Only the constructor raises the version and clears the old count, so these checks do not
    // apply to the other entry.
    if (c.entry == LoadEntry::Constructor) {
      EXPECT_EQ(state.communityGoalCounterVersion, 4);
      EXPECT_EQ(state.communityGoalFishCaught, 0);
    }
  }
}

TEST(LoadSequence, TreeViewReturnMapsAndDesertStage) {
  struct Case {
    const char* state;
    const char* view;
    double fieldMap;
    double nestMap;
    const char* stage;
    bool desert;
  };
  // A stored view or return map counts only while its area is unlocked. Map 30 needs the archivist
  // node and is accepted for the field but not for the nest; map 9 needs the desert in both. An
  // unknown stage such as "?" becomes the pending dialogue once the desert is open, and a seen
  // intro completes the stage.
  const Case cases[] = {
      {R"({"sunflowerTreeView": "archivist", "sunflowerFieldReturnMap": 30, "nestReturnMap": 30})", "base", 0, 0,
       "inactive", false},
      {R"({"sunflowerTreeView": "archivist", "sunflowerFieldReturnMap": 30, "sunflowerUpgrades":
          {"d_unlock_archivist_tree": 1}})",
       "archivist", 30, 0, "inactive", false},
      // Without the desert, a return to the desert meadow falls back to the meadow.
      {R"({"sunflowerFieldReturnMap": 9, "nestReturnMap": 9, "desertMapTutorialStage": "travel_to_desert"})", "base", 0,
       0, "travel_to_desert", false},
      {R"({"sunflowerFieldReturnMap": 9, "nestReturnMap": 9, "sunflowerUpgrades": {"d_unlock_desert_tree": 1},
          "desertMapTutorialStage": "?"})",
       "base", 9, 9, "pending_meadow_dialogue", true},
      {R"({"hasSeenDesertMapIntro": true, "hasUnlockedDesertMap": true, "desertMapTutorialStage": "inactive"})", "base",
       0, 0, "completed", true},
  };
  for (const Case& c : cases) {
    Random random(1);
    const GameState state = load(c.state, plainOptions(random));
    EXPECT_EQ(state.sunflowerTreeView, c.view) << c.state;
    EXPECT_EQ(state.sunflowerFieldReturnMap, c.fieldMap) << c.state;
    EXPECT_EQ(state.nestReturnMap, c.nestMap) << c.state;
    EXPECT_EQ(state.desertMapTutorialStage, c.stage) << c.state;
    EXPECT_EQ(state.hasUnlockedDesertMap, c.desert) << c.state;
  }
}

TEST(LoadSequence, AbsentFlagsAreFilledFromStorageAndOtherFlags) {
  Random random(1);
  LoadOptions options = plainOptions(random);
  // Stands in for the browser's local storage with two keys set. All other keys answer as absent.
  options.readLocalItem = [](std::string_view key) -> std::optional<std::string> {
    if (key == "qwib_seen_sparrow_fishing_unlock_tutorial_v1" || key == "qwib_seen_fishing_bridge_tutorial_v11")
      return "true";
    return std::nullopt;
  };
  // The save gives only the floor 1 flag and a play time, so every other flag checked here has to
  // be filled in from those or from storage.
  const GameState absent = load(R"({"hasSeenExpeditionFloor1Tutorial": true, "playTime": 3})", options);
  EXPECT_TRUE(absent.hasSeenSparrowFishingUnlockTutorial);
  EXPECT_TRUE(absent.hasSeenFishingUnlockTutorial);
  EXPECT_TRUE(absent.hasSeenFishingBridgeTutorial);
  EXPECT_TRUE(absent.hasSeenExpeditionSkillPointTutorial);
  EXPECT_TRUE(absent.hasSeenExpeditionChestTutorial);
  EXPECT_TRUE(absent.hasSeenSeedTab);
  // A stored false is an answer, not a gap. Storage and the other flags say the same as before,
  // yet none of these may turn true.
  const GameState stored = load(R"({"hasSeenSparrowFishingUnlockTutorial": false, "hasSeenFishingBridgeTutorial": false,
      "hasSeenExpeditionFloor1Tutorial": true, "hasSeenExpeditionChestTutorial": false, "hasSeenSeedTab": false,
      "playTime": 3})",
                                options);
  EXPECT_FALSE(stored.hasSeenSparrowFishingUnlockTutorial);
  EXPECT_FALSE(stored.hasSeenFishingBridgeTutorial);
  EXPECT_FALSE(stored.hasSeenExpeditionChestTutorial);
  EXPECT_FALSE(stored.hasSeenSeedTab);
  // With no play time and no other progress in the save, the seed tab flag stays false.
  EXPECT_FALSE(load("{}", options).hasSeenSeedTab);
}

TEST(LoadSequence, TheReworkResetRunsOnceAndTheConstructorSavesAtOnce) {
  // The expedition has no saveVersion, and that is what triggers the reset.
  const char* text = R"({"parrot": {"level": 3}, "expedition": {"progress": {"level": 3}}})";
  Random random(1);
  LoadReport report;
  // In the constructor the load stamps version 3 itself and asks for an immediate save, so the
  // written state no longer qualifies for the reset.
  const GameState first = load(text, plainOptions(random), &report);
  EXPECT_TRUE(report.reworkResetApplied);
  EXPECT_TRUE(report.saveImmediately);
  EXPECT_EQ((*first.expedition)["saveVersion"], 3);
  // The report still holds true from the first load, so this also checks that a load rewrites the
  // flag instead of only setting it.
  load(stateToText(first).c_str(), plainOptions(random), &report);
  EXPECT_FALSE(report.reworkResetApplied);

  // The expedition manager stamps its own version.
  LoadOptions options = plainOptions(random, LoadEntry::ApplyLoadedState);
  // An empty hook stands for the manager. With it in place the load leaves the stamping to the
  // manager, so the imported expedition still has no version afterwards.
  options.hooks.adoptNestAndExpedition = [](GameState&) {};
  const GameState imported = load(text, options, &report);
  EXPECT_TRUE(report.reworkResetApplied);
  EXPECT_FALSE(report.saveImmediately);
  EXPECT_FALSE(imported.expedition->contains("saveVersion"));
  // Not an object, or a version of 1 and more: no reset.
  for (const char* other : {R"({"expedition": 5})", R"({"expedition": {"saveVersion": 1.5}})"}) {
    // The report comes in with true from the import above, so false has to be written by this
    // load. Version 1.5 counts as 1 or more.
    load(other, plainOptions(random), &report);
    EXPECT_FALSE(report.reworkResetApplied) << other;
  }
}

// Texts where amounts belong, as a hand-edited or damaged save holds them.
TEST(LoadSequence, AmountTextsTheDecimalTypeCannotReadLoadAsZero) {
  struct Case {
    const char* state;
    const char* pointer;
  };
  // Each case checks one path, though some saves hold a second bad text that must not make the
  // load throw either. The wealth peak case has both sides of its comparison unreadable.
  const Case cases[] = {
      {R"({"resources": {"sunflowerSeeds": "abc"}})", "/resources/sunflowerSeeds"},
      {R"({"resources": {"monetariaMoneta": "abc"}, "fishing": {}})", "/resources/monetariaMoneta"},
      {R"({"fishing": {"monetaWealthPeak": "abc"}})", "/fishing/monetaWealthPeak"},
      {R"({"resources": {"monetariaMoneta": "1e+"}, "fishing": {"monetaWealthPeak": " 1e5x"}})",
       "/fishing/monetaWealthPeak"},
      {R"({"totalPopcornCollected": "lots", "monsterSeedsFed": "-"})", "/totalPopcornCollected"},
      {R"({"mine": {"runBruteOreEarned": "ore"}, "parrot": {"skillPoints": "sp"}})", "/mine/runBruteOreEarned"},
      {R"({"parrot": {"skillPoints": "sp"}})", "/parrot/skillPoints"},
  };
  for (const Case& c : cases) {
    for (LoadEntry entry : {LoadEntry::Constructor, LoadEntry::ApplyLoadedState}) {
      Random random(1);
      Json written;
      // Covers writing as well as loading, because a text left in the state could still fail when
      // it is turned back into JSON.
      ASSERT_NO_THROW(written = stateToJson(load(c.state, plainOptions(random, entry)))) << c.state;
      // The result has to be the number 0, not a text that happens to mean zero.
      EXPECT_EQ(written.at(Json::json_pointer(c.pointer)), 0) << c.state;
    }
  }
  // A readable text keeps its value and still raises the wealth peak, also when the
  // save has no fishing record (that is the default's: the next load would raise it).
  for (const char* text : {R"({"resources": {"monetariaMoneta": "1e+30"}, "fishing": {"monetaWealthPeak": 3}})",
                           R"({"resources": {"monetariaMoneta": "1e+30"}})"}) {
    // The held 1e+30 beats the stored peak of 3, and beats the default peak when the record is
    // missing. The peak keeps the stored text form.
    Random random(1);
    EXPECT_EQ(load(text, plainOptions(random)).fishing.monetaWealthPeak, "1e+30") << text;
  }
}

// The comparisons themselves read amounts tolerantly, whatever put the text there.
TEST(LoadSequence, ComparisonsCountUnreadableAmountsAsZero) {
  GameState state = stateFromJson(Json::parse(R"({"fishing": {}})"));
  // The texts are put in after reading, since reading a save already turns unreadable amounts into
  // 0 and the comparisons would never meet them.
  state.resources.sunflowerSeeds = "abc";
  state.resources.monetariaMoneta = "abc";
  state.fishing.monetaWealthPeak = "def";
  Random random(1);
  ASSERT_NO_THROW(normalizeLoadedState(state, plainOptions(random)));
  EXPECT_FALSE(state.hasSeenSeedTab);
  // Both sides count as zero, so the held amount does not exceed the peak and the peak is not
  // rewritten.
  EXPECT_EQ(state.fishing.monetaWealthPeak, "def");
  EXPECT_EQ(state.resources.monetariaMoneta, 0);  // re-stored by the aquarium step
}

// What a wrong type loads as: what the key's absence loads as. A usable record keeps
// the keys the code does not know.
TEST(LoadSequence, RecordsOfTheWrongTypeTakeTheirDefaultAndUsableOnesKeepUnknownKeys) {
  // isList picks which container is the wrong one for the path. keepsUnknownKeys marks the records
  // that also go through the second half of the test.
  struct Case {
    const char* pointer;
    bool isList;
    bool keepsUnknownKeys;
  };
  const Case cases[] = {
      {"/settings", false, true},
      {"/nest", false, true},
      {"/expedition", false, true},
      {"/hatUnlockProgress", false, true},
      {"/aquariumTutorial", false, true},
      {"/achievements", false, true},
      {"/echoGrove", false, true},
      {"/clickedMapArrows", false, true},
      {"/desertMineProgress", false, true},
      {"/player/customization", false, true},
      {"/activeFishBuffs", false, false},
      {"/communityGoalPending", false, false},
      {"/mine", false, true},
      {"/parrot", false, false},
      {"/seagull", false, true},
      {"/aquarium", false, true},
      {"/fishing", false, true},
      {"/collaredDove", false, true},
      {"/fishInventory", true, false},
      {"/activeFishIds", true, false},
      {"/fishWeightRecords", true, false},
      {"/discoveredFish", true, false},
      {"/discoveredShinyFish", true, false},
      {"/lockedFish", true, false},
      {"/mine/collapseRewardsClaimed", true, false},
      {"/fishing/baitInventory", true, false},
  };
  // A new generator with the same seed for every load keeps random values equal between loads.
  // Otherwise the seagull record could differ from the baseline by its seed alone.
  auto normalized = [](const Json& loaded) {
    Random random(3);
    return stateToJson(loadSavedState(loaded, plainOptions(random)));
  };
  // The baseline: what each path holds after loading an empty save.
  const Json absent = normalized(Json::object());
  for (const Case& c : cases) {
    const Json::json_pointer pointer(c.pointer);
    // The opposite container, a text, a number, null and true, so a null stored under the key has
    // to behave like a missing key too.
    const Json wrong[] = {c.isList ? Json::object() : Json::array(), Json("e"), Json(3), Json(), Json(true)};
    for (const Json& value : wrong) {
      Json loaded = Json::object();
      // Writing through a pointer creates the parents on the way, so "/player/customization" gives
      // a player holding nothing else.
      loaded[pointer] = value;
      const Json written = normalized(loaded);
      // Presence is compared first because some records have no default. "/echoGrove", for one,
      // stays absent when no hook creates it, and at() on a missing path would throw.
      EXPECT_EQ(written.contains(pointer), absent.contains(pointer)) << c.pointer << " = " << value;
      if (absent.contains(pointer)) {
        EXPECT_EQ(js::stringify(written.at(pointer)), js::stringify(absent.at(pointer))) << c.pointer << " = " << value;
      }
    }
    if (!c.keepsUnknownKeys) continue;
    Json loaded = Json::object();
    // The unknown value is nested, so a copy that kept only plain values or the top level would be
    // noticed.
    loaded[pointer] = Json::parse(R"({"zzUnknown": [1, {"a": "b"}]})");
    const Json written = normalized(loaded);
    // A dropped key reads as null here and fails the comparison with its path in the message,
    // instead of ending the test with an exception.
    EXPECT_EQ(written.at(pointer).value("zzUnknown", Json()), Json::parse(R"([1, {"a": "b"}])")) << c.pointer;
  }
}

TEST(LoadSequence, AnAbsentLastActiveAtIsTheTimeOfTheLoad) {
  for (LoadEntry entry : {LoadEntry::Constructor, LoadEntry::ApplyLoadedState}) {
    Random random(1);
    EXPECT_EQ(load("{}", plainOptions(random, entry)).lastActiveAt, kNow);
    // A text is not a time, so it is treated like a missing one. Leaving it at 0 would make the
    // absence look decades long.
    EXPECT_EQ(load(R"({"lastActiveAt": "yesterday"})", plainOptions(random, entry)).lastActiveAt, kNow);
    EXPECT_EQ(load(R"({"lastActiveAt": 1600000000000})", plainOptions(random, entry)).lastActiveAt, 1600000000000);
  }
  // The offline catch-up sees the filled-in time.
  Random random(1);
  LoadOptions options = plainOptions(random);
  // A value the load would not produce, so a hook that never ran fails the check as well.
  double seen = -1;
  options.hooks.applyOfflineEarnings = [&](GameState& state) { seen = state.lastActiveAt; };
  load("{}", options);
  EXPECT_EQ(seen, kNow);
}

}  // namespace
}  // namespace qwib
