/*
 * Drives ParrotManager against a host that records what it is asked to do. The manager is given
 * nothing but the host, through which it reaches the state, the ore, the clock, the random draws,
 * the current run and the screen, so a test sets the host's fields, calls the manager and then
 * reads both the changed state and the recorded calls. Tests declare the state, the host and the
 * manager in that order, as each is built on the one before.
 */
#include "game/parrot/parrot_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/data/artifact_catalogue.h"
#include "tests/parrot/parrot_fixture.h"

namespace qwib {
namespace {

using parrot_test::inventoryJson;
using parrot_test::itemJson;
using parrot_test::loadParrot;

// Stands in for the game. Its public fields are either answers that a test sets beforehand or
// records of the calls received, and they may be changed between two calls to the manager.
class RecordingParrotHost final : public ParrotHost {
 public:
  // The state stays owned by the test and may be null, which plays a game without a parrot record.
  // A fixed default seed makes the draws repeat.
  explicit RecordingParrotHost(ParrotState* state, uint64_t seed = 1) : state_(state), random_(seed) {}

  ParrotState* parrot() override { return state_; }
  double goldOre() const override { return ore; }
  void setGoldOre(double amount) override { ore = amount; }
  // The id is turned into a std::string because a plain std::set<std::string> cannot be searched
  // with a string_view.
  bool ownsSunflower(std::string_view id) const override { return nodes.count(std::string(id)) > 0; }
  Random& random() override { return random_; }
  double nowMs() const override { return parrot_test::kNowMs; }
  // Keeps the latest arguments and counts the calls, so a test can check both the loadout passed
  // on and that a refusal sent none.
  void refreshParrotBonuses(const std::vector<std::optional<std::string>>& names, const Json& infusion) override {
    bonusNames = names;
    bonusInfusion = infusion;
    ++bonusRefreshes;
  }
  // Records the effect before answering, so a refused potion shows up in the list as well.
  bool useExpeditionPotion(std::string_view effectId) override {
    potionEffects.emplace_back(effectId);
    return acceptsPotion;
  }
  std::optional<ParrotRunView> runParrot() const override { return run; }
  void requestSave() override { ++saves; }
  void updateParrotHUD() override { ++hudUpdates; }
  void refreshParrotMenu() override { ++menuRefreshes; }
  void showArtifactCatchPopup(const ArtifactDefinition& item, double amount) override {
    // Formatted as JavaScript prints numbers, so an amount of 3.0 reads "x3".
    popups.push_back(std::string(item.id) + " x" + js::numberToString(amount));
  }
  void showParrotNotice(std::string_view text) override { notices.emplace_back(text); }
  void showFloatText(std::string_view text, double x, double y, std::string_view color) override {
    floats.push_back(std::string(text) + " @" + js::numberToString(x) + "," + js::numberToString(y) + " " +
                     std::string(color));
  }
  bool confirm(std::string_view question) override {
    // Stored whatever the answer will be, which lets a test tell a declined question from one that
    // was not asked.
    questions.emplace_back(question);
    return agrees;
  }

  double ore = 0;
  std::set<std::string> nodes;
  bool acceptsPotion = true;
  bool agrees = true;
  std::optional<ParrotRunView> run;
  std::vector<std::optional<std::string>> bonusNames;
  Json bonusInfusion;
  int bonusRefreshes = 0, saves = 0, hudUpdates = 0, menuRefreshes = 0;
  std::vector<std::string> potionEffects, popups, notices, floats, questions;

 private:
  ParrotState* state_;
  Random random_;
};

// Builds a run with a living parrot and, unless told otherwise, no cooldown. The final 300 and 500
// are the basis for the text position that PotionUse expects.
ParrotRunView runAt(double health, double maxHealth = 100, double cooldown = 0) {
  return ParrotRunView{true, health, maxHealth, cooldown, 300, 500};
}

// A seed whose first draw saves a potion under the golden reserve (or spends it).
uint64_t seedWhereFirstDraw(bool saves) {
  // Searches for a seed instead of naming one, so the tests do not depend on particular values of
  // the generator. The host is built with the same seed, so the first draw made through it repeats
  // the one probed here. A draw below 0.5 saves the potion.
  for (uint64_t seed = 1;; ++seed) {
    Random probe(seed);
    if ((probe.next() < 0.5) == saves) return seed;
  }
}

// One plain add triggers one popup, one save and one refresh of each kind. The second add switches
// all of these off, so the counters must still stand at 1 after it although the item itself was
// stored.
TEST(ParrotManager, AddingRefreshesWhatIsNotDeferred) {
  ParrotState parrot = loadParrot(inventoryJson(""));
  RecordingParrotHost host(&parrot);
  ParrotManager manager(host);
  ASSERT_TRUE(manager.addArtifactToParrotInventory(*findArtifactById("full_potion"), {.amount = 3.0}));
  EXPECT_EQ(host.popups, std::vector<std::string>{"full_potion x3"});
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.bonusRefreshes, 1);
  EXPECT_EQ(parrot.artifactInventoryLayout.size(), 1u);

