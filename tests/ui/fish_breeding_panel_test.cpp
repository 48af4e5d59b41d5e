/*
 * Checks the fish breeding panel as functions over plain data: a shop snapshot, the panel's own
 * state and an optional preview go in, and markup, a decoded click or an ordered list comes out.
 * The small builders below make the baseline that the tests then alter. Rendered panels are judged
 * by searching the HTML text, so the tests depend on the exact spelling and order of attributes.
 * The last test covers the short-lived texts that float over the panel, with the clock passed in
 * as a number.
 */
#include "game/ui/nest_breeding/fish_breeding_panel.h"

#include <gtest/gtest.h>

#include <functional>

#include "game/browser/dom.h"

namespace qwib {
namespace {

FishBreedingCandidate breedingCandidate(std::string id, std::string rarity, double value, bool shiny = false,
                                        std::string name = "Fish") {
  FishBreedingCandidate c;
  c.fishId = std::move(id);
  // Copied from the field, because id has already been moved from. A "__shiny" suffix therefore
  // stays in baseFishId, and the shiny flag has to be passed separately.
  c.baseFishId = c.fishId;
  c.name = std::move(name);
  c.count = 2;
  c.shiny = shiny;
  c.rarity = std::move(rarity);
  c.type = "coastal";
  c.effectType = "xp_mult";
  c.effectValue = value;
  c.icon = "fishing/x.png";
  return c;
}

NestHybrid breedingPanelHybrid(std::string id) {
  NestHybrid h;
  h.id = std::move(id);
  h.parentAId = "fish_silver";
  h.parentBId = "perch_dark_green";
  h.dominantParentId = "fish_silver";
  return h;
}

// The data keys are the camel-case form of the data- attributes, so data-nest-shop-action arrives
// here as nestShopAction.
DomEvent breedingClick(std::vector<std::pair<std::string, std::string>> data) {
  DomEvent e;
  e.type = "click";
  e.data = std::move(data);
  return e;
}

// Baseline with every slot in use: two hybrids fill a capacity of 2, and since nest_hybrid_1 is
// active, the other is the reserve. No incubation, fuse target or last parents are set, so a test
// that needs them must add them.
FishBreedingShopSnapshot breedingPanelSnapshot() {
  FishBreedingShopSnapshot s;
  s.unlocked = true;
  s.visible = true;
  s.reserveSlotUnlocked = true;
  s.hybridCapacity = 2;
  // The second id starts with a quote and a closing bracket, which would end the attribute and the
  // tag it is written into if it were not escaped.
  s.candidates = {breedingCandidate("fish_silver", "common", 1.05),
                  breedingCandidate("\"><script>alert(1)</script>", "rare", 1.2, false, "<b>Evil</b>")};
  s.hybrids = {breedingPanelHybrid("nest_hybrid_1"), breedingPanelHybrid("<script>x</script>")};
  s.activeHybridId = "nest_hybrid_1";
  return s;
}

TEST(FishBreedingPanel, IdsAndNamesReachTheMarkupOnlyEscaped) {
  FishBreedingShopSnapshot s = breedingPanelSnapshot();
  FishBreedingPanelState ui;
  ui.pickerSlot = 1;
  const std::string html = buildFishBreedingPanel(s, ui, std::nullopt).html();
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  // The two checks above would also pass on an empty page. These two prove that the hostile ids
  // really were drawn, one from a hybrid and one from a picker row.
  EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt;"), std::string::npos);  // the reserve hybrid's buttons
  EXPECT_NE(html.find("data-nest-breeding-fish=\"&quot;&gt;&lt;script&gt;"), std::string::npos);
}

// Runs a table of stages. Each one edits a fresh baseline, then lists text that must and must not
// occur in the markup.
TEST(FishBreedingPanel, EachStageShowsItsOwnButtons) {
  struct Stage {
    const char* name;
    std::function<void(FishBreedingShopSnapshot&, FishBreedingPanelState&, std::optional<FishBreedingPreview>&)> set;
    std::vector<std::string> present, absent;
  };
  const std::string start = "data-nest-shop-action=\"fish-breeding-start\"";
  const std::string claim = "data-nest-shop-action=\"fish-breeding-claim\"";
  // Matches only if the hybrid attribute directly follows the action, which also ties the button
  // to nest_hybrid_1.
  const std::string fuse = "data-nest-shop-action=\"fish-breeding-fuse\" data-nest-breeding-hybrid=\"nest_hybrid_1\"";
  // Readiness is a snapshot flag of its own, not worked out from the incubation, so both are set
  // here.
  auto egg = [](FishBreedingShopSnapshot& s, bool ready) {
    s.incubation = FishBreedingIncubation{};
    s.incubation->parentAId = "fish_silver";
    s.incubation->parentBId = "perch_dark_green";
    s.incubation->dominantParentId = "fish_silver";
    s.incubationReady = ready;
  };
  // A button name followed by ">" stands for an enabled button and one followed by " disabled" for
  // a disabled one. This holds only while the action is the last attribute before either.
  const std::vector<Stage> stages = {
      {"locked", [](auto& s, auto&, auto&) { s.unlocked = false; }, {"data-nest-breeding-view=\"locked\""},
       {start, "nest-breeding-hybrids"}},
      {"no candidates", [](auto& s, auto&, auto&) { s.candidates.clear(); }, {"nest-breeding-hybrids"},
       {"nest-breeding-parent-list", start}},
      {"one parent chosen", [](auto&, auto& ui, auto&) { ui.parentA = "fish_silver"; }, {"nest-breeding-parent-list"},
       {start, "nest-breeding-odds"}},
      {"both chosen, valid",
       [](auto&, auto& ui, auto& p) {
         ui.parentA = ui.parentB = "fish_silver";
         p = FishBreedingPreview{};
         p->valid = true;
         p->odds = fishBreedingOddsForIndex(0);
       },
       {"nest-breeding-odds", "SAME", start + ">"}, {start + " disabled"}},
      {"both chosen, short of moneta",
       [](auto&, auto& ui, auto& p) {
         ui.parentA = ui.parentB = "fish_silver";
         p = FishBreedingPreview{};
         p->reason = "insufficient-moneta";
       },
       {start + " disabled"}, {}},
      {"forming", [&](auto& s, auto&, auto&) { egg(s, false); }, {"nest-breeding-countdown", "id=\"nest-breeding-floats\""},
       {claim, start, "nest-breeding-parent-list"}},
      {"ready, one slot: replaces", [&](auto& s, auto&, auto&) {
         // With one slot the capacity and the list shrink together, so the slot is still full.
         // Claim is enabled all the same, because the new hybrid takes the old one's place.
         egg(s, true);
         s.reserveSlotUnlocked = false;
         s.hybridCapacity = 1;
         s.hybrids.resize(1);
       },
       {claim + ">", "nest-breeding-reserve is-locked"}, {claim + " disabled", fuse}},
      {"ready, two slots full: claim waits, fuse offered",
       [&](auto& s, auto&, auto&) {
         // Two hybrids already fill the capacity of 2, so nothing can be claimed until one goes.
         // The fuse target is what brings up the fuse button.
         egg(s, true);
         s.fuseTargetId = "nest_hybrid_1";
       },
       {claim + " disabled", fuse, "fish-breeding-activate"}, {"nest-breeding-reserve is-locked"}},
  };
  for (const Stage& stage : stages) {
    SCOPED_TRACE(stage.name);
    // Built anew in each pass, so that one stage's edits cannot leak into the next.
    FishBreedingShopSnapshot s = breedingPanelSnapshot();
    FishBreedingPanelState ui;
    std::optional<FishBreedingPreview> preview;
    stage.set(s, ui, preview);
    const std::string html = buildFishBreedingPanel(s, ui, preview).html();
    for (const std::string& part : stage.present) EXPECT_NE(html.find(part), std::string::npos) << part;
    for (const std::string& part : stage.absent) EXPECT_EQ(html.find(part), std::string::npos) << part;
  }
}

TEST(FishBreedingPanel, ClicksMeanSomethingOnlyForListedRows) {
  const FishBreedingShopSnapshot s = breedingPanelSnapshot();
  using K = FishBreedingPanelActionKind;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> data;
    K kind;
    std::string id;
  };
  // An id counts when the snapshot lists it, whatever it looks like: the script-like id is
  // accepted unchanged, while the well-formed nest_hybrid_9 is refused. A refused click gives None
  // with an empty id, even when only the slot is wrong, as with slot 3.
  const std::vector<Case> cases = {
      {"fuse listed", {{"nestShopAction", "fish-breeding-fuse"}, {"nestBreedingHybrid", "nest_hybrid_1"}}, K::Fuse,
       "nest_hybrid_1"},
      {"activate listed hostile id", {{"nestShopAction", "fish-breeding-activate"}, {"nestBreedingHybrid", "<script>x</script>"}},
       K::Activate, "<script>x</script>"},
      {"fuse unlisted", {{"nestShopAction", "fish-breeding-fuse"}, {"nestBreedingHybrid", "nest_hybrid_9"}}, K::None, ""},
      {"discard without id", {{"nestShopAction", "fish-breeding-hybrid-discard"}}, K::None, ""},
      {"claim", {{"nestShopAction", "fish-breeding-claim"}}, K::Claim, ""},
      {"the shop's own action", {{"nestShopAction", "twig-value"}}, K::None, ""},
      {"pick listed", {{"nestBreedingAction", "pick"}, {"nestBreedingFish", "fish_silver"}, {"nestBreedingSlot", "2"}},
       K::Pick, "fish_silver"},
      {"pick unlisted", {{"nestBreedingAction", "pick"}, {"nestBreedingFish", "fish_gold"}, {"nestBreedingSlot", "1"}},
       K::None, ""},
      {"pick bad slot", {{"nestBreedingAction", "pick"}, {"nestBreedingFish", "fish_silver"}, {"nestBreedingSlot", "3"}},
       K::None, ""},
      {"open slot 1", {{"nestBreedingAction", "open-picker"}, {"nestBreedingSlot", "1"}}, K::OpenPicker, ""},
      {"page text", {{"nestBreedingAction", "page"}, {"nestBreedingPage", "-1"}}, K::None, ""},
      {"nothing", {}, K::None, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FishBreedingPanelAction a = readFishBreedingPanelAction(breedingClick(c.data), s);
    EXPECT_EQ(a.kind, c.kind);
    EXPECT_EQ(a.id, c.id);
  }
}

TEST(FishBreedingPanel, PickerOrdersByShownStrengthThenRarityThenShiny) {
  // Sorting by the raw value would put c__shiny last, at 1.125. The values are exact in binary, so
  // the three-way tie at 1.375 is a true one: rarity lifts b, then shiny puts c__shiny ahead of a.
  const std::vector<FishBreedingCandidate> order = fishBreedingPickerOrder({
      breedingCandidate("a", "common", 1.375),
      breedingCandidate("b", "epic", 1.375),
      breedingCandidate("c__shiny", "common", 1.125, true),  // shown 1.375: ties, shiny first among commons
      breedingCandidate("d", "legendary", 1.5),
  });
  std::vector<std::string> ids;
  for (const auto& c : order) ids.push_back(c.fishId);
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "b", "c__shiny", "a"}));
}

