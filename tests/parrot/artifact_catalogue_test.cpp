/*
 * Checks the artifact table at three levels: the rule check for a raw row, the finished catalogue
 * records, and the names, colors and texts shown for them. Row faults are provoked on a small
 * two-row table, so those cases do not depend on the real data. The other tests read the real
 * catalogue through its lookups, so adding, renaming or reordering items there can require new
 * expectations here.
 */
#include "game/data/artifact_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/data/artifact_rows.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_texts.h"

namespace qwib {
namespace {

// The fields are filled by position, so the order must match ArtifactRow. The lone 0.1 is the
// damage stat, which the consumable cases below have to clear, and the icon equals the row's own
// id.
ArtifactRow goodRow(int line) {
  return {"thing", "Thing", "rare", "damage", "artifact", "single", "thing", 0.1, 0, 0, 0, 0, "", "", "", 0, line};
}

// Each case changes a valid row just enough to reach one fault. Some edits break two rules at
// once: after the id edits the icon "thing" no longer names a row, yet the id fault is expected,
// so the id must be judged before the icon.
TEST(ArtifactCatalogue, TheRowCheckNamesEachFault) {
  struct Case {
    const char* label;
    // A plain function pointer is enough because the lambdas capture nothing. They change the row
    // they are given.
    void (*edit)(ArtifactRow&);
    ArtifactRowFault fault;
  };
  const Case cases[] = {
      {"a good row", [](ArtifactRow&) {}, ArtifactRowFault::None},
      {"upper-case id", [](ArtifactRow& r) { r.id = "Thing"; }, ArtifactRowFault::BadId},
      {"empty id", [](ArtifactRow& r) { r.id = ""; }, ArtifactRowFault::BadId},
      {"id of the other row", [](ArtifactRow& r) { r.id = "other"; }, ArtifactRowFault::DuplicateId},
      {"name of the other row", [](ArtifactRow& r) { r.name = "Other"; }, ArtifactRowFault::DuplicateName},
      {"no name", [](ArtifactRow& r) { r.name = ""; }, ArtifactRowFault::NoName},
      {"rarity", [](ArtifactRow& r) { r.rarity = "ultra"; }, ArtifactRowFault::UnknownRarity},
      {"type", [](ArtifactRow& r) { r.type = "magic"; }, ArtifactRowFault::UnknownType},
      {"category", [](ArtifactRow& r) { r.category = "mat"; }, ArtifactRowFault::UnknownCategory},
      {"stacking", [](ArtifactRow& r) { r.stacking = "yes"; }, ArtifactRowFault::UnknownStacking},
      {"icon of no item", [](ArtifactRow& r) { r.icon = "nothing"; }, ArtifactRowFault::UnknownIcon},
      {"icon of the other row", [](ArtifactRow& r) { r.icon = "other"; }, ArtifactRowFault::None},
      {"negative stat", [](ArtifactRow& r) { r.maxHealth = -0.1; }, ArtifactRowFault::BadStat},
      {"huge stat", [](ArtifactRow& r) { r.attackSpeed = 12; }, ArtifactRowFault::BadStat},
      {"NaN stat", [](ArtifactRow& r) { r.moveSpeed = __builtin_nan(""); }, ArtifactRowFault::BadStat},
      {"effect", [](ArtifactRow& r) { r.effect = "sp_gain_11"; }, ArtifactRowFault::UnknownEffect},
      {"drop", [](ArtifactRow& r) { r.drop = "boss"; }, ArtifactRowFault::UnknownDrop},
      {"tier without budget", [](ArtifactRow& r) { r.tier = "mid"; }, ArtifactRowFault::BadTier},
      {"budget without tier", [](ArtifactRow& r) { r.budget = 18; }, ArtifactRowFault::BadTier},
      {"unknown tier",
       [](ArtifactRow& r) {
         // The budget is set as well, so the fault comes from the unknown tier name and not from a
         // missing partner.
         r.tier = "late";
         r.budget = 3;
       },
       ArtifactRowFault::BadTier},
      {"tier and budget",
       [](ArtifactRow& r) {
         // Tier and budget are valid only together, as the two cases with just one of them show.
         r.tier = "end";
         r.budget = 27;
       },
       ArtifactRowFault::None},
      {"single material", [](ArtifactRow& r) { r.category = "material"; }, ArtifactRowFault::UnstackedMaterial},
      {"consumable with stats",
       [](ArtifactRow& r) {
         // The effect is valid here, but the 0.1 damage from goodRow stays, and a consumable may
         // not carry stats.
         r.type = "consumable";
         r.stacking = "stack";
         r.effect = "heal_20_pct";
       },
       ArtifactRowFault::MalformedConsumable},
      {"consumable without effect",
       [](ArtifactRow& r) {
         // Clearing the damage leaves the missing effect as the only thing wrong.
         r.type = "consumable";
         r.stacking = "stack";
         r.damage = 0;
       },
       ArtifactRowFault::MalformedConsumable},
      {"consumable",
       [](ArtifactRow& r) {
         // A valid consumable needs all of these: it stacks, has no stats and names a known
         // effect.
         r.type = "consumable";
         r.stacking = "stack";
         r.damage = 0;
         r.effect = "heal_20_pct";
       },
       ArtifactRowFault::None},
  };
  for (const Case& c : cases) {
    // The table is rebuilt for each case, so one edit cannot leak into the next. The second row
    // needs its own id and name before the check, or every case would report a duplicate.
    ArtifactRow table[] = {goodRow(10), goodRow(11)};
    table[1].id = "other";
    table[1].name = "Other";
    c.edit(table[0]);
    // The row is passed along with the whole table because duplicates and icons can only be judged
    // against the other rows.
    EXPECT_EQ(artifactRowFault(table[0], table), c.fault) << c.label;
  }
}

TEST(ArtifactCatalogue, IconsAreTheIdsButForTheSharedPictures) {
  const std::pair<const char*, const char*> shared[] = {
      {"veil_heart", "spirit_feather"},          {"watcher_oath", "shadow_shield"},
      {"archivist_book", "mythic_book"},         {"mythic_spirit_trash", "spirit_trash"},
      {"uncommon_spirit_trash", "spirit_trash"}, {"rare_spirit_trash", "spirit_trash"},
      {"epic_spirit_trash", "spirit_trash"},     {"legendary_spirit_trash", "spirit_trash"},
      {"divine_symbol", "holy_symbol"},          {"minor_heal_pot", "full_potion"},
      {"full_recovery_pot", "full_potion"},
  };
  // An item's icon is its own id unless the list above names another picture. No icon in that list
  // is also an id in it, so the inner loop cannot replace a name twice.
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE) {
    std::string expected = record.id;
    for (const auto& [id, icon] : shared)
      if (expected == id) expected = icon;
    EXPECT_EQ(record.icon, expected) << record.id;
  }
}

TEST(ArtifactCatalogue, RecordsAsTheTableWritesThem) {
  // Stops the test if the size differs, since index 46 below is read directly. The first and last
  // ids then pin the order of the table.
  ASSERT_EQ(std::size(ARTIFACT_CATALOGUE), 47u);
  EXPECT_STREQ(ARTIFACT_CATALOGUE[0].id, "mythic_spirit_trash");
  EXPECT_STREQ(ARTIFACT_CATALOGUE[46].id, "full_recovery_pot");
  const ArtifactDefinition& veil = *findArtifactByName("Heart of the Veil");
  EXPECT_EQ(veil.stats.damage, 0.75);
  EXPECT_EQ(veil.stats.attackSpeed, 0.15);
  EXPECT_STREQ(veil.effectId, "storm_chain");
  EXPECT_STREQ(veil.dropSource, "mythic-sacrifice");
  const ArtifactDefinition& hunter = *findArtifactById("relentless_hunter");
  EXPECT_STREQ(hunter.balanceTier, "end");
  EXPECT_EQ(hunter.powerBudget, 28);
  EXPECT_EQ(findArtifactById("gold_ore")->inventoryCategory(), "material");
  // A potion stacks, yet it is filed under "artifact" and not "material", so the category cannot
  // be derived from stacking.
  EXPECT_EQ(findArtifactById("full_potion")->inventoryCategory(), "artifact");
  EXPECT_TRUE(isStackingArtifact(*findArtifactById("full_potion")));
  EXPECT_EQ(findArtifactByName("Veil Fang"), nullptr) << "old names are mapped on load, not looked up";
  EXPECT_EQ(canonicalArtifactName("Veil Fang"), "Heart of the Veil");
  // Surrounding spaces and letter case are ignored when an old name is mapped.
  EXPECT_EQ(canonicalArtifactName(" Spirit TRASH "), "Spirit Aura");

  // Worth a slot: an effect or a stat.
  EXPECT_TRUE(artifactHasEquipEffect(*findArtifactById("legendary_book")));
  // A healing potion passes because any effect id is enough, even without a stat. The key below
  // has neither.
  EXPECT_TRUE(artifactHasEquipEffect(*findArtifactById("minor_heal_pot")));
  EXPECT_FALSE(artifactHasEquipEffect(*findArtifactById("strange_key")));
  EXPECT_TRUE(isUnsellableSpiritAuraArtifact(*findArtifactById("mythic_spirit_trash")));
  EXPECT_FALSE(isUnsellableSpiritAuraArtifact(*findArtifactById("gold_ore")));
}

TEST(ArtifactCatalogue, AuraTiersRaritiesAndPotions) {
  // The chain climbs one rarity at a time from the common aura to the mythic one. Both ends, and
  // items that are not auras, give an empty string instead of an error.
  EXPECT_EQ(nextAuraArtifactId("spirit_trash"), "uncommon_spirit_trash");
  EXPECT_EQ(nextAuraArtifactId("legendary_spirit_trash"), "mythic_spirit_trash");
  EXPECT_EQ(nextAuraArtifactId("mythic_spirit_trash"), "");
  EXPECT_EQ(previousAuraArtifactId("spirit_trash"), "");
  EXPECT_EQ(previousAuraArtifactId("rare_spirit_trash"), "uncommon_spirit_trash");
  EXPECT_EQ(previousAuraArtifactId("gold_ore"), "");
  // Unknown rarities rank 0, below common, so they sort last instead of failing.
  const std::pair<const char*, int> ranks[] = {{"mythic", 6},   {"legendary", 5}, {"epic", 4}, {"rare", 3},
                                               {"uncommon", 2}, {"common", 1},    {"shiny", 0}};
  for (const auto& [rarity, rank] : ranks) EXPECT_EQ(artifactRarityRank(rarity), rank) << rarity;
  EXPECT_EQ(itemRarityColor("mythic"), "#ff597d");
  // An unknown rarity falls back to a plain grey.
  EXPECT_EQ(itemRarityColor("shiny"), "#b0b0b0");
  for (const char* effect : {"heal_20_pct", "heal_60_pct", "instant_heal_full"})
    EXPECT_TRUE(isHealingParrotPotionEffect(effect)) << effect;
  EXPECT_FALSE(isHealingParrotPotionEffect("sp_gain_10"));
}

// Every item, the relic table and the messages read in English (the i18n check holds
// every pack to the English keys).
TEST(ArtifactCatalogue, EveryItemHasItsTexts) {
  for (const ArtifactDefinition& record : ARTIFACT_CATALOGUE) {
    // A lookup without a translation hands back its key, so a result equal to the key means the
    // text is missing.
    EXPECT_NE(translateText(artifactNameKey(record.id)), artifactNameKey(record.id)) << record.id;
    // The English name must match the catalogue name exactly, because names are also used to look
    // items up.
    EXPECT_EQ(parrotItemDisplayName(record), record.name) << record.id;
    EXPECT_NE(parrotItemDescription(record), artifactDescriptionKey(record.id)) << record.id;
  }
  EXPECT_EQ(parrotItemDescription(*findArtifactById("veil_heart")),
            "Multiplicative damage and attack speed bonuses. Every 6th hit chains 90% damage to 2 enemies. Scales "
            "with Infusion.");
  EXPECT_EQ(parrotText(RELIC_SLOT_LABEL_KEY), "RELIC SLOT");
  EXPECT_EQ(parrotText(RELIC_UNEQUIP_KEY), "UNEQUIP");
  // A known starter id overrides the name passed in. An unknown id keeps that name as its
  // fallback.
  EXPECT_EQ(starterEquipmentDisplayName("basic_beak", "Old Beak"), "Feather Punch");
  EXPECT_EQ(starterEquipmentDisplayName("unknown_beak", "Old Beak"), "Old Beak");
  EXPECT_EQ(parrotEquipRefusalText(ParrotEquipResult::MaxCopies), "MAX 2 COPIES EQUIPPED");
  EXPECT_EQ(parrotEquipRefusalText(ParrotEquipResult::SlotsFull), "SLOTS FULL");
  EXPECT_EQ(parrotEquipRefusalText(ParrotEquipResult::NoEffect), "ITEM HAS NO EFFECT");
  // Success has no refusal text, so callers can test for an empty string.
  EXPECT_EQ(parrotEquipRefusalText(ParrotEquipResult::Equipped), "");
}

}  // namespace
}  // namespace qwib