  ParrotAddOptions quiet;
  // Each part of the follow-up work has its own switch, so a caller adding many items can do that
  // work once at the end.
  quiet.deferSave = quiet.deferBonusRefresh = quiet.deferHUDUpdate = quiet.deferMenuRefresh = true;
  quiet.showPopup = false;
  ASSERT_TRUE(manager.addArtifactToParrotInventory(*findArtifactById("rare_spirit_trash"), quiet));
  EXPECT_EQ(host.popups.size(), 1u);
  EXPECT_EQ(host.saves, 1);
  EXPECT_EQ(host.bonusRefreshes, 1);
  EXPECT_EQ(host.hudUpdates, 1);
  EXPECT_EQ(host.menuRefreshes, 1);
  EXPECT_EQ(manager.getRareSpiritTrashCount(), 1);
  EXPECT_EQ(parrot.materialInventoryLayout.size(), 1u) << "the aura rule lays its record out itself";
}

// A null state has to be survived by each call: counts are 0, actions are refused, and the
// capacity reads as full with room for 0.
TEST(ParrotManager, WithoutARecordEverythingIsEmptyAndRefused) {
  RecordingParrotHost host(nullptr);
  ParrotManager manager(host);
  EXPECT_FALSE(manager.addArtifactToParrotInventory(*findArtifactById("egg")));
  EXPECT_FALSE(manager.addAuraById("spirit_trash", 5));
  EXPECT_EQ(manager.getSpiritTrashCount(), 0);
  EXPECT_TRUE(manager.getParrotInventoryCapacity().isFull);
  EXPECT_EQ(manager.getParrotInventoryCapacity().max, 0);
  EXPECT_FALSE(manager.useParrotPotion());
  EXPECT_EQ(manager.toggleParrotItemEquip("x"), ParrotEquipResult::NotFound);
  // A refused add must neither announce an item nor ask for a save.
  EXPECT_EQ(host.popups.size() + host.saves, 0u);
}

TEST(ParrotManager, ARefusedClickShowsItsMessageAndAnEquipRefreshesTheLoadout) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("c1", "Crow Feather") + "," + itemJson("c2", "Crow Feather") + "," +
                               itemJson("c3", "Crow Feather") + "," + itemJson("k", "Strange Key")));
  RecordingParrotHost host(&parrot);
  ParrotManager manager(host);
  EXPECT_EQ(manager.toggleParrotItemEquip("c1"), ParrotEquipResult::Equipped);
  EXPECT_EQ(manager.toggleParrotItemEquip("c2"), ParrotEquipResult::Equipped);
  EXPECT_EQ(host.bonusRefreshes, 2);
  // Four entries: the three artifact slots followed by the relic, with the empty ones kept as
  // nullopt.
  const std::vector<std::optional<std::string>> loadout = {"Crow Feather", "Crow Feather", std::nullopt, std::nullopt};
  EXPECT_EQ(host.bonusNames, loadout);
  EXPECT_EQ(manager.toggleParrotItemEquip("c3"), ParrotEquipResult::MaxCopies);
  EXPECT_EQ(manager.toggleParrotItemEquip("k"), ParrotEquipResult::NoEffect);
  // Two refusals give two messages, in click order, and the successful equips before them give
  // none.
  EXPECT_EQ(host.notices, (std::vector<std::string>{"MAX 2 COPIES EQUIPPED", "ITEM HAS NO EFFECT"}));
  EXPECT_EQ(host.bonusRefreshes, 2) << "a refusal changes no loadout";
  EXPECT_TRUE(manager.toggleParrotItemLock("c3"));
  // Two equips and one lock change make three; the refused clicks redraw nothing.
  EXPECT_EQ(host.menuRefreshes, 3);
}