TEST(FishBreedingPanel, SearchAndFiltersNarrowThePicker) {
  FishBreedingCandidate perch = breedingCandidate("perch", "common", 1.1, false, "Dark Perch");
  perch.type = "reef";
  perch.effectType = "seed_mult";
  const std::vector<FishBreedingCandidate> all = {breedingCandidate("silver", "common", 1.05, false, "Silver Fish"),
                                                  breedingCandidate("silver__shiny", "common", 1.05, true, "Silver Fish"),
                                                  breedingCandidate("gold", "epic", 1.5, false, "Gold Fish"), perch};
  auto ids = [&](const FishBreedingPanelState& ui) {
    std::vector<std::string> out;
    for (const auto& c : fishBreedingPickerList(all, ui)) out.push_back(c.fishId);
    return out;
  };
  FishBreedingPanelState ui;
  // Starts on a later page to show that a new search goes back to page 0; a shorter list may not
  // have a page 3.
  ui.pickerPage = 3;
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_SEARCH_ID, "sILv"));
  EXPECT_EQ(ui.pickerPage, 0);
  EXPECT_EQ(ids(ui), (std::vector<std::string>{"silver__shiny", "silver"}));
  // The search is still in force, so this shows that search and filter combine: of the two silver
  // entries only the normal one is left.
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[3], "normal"));
  EXPECT_EQ(ids(ui), std::vector<std::string>{"silver"});
  // Drops both the search and the variant filter; "sILv" would otherwise hide the perch looked for
  // next.
  ui = {};
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[1], "reef"));
  EXPECT_EQ(ids(ui), std::vector<std::string>{"perch"});
  // "all" lifts a filter. Without it reef and epic would apply together and match nothing, as gold
  // is coastal.
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[1], "all"));
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[0], "epic"));
  EXPECT_EQ(ids(ui), std::vector<std::string>{"gold"});
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[0], "all"));
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[2], "seed_mult"));
  EXPECT_EQ(ids(ui), std::vector<std::string>{"perch"});
  // Values the picker does not offer change nothing.
  const FishBreedingPanelState before = ui;
  // The empty string is refused as well: only "all" clears a filter here.
  for (const char* bad : {"<script>", "", "legendaryish"}) {
    EXPECT_FALSE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[0], bad));
    EXPECT_FALSE(applyFishBreedingPickerInput(ui, NEST_BREEDING_FILTER_IDS[3], bad));
  }
  EXPECT_FALSE(applyFishBreedingPickerInput(ui, "some-other-input", "x"));
  EXPECT_EQ(ui.rarity, before.rarity);
  EXPECT_EQ(ui.variant, before.variant);
  // A long search is cut, never inside a character.
  EXPECT_TRUE(applyFishBreedingPickerInput(ui, NEST_BREEDING_SEARCH_ID, std::string(39, 'a') + "\xC3\xA9zz"));
  EXPECT_EQ(ui.search, std::string(39, 'a'));
}

