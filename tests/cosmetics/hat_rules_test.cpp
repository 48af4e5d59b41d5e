/*
 * Checks which hats exist, when each is unlocked, how saved hat data is repaired and where a hat
 * sits on each animation frame. The rules combine two inputs: facts about the current game, and a
 * progress record in JSON that remembers peaks, totals and flags after the facts have moved on.
 * Tests change one or both, then ask for the description or the unlocked state. Normalising brings
 * the facts into the record and makes malformed values valid, and the equipped hat is then judged
 * against the same two inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/base/amounts.h"
#include "game/cosmetics/hat_catalogue.h"
#include "game/cosmetics/hat_rules.h"
#include "game/world/player_state.h"

namespace qwib {
namespace {

// Each test takes its own record, because the record and normalise functions change it in place.
Json freshProgress() { return createDefaultHatUnlockProgress(0, false); }

TEST(HatCatalogue, OrderIdsAndVariants) {
  const auto& hats = hatCatalogue();
  ASSERT_EQ(hats.size(), 36u);
  std::vector<std::string> ids;
  for (const auto& h : hats) ids.push_back(h.id);
  // The order is part of the check and is not alphabetical by id: boss-3 stands between ash-cap
  // and beany.
  const std::vector<std::string> expected = {
      "regular-cap", "ash-cap", "boss-3", "beany", "builder", "bunny", "captain", "chef", "boss-1",
      "cowboy", "cowboy-black", "boss-5", "dave", "deal-with-it", "devil", "egg", "geode-helmet", "gull",
      "holy", "jell-o", "link", "lucky", "magic", "magic-blue", "pilgrim", "pirate", "porkpie", "rasta",
      "santa", "skull", "spring", "top", "top-black", "boss-4", "waldo", "boss-2"};
  EXPECT_EQ(ids, expected);
  // File names become ids in lower case with spaces turned into hyphens; a hyphen already there
  // stays, as in jell-o.
  EXPECT_EQ(hatIdFromFileName("Deal With It"), "deal-with-it");
  EXPECT_EQ(hatIdFromFileName("Jell-O"), "jell-o");
  EXPECT_EQ(findHat("porkpie")->label, "Porkpie");
  EXPECT_EQ(findHat("regular-cap")->label, "Cap");
  EXPECT_EQ(findHat("magic-blue")->variantLabelKey, "misc.hatVariantBlue");
  EXPECT_EQ(findHat("top-black")->variantLabelKey, "misc.hatVariantBlack");
  // A base hat that has variants carries a variant label too, the default one.
  EXPECT_EQ(findHat("cowboy")->variantLabelKey, "misc.hatVariantDefault");
  int tintable = 0;
  // Adds the flags as 0 or 1, so the sum is the number of tintable hats. With the four named
  // below, no other hat can be tintable.
  for (const auto& h : hats) tintable += h.tintable;
  EXPECT_EQ(tintable, 4);
  EXPECT_TRUE(findHat("beany")->tintable && findHat("devil")->tintable && findHat("waldo")->tintable &&
              findHat("regular-cap")->tintable);
  // Variants share their base's requirement.
  EXPECT_EQ(findHat("cowboy-black")->requirement.kind, findHat("cowboy")->requirement.kind);
  // The blue variant takes its target from magic, whose text asks for Evolution V.
  EXPECT_EQ(findHat("magic-blue")->requirement.target, 5);
  EXPECT_EQ(findHat("nope"), nullptr);
}

// One unlock rule tried on both sides of its limit. The functions are lambdas without captures, so
// they fit plain function pointers and can touch only the facts and record passed to them.
struct KindCase {
  const char* hat;
  // Sets a state short of the requirement, often by one step. It may fill both inputs to show
  // which one counts: chef has a recorded peak of 2 and 1 active buff, and the text says 2/3.
  void (*below)(HatFacts&, Json&);
  // Runs on top of what below left, so it needs to set only what is still missing. For boss-2 it
  // raises floor 2 from 9 to 10 clears; the 50 clears of floor 3 never counted.
  void (*reach)(HatFacts&, Json&);
  const char* requirement;
  // The progress text in the below state, which fixes the rounding as well. Play time of 1250 s is
  // 20 min 50 s and shows as 20m; a crossing of 3001 ms shows as 3.00s although it is still too
  // slow.
  const char* progressBelow;
};

// Limits worth knowing before changing a rule: the nest tier counts from zero, so 1 reads as 2/3
// and 2 meets tier 3. The geode helmet needs both of its conditions, joined by a line break in
// each text, and the mineGiant100 fact is set along with the hundredth ore. Fish counts above the
// total, 41 of 40, still count as complete. Amounts in the record may be text, as "1e9" is for
// top. For cowboy, the current balance shows as progress even when the recorded total is still
// zero.
const KindCase kKindCases[] = {
    {"regular-cap", [](HatFacts&, Json&) {}, [](HatFacts&, Json&) {}, "No requirement.", ""},
    {"ash-cap", [](HatFacts& f, Json&) { f.fishDiscovered = 3, f.fishTotal = 40; },
     [](HatFacts& f, Json&) { f.fishDiscovered = 40, f.fishTotal = 40; }, "Complete the Fishdex.",
     "3/40 fish discovered"},
    {"beany", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.evolutionCount = 1; }, "Reach Evolution I.",
     "0/1 evolutions"},
    {"magic", [](HatFacts& f, Json&) { f.evolutionCount = 4; }, [](HatFacts& f, Json&) { f.evolutionCount = 5; },
     "Reach Evolution V.", "4/5 evolutions"},
    {"boss-2", [](HatFacts& f, Json&) { f.bossClearsByFloor[2] = 9, f.bossClearsByFloor[3] = 50; },
     [](HatFacts& f, Json&) { f.bossClearsByFloor[2] = 10; }, "Defeat the Floor 2 boss 10 times.",
     "9/10 boss clears"},
    {"holy", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.bossClearsByFloor[9] = 1; },
     "Defeat the Floor 9 boss.", "0/1 boss clears"},
    {"builder", [](HatFacts& f, Json&) { f.nestTier = 1; }, [](HatFacts& f, Json&) { f.nestTier = 2; },
     "Reach Nest tier 3.", "2/3 Nest tiers"},
    {"bunny", [](HatFacts&, Json& p) { p["bestBridgeCrossingMs"] = 3001; },
     [](HatFacts&, Json& p) { p["bestBridgeCrossingMs"] = 2900; }, "Cross the bridge in under 3 seconds.",
     "Best: 3.00s / 3.00s"},
    {"chef", [](HatFacts& f, Json& p) { p["maxSimultaneousShinyBuffs"] = 2, f.activeShinyBuffs = 1; },
     [](HatFacts& f, Json&) { f.activeShinyBuffs = 3; }, "Have 3 shiny buffs active at the same time.",
     "2/3 shiny buffs"},
    {"cowboy", [](HatFacts& f, Json&) { f.goldenPopcorn = Decimal(500); },
     [](HatFacts&, Json& p) { p["totalGoldenPopcornCollected"] = 1000000; }, "Collect 1.000M Golden Popcorn.",
     "500/1.000M collected"},
    {"dave", [](HatFacts& f, Json&) { f.doveReqwibs = 99; }, [](HatFacts& f, Json&) { f.doveReqwibs = 100; },
     "Reach 100 Dave reqwibs.", "99/100 Dave reqwibs"},
    {"gull", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.seagullMigrations = 100; },
     "Reach 100 Seagull reqwibs.", "0/100 Seagull reqwibs"},
    {"devil", [](HatFacts& f, Json&) { f.highestFloor = 8; }, [](HatFacts& f, Json&) { f.highestFloor = 9; },
     "Reach Floor 9.", "8/9 floors reached"},
    {"geode-helmet", [](HatFacts& f, Json& p) { f.mineHighestArea = 100, p["legendaryOresBroken"] = 99; },
     [](HatFacts& f, Json& p) { f.mineGiant100 = true, p["legendaryOresBroken"] = 100; },
     "Reach Mine area 100.\nBreak 100 legendary ores.", "Mine area: 100/100\nLegendary ores: 99/100"},
    {"deal-with-it", [](HatFacts&, Json&) {}, [](HatFacts&, Json& p) { p["sentChatMessage"] = true; },
     "Send a message in chat.", "Chat messages sent: 0/1"},
    {"egg", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.rebirthCount = 1; }, "Reqwib 1 time(s).",
     "0/1 reqwibs"},
    {"porkpie", [](HatFacts&, Json&) {}, [](HatFacts&, Json& p) { p["legendaryPopcornFishEaten"] = 1; },
     "Eat a legendary Popcorn fish.", "0/1 legendary Popcorn fish eaten"},
    {"lucky", [](HatFacts& f, Json&) { f.shinyFishTotal = 40; },
     [](HatFacts& f, Json&) { f.shinyFishDiscovered = 41, f.shinyFishTotal = 40; }, "Discover all shiny fish.",
     "0/40 shiny fish discovered"},
    {"pirate", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.expeditionUnlocked = true; },
     "Unlock Expeditions.", "Not unlocked yet"},
    {"rasta", [](HatFacts& f, Json&) { f.playTimeSeconds = 1250; },
     [](HatFacts& f, Json&) { f.playTimeSeconds = 15600; }, "Play for 4h 20m.", "20m / 4h 20m"},
    {"santa", [](HatFacts&, Json& p) { p["arcadeWins"] = 24; }, [](HatFacts&, Json& p) { p["arcadeWins"] = 25; },
     "Win 25 Arcade matches.", "24/25 wins"},
    {"skull", [](HatFacts& f, Json&) { f.expeditionKills = 45; },
     [](HatFacts& f, Json&) { f.expeditionKills = 100000; }, "Kill 100,000 expedition monsters.", "45/100,000 kills"},
    {"spring", [](HatFacts&, Json&) {}, [](HatFacts& f, Json&) { f.ownsSunflowerMachine = true; },
     "Buy Sunflower Vending.", "Not unlocked yet"},
    {"top", [](HatFacts& f, Json&) { f.popcorn = Decimal(2e8); },
     [](HatFacts&, Json& p) { p["maxPopcornOwned"] = "1e9"; }, "Own 1.000B Popcorn.", "200.000M/1.000B best owned"},
    {"pilgrim", [](HatFacts& f, Json&) { f.expeditionSeeds = Decimal(7); },
     [](HatFacts& f, Json&) { f.seeds = Decimal(1e9); }, "Gain 1.000B Seeds.", "7/1.000B Seeds gained"},
    {"waldo", [](HatFacts& f, Json&) { f.nowMs = STEAM_RELEASE_WEEK_START_MS; },
     [](HatFacts&, Json& p) { p["playedOnSteamReleaseDay"] = true; },
     "Play on Steam during launch week (October 2–9).",
     "Event: October 2, 2026 – October 9, 2026, until 23:59 (Brasilia, UTC−3)"},
};

TEST(HatRules, EachKindChecksAndDescribes) {
  for (const KindCase& c : kKindCases) {
    // Names the hat in a failure message, since every row runs through the same checks.
    SCOPED_TRACE(c.hat);
    HatFacts facts;
    Json progress = freshProgress();
    c.below(facts, progress);
    const HatDescription d = describeHatRequirement(c.hat, progress, facts);
    EXPECT_EQ(d.requirementText, c.requirement);
    EXPECT_EQ(d.progressText, c.progressBelow);
    // The regular cap asks for nothing, so it is the one row already unlocked in the below state.
    const bool noRequirement = std::string(c.hat) == "regular-cap";
    EXPECT_EQ(d.unlocked, noRequirement);
    // Facts and record are not reset in between: the geode helmet keeps its mine area of 100 from
    // below.
    c.reach(facts, progress);
    EXPECT_TRUE(isHatUnlocked(c.hat, progress, facts));
  }
}

TEST(HatRules, ProgressCapsAtTargetAndUnlockedTexts) {
  HatFacts facts;
  Json progress = freshProgress();
  // More than the target of 100; the text stops at 100/100 and does not show 250.
  facts.doveReqwibs = 250;
  EXPECT_EQ(describeHatRequirement("dave", progress, facts).progressText, "100/100 Dave reqwibs");
  // Requirements met by a yes or no have no count to show, so the text changes from "Not unlocked
  // yet" to "Unlocked".
  facts.expeditionUnlocked = true;
  EXPECT_EQ(describeHatRequirement("pirate", progress, facts).progressText, "Unlocked");
  facts.steamAvailable = true;
  // The last millisecond inside the launch week.
  facts.nowMs = STEAM_RELEASE_WEEK_END_MS - 1;
  EXPECT_EQ(describeHatRequirement("waldo", progress, facts).progressText, "Unlocked");
  // No crossing has been recorded, so dashes stand in for the time; a zero would read as an
  // unbeatable best.
  EXPECT_EQ(describeHatRequirement("bunny", progress, facts).progressText, "Best: -- / 3.00s");
  // An id the catalogue lacks counts as locked and raises no error.
  EXPECT_FALSE(isHatUnlocked("no-such-hat", progress, facts));
}

// The window includes its start and excludes its end: START and END - 1 unlock, START - 1 and END
// do not. The last case lies inside the window but without Steam, so it stays locked.
TEST(HatRules, LaunchWeekNeedsTheDesktopBuildAndTheWindow) {
  struct Case {
    double now;
    bool steam;
    bool unlocked;
  } cases[] = {
      {STEAM_RELEASE_WEEK_START_MS - 1, true, false}, {STEAM_RELEASE_WEEK_START_MS, true, true},
      {STEAM_RELEASE_WEEK_END_MS - 1, true, true},    {STEAM_RELEASE_WEEK_END_MS, true, false},
      {STEAM_RELEASE_WEEK_START_MS + 5, false, false},
  };
  for (const Case& c : cases) {
    HatFacts facts;
    facts.nowMs = c.now;
    facts.steamAvailable = c.steam;
    Json progress = freshProgress();
    EXPECT_EQ(isHatUnlocked("waldo", progress, facts), c.unlocked) << c.now << " " << c.steam;
    // Seen once in the window, the flag keeps it afterwards.
    normalizeHatUnlockProgress(progress, facts);
    // New facts without Steam and with a time past the window, so only the flag in the record can
    // still unlock the hat.
    HatFacts later;
    later.nowMs = STEAM_RELEASE_WEEK_END_MS + 1e9;
    EXPECT_EQ(isHatUnlocked("waldo", progress, later), c.unlocked);
  }
}

TEST(HatRules, RecordsNeverFallBySpendingOrReload) {
  HatFacts facts;
  Json progress = freshProgress();
  facts.popcorn = Decimal(1e9);
  // The record functions return true only if they changed the record, which tells the caller
  // whether there is something new to keep.
  EXPECT_TRUE(recordPopcornOwnedPeak(progress, facts.popcorn));
  facts.popcorn = Decimal(3);  // spent
  EXPECT_FALSE(recordPopcornOwnedPeak(progress, facts.popcorn));
  // The balance is down to 3, so the recorded peak of 1e9 alone keeps the hat.
  EXPECT_TRUE(isHatUnlocked("top", progress, facts));
  normalizeHatUnlockProgress(progress, facts);
  // Goes through text as a save does, to show that the peak survives being written and read.
  Json reloaded = Json::parse(progress.dump());
  normalizeHatUnlockProgress(reloaded, facts);
  EXPECT_TRUE(isHatUnlocked("top", reloaded, facts));

  // For crossing times lower is better: 2900 is kept and 4000 changes nothing.
  EXPECT_TRUE(recordBridgeCrossingTime(progress, 2900));
  EXPECT_FALSE(recordBridgeCrossingTime(progress, 4000));
  EXPECT_EQ(progress["bestBridgeCrossingMs"], 2900);
  // For buffs higher is better, so 1 after 3 is ignored.
  EXPECT_TRUE(recordSimultaneousShinyBuffs(progress, 3));
  EXPECT_FALSE(recordSimultaneousShinyBuffs(progress, 1));
  EXPECT_EQ(progress["maxSimultaneousShinyBuffs"], 3);
  // Golden popcorn adds up instead of keeping a peak: 600000 + 400000 reaches the 1000000 that
  // cowboy asks for. The negative amount below is refused, so spending cannot lower the total.
  EXPECT_TRUE(recordGoldenPopcornCollected(progress, Decimal(600000)));
  EXPECT_TRUE(recordGoldenPopcornCollected(progress, Decimal(400000)));
  EXPECT_FALSE(recordGoldenPopcornCollected(progress, Decimal(-5)));
  EXPECT_TRUE(isHatUnlocked("cowboy", progress, facts));
  EXPECT_TRUE(recordCountUp(progress, "arcadeWins"));
  EXPECT_EQ(progress["arcadeWins"], 1);
  // A flag changes only once; setting it again reports no change.
  EXPECT_TRUE(recordFlag(progress, "sentChatMessage"));
  EXPECT_FALSE(recordFlag(progress, "sentChatMessage"));

  // The balances raise the record on normalisation; the mine's areas too.
  Json p2 = freshProgress();
  facts.goldenPopcorn = Decimal(42);
  facts.seeds = Decimal(5);
  facts.expeditionSeeds = Decimal(9);
  facts.mineGiant100 = true;
  facts.ownsSunflowerMachine = true;
  EXPECT_TRUE(normalizeHatUnlockProgress(p2, facts));
  EXPECT_EQ(compareAmounts(p2["totalGoldenPopcornCollected"], 42), 0);
  // The larger of the two seed facts is taken, 9 from 5 and 9, not their sum of 14.
  EXPECT_EQ(compareAmounts(p2["totalSunflowerSeedsGained"], 9), 0);
  // The mineGiant100 fact alone is enough to raise the recorded area to 100.
  EXPECT_EQ(p2["mineHighestArea"], 100);
  EXPECT_EQ(p2["sunflowerVendingUnlocked"], true);
  // A second pass with the same facts finds nothing to change, so normalising can be repeated
  // freely.
  EXPECT_FALSE(normalizeHatUnlockProgress(p2, facts));
}

TEST(HatRules, HostileProgressLoadsValid) {
  HatFacts facts;
  struct Case {
    Json value;
    // The count expected after repair. Fractions are cut, 2.7 to 2; values too large, such as
    // 1e300 or the text "1e400", stop at kMaxHatCount; negatives, NaN, plain words and arrays
    // become 0.
    double count;
  } cases[] = {{Json(std::nan("")), 0}, {Json(-1), 0}, {Json("1e400"), kMaxHatCount}, {Json("x"), 0},
               {Json(2.7), 2},          {Json(1e300), kMaxHatCount}, {Json::array(), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    Json progress = freshProgress();
    // The same value goes into a count, an amount and a flag, because each kind is repaired by its
    // own rule.
    progress["arcadeWins"] = c.value;
    progress["maxPopcornOwned"] = c.value;
    progress["sentChatMessage"] = c.value;
    normalizeHatUnlockProgress(progress, facts);
    // The type matters as well as the value: a count must be stored as an integer, even if it
    // arrived as a fraction or text.
    ASSERT_TRUE(progress["arcadeWins"].is_number_integer());
    EXPECT_EQ(progress["arcadeWins"].get<double>(), c.count);
    EXPECT_TRUE(isReadableAmount(progress["maxPopcornOwned"]));
    EXPECT_GE(compareAmounts(progress["maxPopcornOwned"], 0), 0);
    EXPECT_TRUE(progress["sentChatMessage"].is_boolean());
  }
  // A record that is not an object at all is replaced by one, and this is reported as a change.
  Json notARecord = "junk";
  EXPECT_TRUE(normalizeHatUnlockProgress(notARecord, facts));
  EXPECT_TRUE(notARecord.is_object());
  Json extra = freshProgress();
  // Keys the rules do not know pass through normalising with their value.
  extra["futureCounter"] = 7;
  normalizeHatUnlockProgress(extra, facts);
  EXPECT_EQ(extra["futureCounter"], 7);
}

TEST(HatCustomization, NormalisesAnyRecord) {
  Json c = createDefaultCustomization();
  // The defaults are already valid, so nothing is reported as changed.
  EXPECT_FALSE(normalizeCustomization(c));
  struct Case {
    // Null is a valid choice, meaning no hat, and stays. A catalogue id stays too; the empty text,
    // an unknown id or a wrong type falls back to ash-cap.
    Json equipped;
    Json expected;
  } cases[] = {{nullptr, nullptr},           {"top", "top"},          {"", "ash-cap"},
               {5, "ash-cap"},               {"<script>x</script>", "ash-cap"}, {Json::object(), "ash-cap"}};
  for (const Case& k : cases) {
    Json r = createDefaultCustomization();
    r["equippedHatId"] = k.equipped;
    normalizeCustomization(r);
    EXPECT_EQ(r["equippedHatId"], k.expected) << k.equipped.dump();
  }
  Json r = createDefaultCustomization();
  // Numbers out of range go to the nearest limit, 900 to 200 and -4 to 0. Values that are no
  // usable number take the default: 0 for the hue, 100 for the brightness.
  r["hue"] = std::nan("");
  r["saturation"] = 900;
  r["brightness"] = "bright";
  r["collarHue"] = -4;
  // An array cannot hold entries by hat id, so an object with the ash-cap entry takes its place.
  r["hatCustomizations"] = Json::array({1, 2});
  EXPECT_TRUE(normalizeCustomization(r));
  EXPECT_EQ(r["hue"], 0);
  EXPECT_EQ(r["saturation"], 200);
  EXPECT_EQ(r["brightness"], 100);
  EXPECT_EQ(r["collarHue"], 0);
  ASSERT_TRUE(r["hatCustomizations"].is_object());
  EXPECT_TRUE(r["hatCustomizations"].contains("ash-cap"));

  Json t = createDefaultCustomization();
  // Beany is tintable, so its hue is kept up to the limit of 360, while saturation and brightness
  // go back to 100.
  t["hatCustomizations"]["beany"] = {{"hue", 400}, {"saturation", 7}, {"brightness", 3}};
  // Top is not tintable: its hue returns to 0 although 90 is in range, and the missing brightness
  // is filled in.
  t["hatCustomizations"]["top"] = {{"hue", 90}, {"saturation", 7}};
  t["hatCustomizations"]["devil"] = {{"hue", std::nan("")}};
  t["hatCustomizations"]["<b>forged</b>"] = {{"hue", 12}};
  normalizeCustomization(t);
  EXPECT_EQ(t["hatCustomizations"]["beany"], Json({{"hue", 360}, {"saturation", 100}, {"brightness", 100}}));
  EXPECT_EQ(t["hatCustomizations"]["top"], Json({{"hue", 0}, {"saturation", 100}, {"brightness", 100}}));
  EXPECT_EQ(t["hatCustomizations"]["devil"]["hue"], 0);
  // Keys the catalogue lacks are kept untouched and never read.
  EXPECT_EQ(t["hatCustomizations"]["<b>forged</b>"], Json({{"hue", 12}}));
  // The stored hue is 12, but reading it for an id outside the catalogue gives 0.
  EXPECT_EQ(hatHue(t, "<b>forged</b>"), 0);
  EXPECT_EQ(hatHue(t, "beany"), 360);
  EXPECT_EQ(hatHue(t, "top"), 0);
}

TEST(HatCustomization, ManyUnknownKeysStayAndLoadFast) {
  Json r = createDefaultCustomization();
  for (int i = 0; i < 100000; ++i) r["hatCustomizations"]["k" + std::to_string(i)] = i;
  normalizeCustomization(r);
  // The 100000 added keys and the default ash-cap entry.
  EXPECT_EQ(r["hatCustomizations"].size(), 100001u);
  EXPECT_EQ(r["hatCustomizations"]["k99999"], 99999);
}

TEST(HatCustomization, EquipShowsOnlyUnlockedHats) {
  HatFacts facts;
  Json progress = freshProgress();
  Json c = createDefaultCustomization();
  EXPECT_EQ(getEquippedHat(c, progress, facts), "");  // null: bareheaded
  // A refused toggle returns false and leaves the equipped hat as it was.
  EXPECT_FALSE(toggleEquippedHat(c, "top", progress, facts));  // locked
  EXPECT_TRUE(c["equippedHatId"].is_null());
  EXPECT_TRUE(toggleEquippedHat(c, "regular-cap", progress, facts));
  EXPECT_EQ(getEquippedHat(c, progress, facts), "regular-cap");
  // Toggling the hat already worn takes it off, which stores null.
  EXPECT_TRUE(toggleEquippedHat(c, "regular-cap", progress, facts));  // off again
  EXPECT_TRUE(c["equippedHatId"].is_null());
  EXPECT_FALSE(toggleEquippedHat(c, "<img>", progress, facts));
  // A saved locked hat is kept but not worn.
  c["equippedHatId"] = "top";
  // Normalising asks only whether the id is in the catalogue, not whether the hat is unlocked.
  normalizeCustomization(c);
  EXPECT_EQ(c["equippedHatId"], "top");
  EXPECT_EQ(getEquippedHat(c, progress, facts), "");
  // Above the 1e9 that top needs. The stored id was kept, so the hat shows without being equipped
  // again.
  facts.popcorn = Decimal(2e9);
  EXPECT_EQ(getEquippedHat(c, progress, facts), "top");
}

TEST(HatPlacement, ResolvesRoundsClampsAndShares) {
  struct Case {
    const char* hat;
    // Row and frame are doubles and need not be valid: 0.4 and 1.2 round to row 0, frame 1;
    // negatives and NaN go to 0. Row 7 of ash-cap gives the same placement as an unknown hat.
    double row, frame;
    HatPlacement expected;
  } cases[] = {
      {"ash-cap", 0, 0, {15.75, 5.75, 0.35, 0}},   {"ash-cap", 0.4, 1.2, {15.75, 4.75, 0.35, 0}},
      {"ash-cap", 2, 1, {19.75, 9, 0.35, 20}},     {"ash-cap", 2, 2, {22.75, 15, 0.35, 90}},
      {"ash-cap", -3, -1, {15.75, 5.75, 0.35, 0}}, {"ash-cap", 7, 0, {16, 5, 1, 0}},
      {"ash-cap", NAN, 0, {15.75, 5.75, 0.35, 0}}, {"geode-helmet", 2, 2, {22.75, 15, 0.35, 90}},
      {"unknown", 7, 7, {16, 5, 1, 0}},
  };
  for (const Case& c : cases) {
    const HatPlacement p = resolveHatPlacement(c.hat, c.row, c.frame);
    EXPECT_EQ(p, c.expected) << c.hat << " " << c.row << ":" << c.frame;
  }
  // The first hat must sit exactly as the second does on all 16 frames, so moving a model moves
  // the hats that share it.
  const std::pair<const char*, const char*> shared[] = {
      {"cowboy-black", "cowboy"}, {"pirate", "cowboy"}, {"magic-blue", "magic"}, {"top-black", "top"},
      {"pilgrim", "top"}};
  for (const auto& [hat, model] : shared)
    for (int row = 0; row < 4; ++row)
      for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(resolveHatPlacement(hat, row, frame), resolveHatPlacement(model, row, frame)) << hat;
  // Every hat has all 16 frames, each with a usable scale.
  for (const HatDefinition& h : hatCatalogue())
    for (int i = 0; i < 16; ++i) {
      // Looks at the table itself, because resolving has a placement to give even for an unknown
      // hat and could hide a gap.
      EXPECT_TRUE(hatPlacements(h.id).frames[i].has_value()) << h.id;
      // Splits the index into four rows of four: 9 is row 2, frame 1.
      EXPECT_GE(resolveHatPlacement(h.id, i / 4, i % 4).scale, 0.05);
    }
}

}  // namespace
}  // namespace qwib