// The potion's effect is offered to the run first, and a refusal there costs nothing. After that
// the golden reserve may spare the potion, which still counts as used. Otherwise one is spent, and
// the last one takes its slot and its layout cell with it.
TEST(ParrotManager, PotionUse) {
  struct Case {
    const char* label;
    bool goldenReserve;
    bool saves;  // the golden reserve's draw
    bool accepted;
    double count;
    bool used;
    double countAfter;  // 0: the record is gone and the slot empty
    size_t floats;
  };
  const Case cases[] = {
      {"one of two", false, false, true, 2, true, 1, 0},
      {"the last one", false, false, true, 1, true, 0, 0},
      {"refused by the run", false, false, false, 2, false, 2, 0},
      {"saved by the golden reserve", true, true, true, 1, true, 1, 1},
      {"spent despite the golden reserve", true, false, true, 1, true, 0, 0},
  };
  for (const Case& c : cases) {
    ParrotState parrot =
        loadParrot(inventoryJson(itemJson("p", "Minor Healing Potion", R"(, "count": )" + js::numberToString(c.count)),
                                 R"(, "potionSlot": "p")"));
    // The seed decides how the reserve's draw falls, so both outcomes can be tested without
    // leaving anything to chance.
    RecordingParrotHost host(&parrot, seedWhereFirstDraw(c.saves));
    if (c.goldenReserve) host.nodes.insert(PARROT_GOLDEN_RESERVE_NODE);
    host.acceptsPotion = c.accepted;
    host.run = runAt(40);
    ParrotManager manager(host);
    EXPECT_EQ(manager.useParrotPotion(), c.used) << c.label;
    // Expected in the refused case too, because the manager has to ask the run before it knows the
    // answer.
    EXPECT_EQ(host.potionEffects, std::vector<std::string>{"heal_20_pct"}) << c.label;
    EXPECT_EQ(countParrotItemsNamed(&parrot, "Minor Healing Potion"), c.countAfter) << c.label;
    EXPECT_EQ(parrot.potionSlot.isNull(), c.countAfter == 0) << c.label;
    EXPECT_EQ(parrot.artifactInventoryLayout.size(), c.countAfter == 0 ? 0u : 1u) << c.label;
    // An ASSERT, since the next lines read the first text and must not run if there is none.
    ASSERT_EQ(host.floats.size(), c.floats) << c.label;
    if (c.floats) {
      // The text appears 70 above the run's position: 500 - 70 = 430.
      EXPECT_EQ(host.floats[0], "POTION SAVED @300,430 #ffd95a");
    }
  }
}

// Each refusing row breaks one condition and keeps the others, so it shows that this condition
// alone is enough to stop the potion. The threshold is inclusive: 30 of 100 health triggers at 30
// percent, 31 does not.
TEST(ParrotManager, AutomaticPotions) {
  struct Case {
    const char* label;
    bool unlocked;
    bool enabled;
    std::optional<ParrotRunView> run;
    const char* slot;  // "" for none
    bool used;
    const char* slotAfter;
  };
  ParrotRunView dead = runAt(0);
  dead.alive = false;
  const Case cases[] = {
      {"at the threshold", true, true, runAt(30), "heal", true, "heal"},
      {"above it", true, true, runAt(31), "heal", false, "heal"},
      {"during the cooldown", true, true, runAt(10, 100, 1.5), "heal", false, "heal"},
      {"a dead parrot", true, true, dead, "heal", false, "heal"},
      {"outside a run", true, true, std::nullopt, "heal", false, "heal"},
      {"switched off", true, false, runAt(10), "heal", false, "heal"},
      {"not unlocked", false, true, runAt(10), "heal", false, "heal"},
      {"nothing slotted: the first healing potion", true, true, runAt(10), "", true, "heal"},
  };
  for (const Case& c : cases) {
    ParrotState parrot = loadParrot(inventoryJson(
        itemJson("heal", "Healing Potion", R"(, "count": 5)"),
        std::string(R"(, "autoPotionHealthThreshold": 30)") + (*c.slot ? R"(, "potionSlot": "heal")" : "")));
    parrot.autoPotionEnabled = c.enabled;
    // Cleared by hand so that the case starts with an empty slot whatever the load put there.
    if (!*c.slot) parrot.potionSlot = nullptr;
    RecordingParrotHost host(&parrot);
    if (c.unlocked) host.nodes.insert(PARROT_AUTO_POTION_NODE);
    host.run = c.run;
    ParrotManager manager(host);
    EXPECT_EQ(manager.tryAutoUseParrotPotion(), c.used) << c.label;
    EXPECT_EQ(countParrotItemsNamed(&parrot, "Healing Potion"), c.used ? 4 : 5) << c.label;
    // A potion found by the automatic search is also bound, so the slot that was empty points to
    // it afterwards.
    EXPECT_EQ(parrot.potionSlot, *c.slot || c.used ? IdRef(c.slotAfter) : IdRef()) << c.label;
  }
}