TEST(FishBreedingPanel, SelectionDropsGoneFishAndTakesTheLastParents) {
  FishBreedingShopSnapshot s = breedingPanelSnapshot();
  FishBreedingPanelState ui;
  ui.parentA = "gone_fish";
  ui.parentB = "fish_silver";
  reconcileFishBreedingSelection(ui, s);
  EXPECT_EQ(ui.parentA, "");
  EXPECT_EQ(ui.parentB, "fish_silver");
  // Empties the second slot too, so the last parents are offered to a selection with nothing
  // chosen.
  ui.parentB.clear();
  s.lastParentIds = {"fish_silver", "fish_silver"};  // two copies listed: a self cross
  reconcileFishBreedingSelection(ui, s);
  EXPECT_EQ(ui.parentA, "fish_silver");
  EXPECT_EQ(ui.parentB, "fish_silver");
}

TEST(FishBreedingFloats, ThreeLanesOldestGivesWayAndLifeEnds) {
  FishBreedingFloatLanes lanes;
  lanes.push("-5s", 0);
  lanes.push("-2s", 100);
  lanes.push("-1s -40%", 200);
  ASSERT_EQ(lanes.floats().size(), 3u);
  EXPECT_EQ(lanes.floats()[0].offsetPx, -10);
  EXPECT_EQ(lanes.floats()[1].offsetPx, 0);
  EXPECT_EQ(lanes.floats()[2].offsetPx, 10);
  // The new text takes lane 0 from "-5s", which is removed, and goes to the end of the list. The
  // list stays oldest first, so "-2s" is now in front.
  lanes.push("-1s", 300);  // every lane busy: the oldest's lane
  ASSERT_EQ(lanes.floats().size(), 3u);
  EXPECT_EQ(lanes.floats().back().lane, 0);
  EXPECT_EQ(lanes.floats().front().text, "-2s");
  // A float lives 1350 ms: the one pushed at 100 is still there at 1449 and goes at 1450. The
  // result tells whether anything was removed.
  EXPECT_FALSE(lanes.expire(1449));
  EXPECT_TRUE(lanes.expire(1450));  // the one of 100 ms
  lanes.push("-5s", 1460);          // lane 1 is the free one
  EXPECT_EQ(lanes.floats().back().lane, 1);
  // The newest, pushed at 1460, ends at 2810, so by 5000 all three are gone in one call.
  EXPECT_TRUE(lanes.expire(5000));
  EXPECT_TRUE(lanes.floats().empty());

  FishBreedingCatchResult r;
  r.flatSeconds = 2;
  EXPECT_EQ(fishBreedingCatchFloatText(r), "-2s");
  r.shinyReductionApplied = true;
  EXPECT_EQ(fishBreedingCatchFloatText(r), "-2s -40%");
}

}  // namespace
}  // namespace qwib