TEST(ParrotManager, TheAutomaticCheckRunsEveryTenthOfASecondOfARun) {
  ParrotState parrot =
      loadParrot(inventoryJson(itemJson("heal", "Healing Potion", R"(, "count": 9)"), R"(, "potionSlot": "heal")"));
  parrot.autoPotionEnabled = true;
  RecordingParrotHost host(&parrot);
  host.nodes.insert(PARROT_AUTO_POTION_NODE);
  // The host does not heal, so health stays at 10 and each check uses a potion. That makes the
  // number of recorded effects equal to the number of checks, and nine potions are more than the
  // test needs.
  host.run = runAt(10);
  ParrotManager manager(host);
  for (int i = 0; i < 5; ++i) manager.advanceAutoPotion(0.05);  // 0.25 s: two checks
  EXPECT_EQ(host.potionEffects.size(), 2u);
  // Time is not made up for: 3 seconds hold thirty tenths, yet one potion goes, so a stalled frame
  // cannot drain the stack.
  manager.advanceAutoPotion(3);  // a long step checks once
  EXPECT_EQ(host.potionEffects.size(), 3u);
  host.run.reset();
  manager.advanceAutoPotion(1);
  EXPECT_EQ(host.potionEffects.size(), 3u);
}

TEST(ParrotManager, AutoPotionSettings) {
  ParrotState parrot = loadParrot("{}");
  RecordingParrotHost host(&parrot);
  ParrotManager manager(host);
  EXPECT_FALSE(manager.isParrotAutoPotionUnlocked());
  // The setting can be switched on while the feature is still locked; the two are stored and asked
  // for separately.
  manager.setParrotAutoPotionEnabled(true);
  EXPECT_TRUE(manager.isParrotAutoPotionEnabled());
  // Values go to the nearest multiple of 5 and are kept between 30 and 95: 33 becomes 35, 99 would
  // be 100 and is held at 95, and 0 is raised to 30. NaN falls back to 30.
  const std::pair<double, double> thresholds[] = {{33, 35}, {0, 30}, {99, 95}, {std::nan(""), 30}};
  for (const auto& [set, stored] : thresholds) {
    manager.setParrotAutoPotionHealthThreshold(set);
    EXPECT_EQ(manager.getParrotAutoPotionHealthThreshold(), stored) << set;
  }
}

// Of 200 points, 150 go into damage and 50 stay. A reset returns the 150 and takes its cost of 2
// out of them, which leaves 50 + 150 - 2 = 198.
TEST(ParrotManager, SkillPointsAreSpentAndResetAfterTheQuestion) {
  ParrotState parrot = loadParrot(R"({"skillPoints": 200})");
  RecordingParrotHost host(&parrot);
  ParrotManager manager(host);
  EXPECT_FALSE(manager.resetParrotSkillPoints()) << "nothing invested: no question";
  EXPECT_TRUE(host.questions.empty());
  ASSERT_TRUE(manager.investParrotSkillPoints(ParrotSkill::Damage, 150));
  EXPECT_EQ(host.bonusRefreshes, 1);
  EXPECT_EQ(manager.getSpendableSkillPoints(), 50);

  // Declining must leave the invested points as they are, so the question has to come before any
  // change.
  host.agrees = false;
  EXPECT_FALSE(manager.resetParrotSkillPoints());
  EXPECT_EQ(parrot.skills.damage, 150);
  host.agrees = true;
  EXPECT_TRUE(manager.resetParrotSkillPoints());
  EXPECT_EQ(parrot.skills.damage, 0);
  EXPECT_EQ(manager.getSpendableSkillPoints(), 198);
  EXPECT_EQ(
      host.questions.back(),
      "Are you sure you want to reset your skill points for 2 SP? The cost is deducted from the refunded points.");
}

// The host's ore and the ore record add up to 5 + 3 = 8. Spending 6 leaves 2, all of it in the
// host's number, and the total reads 2 as well, so the folded record is not counted twice.
TEST(ParrotManager, GoldOreAndKeysThroughTheHost) {
  ParrotState parrot = loadParrot(inventoryJson(itemJson("g", "Gold Ore", R"(, "count": 3)") + "," +
                                                itemJson("k", "Strange Key", R"(, "count": 2)")));
  RecordingParrotHost host(&parrot);
  host.ore = 5;
  ParrotManager manager(host);
  EXPECT_EQ(manager.getGoldOreMaterialCount(), 8);
  EXPECT_TRUE(manager.consumeGoldOreMaterial(6));
  EXPECT_EQ(host.ore, 2);
  EXPECT_EQ(manager.getGoldOreMaterialCount(), 2);
  EXPECT_EQ(manager.getStrangeKeyCount(), 2);
  EXPECT_FALSE(manager.consumeStrangeKeyUpgradeCurrency(3));
  EXPECT_EQ(manager.getStrangeKeyCount(), 2) << "a short spend takes nothing";
  EXPECT_TRUE(manager.consumeStrangeKeyUpgradeCurrency(2));
  EXPECT_EQ(manager.getStrangeKeyCount(), 0);
  EXPECT_EQ(manager.getAuraArtifactName("legendary_spirit_trash"), "Legendary Spirit Aura");
  // An id that is no aura tier gives an empty name, even though gold ore is a known material.
  EXPECT_EQ(manager.getAuraArtifactName("gold_ore"), "");
}

}  // namespace
}  // namespace qwib
