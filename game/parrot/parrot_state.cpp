/*
 * Maps the parrot's saved record to and from JSON through field tables, and repairs a loaded state
 * until its items, slots, layouts and equipment agree. Reading only fills the structs and marks
 * items it can't interpret; ensureParrotState does the repair afterwards. Items are referred to by
 * instance id, so a step that merges or drops records must also redirect or clear the matching
 * IdRefs. The order matters: plain names become records, set-aside records return, names become
 * canonical, stacks merge, and only then are layouts and slots checked against the finished
 * inventory. Records that don't fit are written to recovery snapshots on the same state.
 */
#include "game/parrot/parrot_state.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

#include "game/base/js_text.h"
#include "game/base/numbers.h"
#include "game/base/random.h"
#include "game/base/recovery_snapshots.h"
#include "game/data/artifact_catalogue.h"
#include "game/economy/resources_state.h"

namespace qwib {
namespace {

// legacyName, unreadable and unknownName have no entry here: they are marks set while loading and
// are not written out with the item.
constexpr FieldSpec<ParrotItem> kItemFields[] = {
    field<&ParrotItem::instanceId>("instanceId"),
    field<&ParrotItem::name>("name"),
    field<&ParrotItem::count>("count"),
    field<&ParrotItem::locked>("locked"),
    field<&ParrotItem::infusionLevel>("infusionLevel"),
};

constexpr FieldSpec<ParrotSkills> kSkillFields[] = {
    field<&ParrotSkills::hp>("hp"),
    field<&ParrotSkills::lifeRegen>("lifeRegen"),
    field<&ParrotSkills::damage>("damage"),
};

constexpr FieldSpec<AuraConversion> kAuraFields[] = {
    field<&AuraConversion::spirit_trash>("spirit_trash"),
    field<&AuraConversion::uncommon_spirit_trash>("uncommon_spirit_trash"),
    field<&AuraConversion::rare_spirit_trash>("rare_spirit_trash"),
    field<&AuraConversion::epic_spirit_trash>("epic_spirit_trash"),
    field<&AuraConversion::legendary_spirit_trash>("legendary_spirit_trash"),
};

constexpr FieldSpec<EquipmentUpgrade> kUpgradeFields[] = {
    field<&EquipmentUpgrade::rarity>("rarity"),
    field<&EquipmentUpgrade::level>("level"),
};

constexpr FieldSpec<EquipmentUpgrades> kUpgradesFields[] = {
    field<&EquipmentUpgrades::beak>("beak"),
    field<&EquipmentUpgrades::armor>("armor"),
    field<&EquipmentUpgrades::aura>("aura"),
};

constexpr FieldSpec<ParrotState> kParrotFields[] = {
    field<&ParrotState::unlocked>("unlocked"),
    field<&ParrotState::level>("level"),
    field<&ParrotState::xp>("xp"),
    amountField<&ParrotState::skillPoints>("skillPoints"),
    field<&ParrotState::reqwibCount>("reqwibCount"),
    field<&ParrotState::skills>("skills"),
    field<&ParrotState::equippedArtifacts>("equippedArtifacts"),
    field<&ParrotState::potionSlot>("potionSlot"),
    field<&ParrotState::autoPotionEnabled>("autoPotionEnabled"),
    field<&ParrotState::autoPotionHealthThreshold>("autoPotionHealthThreshold"),
    field<&ParrotState::artifactInventory>("artifactInventory"),
    field<&ParrotState::artifactInventoryLayout>("artifactInventoryLayout"),
    field<&ParrotState::materialInventoryLayout>("materialInventoryLayout"),
    field<&ParrotState::maxInventorySize>("maxInventorySize"),
    field<&ParrotState::autoDiscardArtifactRarities>("autoDiscardArtifactRarities"),
    field<&ParrotState::autoDiscardDuplicateArtifacts>("autoDiscardDuplicateArtifacts"),
    field<&ParrotState::autoAuraConversion>("autoAuraConversion"),
    field<&ParrotState::equipmentUpgrades>("equipmentUpgrades"),
    field<&ParrotState::discoveredArtifacts>("discoveredArtifacts"),
    field<&ParrotState::relicSlot>("relicSlot"),
    field<&ParrotState::equipmentInventory>("equipmentInventory"),
    field<&ParrotState::equippedBeak>("equippedBeak"),
    field<&ParrotState::equippedBeakInstanceId>("equippedBeakInstanceId"),
    field<&ParrotState::equippedArmor>("equippedArmor"),
    field<&ParrotState::equippedArmorInstanceId>("equippedArmorInstanceId"),
    field<&ParrotState::legacyRecoverySnapshots>("legacyRecoverySnapshots"),
    field<&ParrotState::rangeControlMultiplier>("rangeControlMultiplier"),
    field<&ParrotState::unsupportedArtifacts>("unsupportedArtifacts"),
};

// Shared by the auto-discard filter and the equipment upgrade check, so a change here alters what
// both accept.
constexpr std::string_view kDiscardRarities[] = {"common", "uncommon", "rare", "epic", "legendary"};
constexpr const char* kBase36 = "0123456789abcdefghijklmnopqrstuvwxyz";

// A name the catalogue doesn't know counts as not material, so such an item falls into the
// artifact category.
bool isMaterial(const ParrotItem& item) {
  const ArtifactDefinition* record = findArtifactByName(item.name);
  return record && record->material;
}

std::string randomBase36(Random& random, int length) {
  std::string out;
  for (int i = 0; i < length; ++i) out += kBase36[random.below(36)];
  return out;
}

// Digits come out lowest first and are put at the front: 71 gives 'z' (35), then '1', so "1z".
// Zero, negative and non-finite values give "0", because the loop body runs at least once.
std::string base36(double value) {
  uint64_t n = value > 0 && std::isfinite(value) ? static_cast<uint64_t>(std::floor(value)) : 0;
  std::string out;
  do {
    out.insert(out.begin(), kBase36[n % 36]);
    n /= 36;
  } while (n > 0);
  return out;
}

// Counts never grow past the largest finite number (a JSON text cannot hold more).
double addCounts(double a, double b) { return std::min(std::numeric_limits<double>::max(), a + b); }

// Returns the first match, so when two records share an id, references mean the earlier one. The
// pointer goes stale as soon as the inventory vector grows or is replaced.
ParrotItem* findItem(ParrotState& parrot, std::string_view id) {
  for (ParrotItem& item : parrot.artifactInventory)
    if (item.instanceId == id) return &item;
  return nullptr;
}

// Every reference the parrot holds to an item: slots, relic, potion, layout cells.
template <class Visit>
void forEachReference(ParrotState& parrot, Visit&& visit) {
  for (IdRef& ref : parrot.equippedArtifacts) visit(ref);
  visit(parrot.potionSlot);
  if (parrot.relicSlot) visit(*parrot.relicSlot);
  for (IdRef& ref : parrot.artifactInventoryLayout) visit(ref);
  for (IdRef& ref : parrot.materialInventoryLayout) visit(ref);
}

// Cells are emptied, not erased, so the other entries of a layout or slot list keep their
// positions.
void clearReferencesTo(ParrotState& parrot, const std::set<std::string>& ids) {
  if (ids.empty()) return;
  forEachReference(parrot, [&](IdRef& ref) {
    if (ref.id && ids.count(*ref.id)) ref = nullptr;
  });
}

// --- equipment: the legacy list always holds exactly the two starter records ---

Json starterRecord(const char* equipmentId, const char* instanceId, const char* name, const char* slot,
                   double multiplier) {
  Json record = Json::object();
  record["instanceId"] = instanceId;
  record["equipmentId"] = equipmentId;
  record["name"] = name;
  record["rarity"] = "common";
  record["slot"] = slot;
  record["multiplier"] = multiplier;
  record["locked"] = true;
  return record;
}

// The result has the form "equip_basic_beak_1z_" plus six random characters when nowMs is 71.
std::string newEquipmentId(std::string_view equipmentId, double nowMs, Random& random) {
  std::string id = "equip_";
  for (char c : equipmentId) {
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // isalnum depends on the locale and may accept bytes above 0x7F, so the extra range test keeps
    // ids plain ASCII. The casts to unsigned char are needed because a negative char is not a
    // valid argument for these functions.
    id += (std::isalnum(static_cast<unsigned char>(lower)) && static_cast<unsigned char>(lower) < 0x80) || lower == '_'
              ? lower
              : '_';
  }
  return id + "_" + base36(nowMs) + "_" + randomBase36(random, 6);
}

// A record that isn't an object, a missing key and a value that isn't text all give an empty
// string, so callers need only one test.
std::string stringMember(const Json& record, const char* key) {
  if (!record.is_object()) return {};
  auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Keeps the first basic_beak and the first basic_armor with whatever fields they were saved with,
// and builds a starter record only for one that is absent. Both end up locked and equipped.
void normalizeEquipment(ParrotState& parrot, double nowMs, Random& random) {
  const Json list =
      parrot.equipmentInventory && parrot.equipmentInventory->is_array() ? *parrot.equipmentInventory : Json::array();
  Json beak, armor;
  Json dropped = Json::array();
  for (const Json& record : list) {
    const std::string equipmentId = stringMember(record, "equipmentId");
    if (equipmentId == "basic_beak") {
      if (beak.is_null()) beak = record;
    } else if (equipmentId == "basic_armor") {
      if (armor.is_null()) armor = record;
    } else {
      // Only other equipment ids reach the snapshot; a second basic_beak or basic_armor is skipped
      // above.
      dropped.push_back(record);
    }
  }
  // The rebuilt list holds just the two known records, so loading it again adds no further
  // snapshot.
  if (!dropped.empty()) {
    Json fields = Json::object();
    fields["equipment"] = std::move(dropped);
    appendParrotRecoverySnapshot(parrot.legacyRecoverySnapshots, "unsupported-equipment", std::move(fields), nowMs);
  }
  if (beak.is_null()) beak = starterRecord("basic_beak", "starter_beak_instance", "Feather Punch", "beak", 0.1);
  if (armor.is_null()) armor = starterRecord("basic_armor", "starter_armor_instance", "Feather Armor", "armor", 1);
  beak["locked"] = true;
  armor["locked"] = true;
  std::string beakId = stringMember(beak, "instanceId");
  if (beakId.empty()) beak["instanceId"] = beakId = newEquipmentId("basic_beak", nowMs, random);
  std::string armorId = stringMember(armor, "instanceId");
  // The two ids must differ, since each names one equipped record. If both were saved as "x", the
  // beak keeps "x" and the armor gets a new id.
  if (armorId.empty() || armorId == beakId)
    armor["instanceId"] = armorId = newEquipmentId("basic_armor", nowMs, random);
  // The array takes copies, so the lock flags and ids have to be final before this point.
  parrot.equipmentInventory = Json::array({beak, armor});
  parrot.equippedBeak = "basic_beak";
  parrot.equippedBeakInstanceId = beakId;
  parrot.equippedArmor = "basic_armor";
  parrot.equippedArmorInstanceId = armorId;
}

// --- items ---

std::string underscoreBlanks(std::string_view name) {
  // A run of blanks becomes one underscore: "Feather", two spaces, "Punch" gives "Feather_Punch".
  std::string out;
  bool inBlank = false;
  for (char c : name) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!inBlank) out += '_';
      inBlank = true;
    } else {
      out += c;
      inBlank = false;
    }
  }
  return out;
}

// The oldest saves kept a list of names; each becomes a record, and slots that held
// a name point at the first record of that name.
void migrateNameInventory(ParrotState& parrot, Random& random) {
  auto& items = parrot.artifactInventory;
  // The first entry decides whether this is a name list. Plain names further down a list that
  // starts with a record are left as they are, and cleanItems moves them to its snapshot.
  if (items.empty() || !items.front().legacyName) return;
  std::map<std::string, std::string> firstIdByName;
  for (size_t i = 0; i < items.size(); ++i) {
    ParrotItem& item = items[i];
    if (!item.legacyName) continue;
    // The list index alone keeps these ids apart, even for equal names with equal random parts.
    item.instanceId =
        "migrated_" + std::to_string(i) + "_" + underscoreBlanks(item.name) + "_" + randomBase36(random, 3);
    item.legacyName = false;
    // emplace leaves an existing entry alone, so a repeated name stays tied to its first record.
    firstIdByName.emplace(item.name, item.instanceId);
  }
  // A reference that already matches an item id is kept; otherwise its text is looked up as a
  // name. This compares saved spellings, so it has to run before the names are made canonical.
  auto follow = [&](IdRef& ref) {
    if (!ref.id || findItem(parrot, *ref.id)) return;
    auto it = firstIdByName.find(*ref.id);
    if (it != firstIdByName.end()) ref = it->second;
  };
  for (IdRef& ref : parrot.equippedArtifacts) follow(ref);
  follow(parrot.potionSlot);
  if (parrot.relicSlot) follow(*parrot.relicSlot);
}

bool isRelicItemId(ParrotState& parrot, const IdRef& ref) {
  if (!ref.id) return false;
  const ParrotItem* item = findItem(parrot, *ref.id);
  return item && isRelicName(item->name);
}

// The relic slot holds an owned relic, else the equipped relic with the highest
// infusion; relics never stay in the artifact slots.
void repairRelicSlot(ParrotState& parrot) {
  if (!parrot.relicSlot || !isRelicItemId(parrot, *parrot.relicSlot)) {
    IdRef best;
    // Starting below zero lets a relic with no infusion win. The strict comparison below keeps the
    // earlier slot on a tie.
    double bestInfusion = -1;
    for (const IdRef& ref : parrot.equippedArtifacts) {
      if (!isRelicItemId(parrot, ref)) continue;
      const double infusion = findItem(parrot, *ref.id)->infusion();
      if (infusion > bestInfusion) {
        best = ref;
        bestInfusion = infusion;
      }
    }
    // When no slotted relic is found this stores an empty reference, so the optional itself is set
    // either way.
    parrot.relicSlot = best;
  }
  // Must follow the choice above, which reads its candidates from these slots. Relics that weren't
  // chosen lose their slot but stay in the inventory.
  for (IdRef& ref : parrot.equippedArtifacts)
    if (isRelicItemId(parrot, ref)) ref = nullptr;
}

// Works in three passes: clear bad cells, place missing items, then trim or pad. With items a and
// b and the layout [b, empty, b, x], the second b and x are cleared, a takes the first free cell,
// and the trailing cells are cut to give [b, a] when minLength is 0.
void normalizeLayout(ParrotState& parrot, std::vector<IdRef>& layout, bool material, size_t minLength) {
  std::vector<std::string> ids;
  std::set<std::string> category;
  for (const ParrotItem& item : parrot.artifactInventory) {
    if (isMaterial(item) != material) continue;
    if (category.insert(item.instanceId).second) ids.push_back(item.instanceId);
  }
  std::set<std::string> placed;
  for (IdRef& cell : layout) {
    // The order of the tests matters: an id is marked as placed only after it is known to belong
    // to this category, and a failed insert means an earlier cell already shows it.
    if (cell.id && category.count(*cell.id) && placed.insert(*cell.id).second) continue;
    cell = nullptr;
  }
  for (const std::string& id : ids) {
    if (placed.count(id)) continue;
    // The search starts from the front for each item, so gaps are filled in inventory order before
    // the layout grows.
    auto freeCell = std::find_if(layout.begin(), layout.end(), [](const IdRef& cell) { return cell.isNull(); });
    if (freeCell != layout.end()) {
      *freeCell = id;
    } else {
      layout.emplace_back(id);
    }
    placed.insert(id);
  }
  while (layout.size() > minLength && layout.back().isNull()) layout.pop_back();
  while (layout.size() < minLength) layout.emplace_back();
}

// Uses the value as loaded where one was kept, so the snapshot holds fields that the item table
// doesn't cover.
Json itemCopies(const std::vector<ParrotItem>& items) {
  Json out = Json::array();
  for (const ParrotItem& item : items) {
    if (item.legacyName) {
      out.push_back(item.name);
    } else if (item.unreadable) {
      out.push_back(*item.unreadable);
    } else if (item.unknownName) {
      out.push_back(*item.unknownName);
    } else {
      out.push_back(toJson(item));
    }
  }
  return out;
}

// Records that left the inventory for want of a known name come back once this build
// knows it (under its current name: the stack merge and the relic repair follow).
void returnKnownUnsupportedArtifacts(ParrotState& parrot) {
  if (!parrot.unsupportedArtifacts) return;
  std::vector<Json> still;
  for (Json& stored : *parrot.unsupportedArtifacts) {
    ParrotItem item;
    // Reading the stored value again repeats the catalogue check, so an item returns only if its
    // name is known now. The object test keeps out plain strings, which readValue would accept as
    // old-style names.
    if (stored.is_object() && readValue(stored, item) && !item.unreadable && !item.unknownName) {
      parrot.artifactInventory.push_back(std::move(item));
    } else {
      still.push_back(std::move(stored));
    }
  }
  if (still.empty()) {
    // With nothing left, the optional is dropped, not kept as an empty list.
    parrot.unsupportedArtifacts.reset();
  } else {
    parrot.unsupportedArtifacts = std::move(still);
  }
}

// Stacking records of one name merge into the first; records the catalogue does not
// know (or that carry no id and name) are dropped into a snapshot, and those with a
// name are also kept aside whole. A record whose id is empty or repeats an earlier
// record's gets a new one (references stay with the first).
void cleanItems(ParrotState& parrot, double nowMs, Random& random) {
  std::vector<ParrotItem> kept, unsupported;
  // Holds positions in `kept`, not pointers, because push_back may move the elements.
  std::map<std::string, size_t> stackByName;
  std::map<std::string, std::string> survivorOf;
  std::set<std::string> removedIds;
  for (ParrotItem& item : parrot.artifactInventory) {
    const bool valid = !item.legacyName && !item.unreadable;
    const ArtifactDefinition* record = valid ? findArtifactByName(item.name) : nullptr;
    if (!record) {
      // Plain names and records without a text id and name have no dependable id to clear, so they
      // go to the snapshot only.
      if (valid) {
        removedIds.insert(item.instanceId);
        if (!parrot.unsupportedArtifacts) parrot.unsupportedArtifacts.emplace();
        parrot.unsupportedArtifacts->push_back(item.unknownName ? *item.unknownName : toJson(item));
      }
      unsupported.push_back(std::move(item));
      continue;
    }
    const double count = item.countOrOne();
    if (isStackingArtifact(*record)) {
      auto it = stackByName.find(item.name);
      if (it != stackByName.end()) {
        ParrotItem& survivor = kept[it->second];
        // A missing count is worth 1, so stacks of 3 and of no stated count merge to 4. The
        // survivor keeps its own id, lock and infusion.
        survivor.count = addCounts(survivor.countOrOne(), count);
        // References to the merged record are redirected later. When both ids are equal they
        // already point at the survivor.
        if (survivor.instanceId != item.instanceId) survivorOf[item.instanceId] = survivor.instanceId;
        continue;
      }
      stackByName.emplace(item.name, kept.size());
    }
    item.count = count;
    if (item.infusionLevel) item.infusionLevel = floorAtLeastZero(*item.infusionLevel);
    item.keys.clearMissing();
    kept.push_back(std::move(item));
  }
  // Has to be in place before the reference work below, since findItem searches this list to see
  // which ids survived.
  parrot.artifactInventory = std::move(kept);
  if (!survivorOf.empty()) {
    forEachReference(parrot, [&](IdRef& ref) {
      if (!ref.id) return;
      auto it = survivorOf.find(*ref.id);
      if (it != survivorOf.end()) ref = it->second;
    });
  }
  // An id may belong to both a dropped and a kept record; only clear ids no kept record has.
  for (auto it = removedIds.begin(); it != removedIds.end();)
    it = findItem(parrot, *it) ? removedIds.erase(it) : std::next(it);
  clearReferencesTo(parrot, removedIds);
  std::set<std::string> ids;
  for (ParrotItem& item : parrot.artifactInventory) {
    if (!item.instanceId.empty() && ids.insert(item.instanceId).second) continue;
    // Draws again until the id is unused by the records passed so far. A later record that happens
    // to hold the same id then fails the insert above and gets a new one itself.
    do {
      item.instanceId = newParrotItemId(nowMs, random);
    } while (!ids.insert(item.instanceId).second);
  }
  // These records have left the inventory, so the next load finds nothing to snapshot again.
  if (!unsupported.empty()) {
    Json fields = Json::object();
    fields["artifacts"] = itemCopies(unsupported);
    appendParrotRecoverySnapshot(parrot.legacyRecoverySnapshots, "unsupported-artifacts", std::move(fields), nowMs);
  }
}

bool archivistDefeated(const std::optional<Json>& saved) {
  // Each type is checked before the value is read, so a missing or wrongly typed flag counts as
  // not defeated.
  if (!saved || !saved->is_object()) return false;
  const Json& expedition = *saved;
  auto version = expedition.find("archivistEncounterVersion");
  auto defeated = expedition.find("archivistDefeated");
  return version != expedition.end() && version->is_number() && version->get<double>() >= 1 &&
         defeated != expedition.end() && defeated->is_boolean() && defeated->get<bool>();
}

// The book is owed when the archivist is defeated, the tree is still at level 0 and no book is
// owned. The ownership check makes repeated loads harmless and keeps the fixed instance id unique
// to one book.
void grantArchivistBookWhenOwed(ParrotState& parrot, const std::optional<Json>& expedition, double archivistTreeLevel) {
  if (!archivistDefeated(expedition) || archivistTreeLevel > 0) return;
  for (const ParrotItem& item : parrot.artifactInventory)
    if (item.name == ARCHIVIST_BOOK_NAME) return;
  ParrotItem book;
  book.instanceId = ARCHIVIST_BOOK_INSTANCE_ID;
  book.name = std::string(ARCHIVIST_BOOK_NAME);
  book.count = 1;
  book.locked = true;
  parrot.artifactInventory.push_back(std::move(book));
  const std::string name(ARCHIVIST_BOOK_NAME);
  if (std::find(parrot.discoveredArtifacts.begin(), parrot.discoveredArtifacts.end(), name) ==
      parrot.discoveredArtifacts.end())
    parrot.discoveredArtifacts.push_back(name);
}

// Older saves kept one layout for both categories.
void splitCombinedLayout(ParrotState& parrot) {
  std::vector<IdRef> artifacts, materials;
  std::set<std::string> seen;
  for (const IdRef& cell : parrot.artifactInventoryLayout) {
    // Only repeated ids are skipped; empty cells pass through, so gaps survive. [m, empty, a] with
    // m a material splits into artifacts [empty, a] and materials [m].
    if (cell.id && !seen.insert(*cell.id).second) continue;
    ParrotItem* item = cell.id ? findItem(parrot, *cell.id) : nullptr;
    if (item && isMaterial(*item)) {
      materials.push_back(cell);
    } else {
      // Cells naming an item that isn't owned also land here, and normalizeLayout clears them
      // afterwards.
      artifacts.push_back(cell);
    }
  }
  parrot.artifactInventoryLayout = std::move(artifacts);
  parrot.materialInventoryLayout = std::move(materials);
}

void cleanEquippedArtifacts(ParrotState& parrot) {
  auto& slots = parrot.equippedArtifacts;
  // Cuts slots beyond the allowed number and adds empty ones if there are too few, before the
  // contents are checked.
  slots.resize(static_cast<size_t>(parrotArtifactSlotCount(parrot)));
  std::set<std::string> seenIds;
  std::map<std::string, int> copiesByName;
  for (IdRef& ref : slots) {
    if (!ref.id) continue;
    const ParrotItem* item = findItem(parrot, *ref.id);
    // The copy counter comes last, so a cell rejected by an earlier test doesn't use up the limit
    // of two per name. With three different items of one name, the third slot is emptied.
    if (!item || isRelicName(item->name) || !seenIds.insert(*ref.id).second || ++copiesByName[item->name] > 2)
      ref = nullptr;
  }
}

}  // namespace

// Rounds down but never below 1: 2.7 gives 2, while 0, a negative, a non-finite or an absent count
// gives 1.
double ParrotItem::countOrOne() const { return count && std::isfinite(*count) ? std::max(1.0, std::floor(*count)) : 1; }

double ParrotItem::infusion() const { return infusionLevel && std::isfinite(*infusionLevel) ? *infusionLevel : 0; }

// Returns true even for an item it can't identify, keeping the loaded value beside it; cleanItems
// later decides where such records go.
bool readValue(const Json& in, ParrotItem& out) {
  if (in.is_string()) {
    out = ParrotItem{};
    out.name = in.get<std::string>();
    out.legacyName = true;
    return true;
  }
  if (!readRecord<ParrotItem>(in, out, kItemFields)) return false;
  const std::span<const FieldSpec<ParrotItem>> fields(kItemFields);
  if (isMissing(out, fields, "instanceId") || isMissing(out, fields, "name")) {
    out.unreadable = in;
  } else if (!findArtifactByName(canonicalArtifactName(out.name))) {
    // The lookup uses the canonical name, so an item saved under a former name isn't marked
    // unknown. The name field itself keeps its saved spelling until ensureParrotState replaces it.
    out.unknownName = in;
  }
  return true;
}
Json toJson(const ParrotItem& value) { return writeRecord<ParrotItem>(value, kItemFields); }
void writeJsonText(JsonTextWriter& w, const ParrotItem& value) { writeRecordText<ParrotItem>(w, value, kItemFields); }
bool readValue(const Json& in, ParrotSkills& out) { return readRecord<ParrotSkills>(in, out, kSkillFields); }
Json toJson(const ParrotSkills& value) { return writeRecord<ParrotSkills>(value, kSkillFields); }
void writeJsonText(JsonTextWriter& w, const ParrotSkills& value) {
  writeRecordText<ParrotSkills>(w, value, kSkillFields);
}
bool readValue(const Json& in, AuraConversion& out) { return readRecord<AuraConversion>(in, out, kAuraFields); }
Json toJson(const AuraConversion& value) { return writeRecord<AuraConversion>(value, kAuraFields); }
void writeJsonText(JsonTextWriter& w, const AuraConversion& value) {
  writeRecordText<AuraConversion>(w, value, kAuraFields);
}
bool readValue(const Json& in, EquipmentUpgrade& out) { return readRecord<EquipmentUpgrade>(in, out, kUpgradeFields); }
Json toJson(const EquipmentUpgrade& value) { return writeRecord<EquipmentUpgrade>(value, kUpgradeFields); }
void writeJsonText(JsonTextWriter& w, const EquipmentUpgrade& value) {
  writeRecordText<EquipmentUpgrade>(w, value, kUpgradeFields);
}
bool readValue(const Json& in, EquipmentUpgrades& out) {
  return readRecord<EquipmentUpgrades>(in, out, kUpgradesFields);
}
Json toJson(const EquipmentUpgrades& value) { return writeRecord<EquipmentUpgrades>(value, kUpgradesFields); }
void writeJsonText(JsonTextWriter& w, const EquipmentUpgrades& value) {
  writeRecordText<EquipmentUpgrades>(w, value, kUpgradesFields);
}
// Only loads the fields. The relations between items, slots and layouts hold after
// ensureParrotState has run.
bool readValue(const Json& in, ParrotState& out) { return readRecord<ParrotState>(in, out, kParrotFields); }
Json toJson(const ParrotState& value) { return writeRecord<ParrotState>(value, kParrotFields); }
void writeJsonText(JsonTextWriter& w, const ParrotState& value) {
  writeRecordText<ParrotState>(w, value, kParrotFields);
}

ParrotState createDefaultParrotState() { return ParrotState{}; }

std::string newParrotItemId(double nowMs, Random& random) {
  // A negative or non-finite clock value counts as 0, which gives ids starting "art_0_".
  const double ms = std::isfinite(nowMs) && nowMs > 0 ? std::floor(nowMs) : 0;
  return "art_" + js::numberToString(ms) + "_" + randomBase36(random, 7);
}

double normalizeParrotAutoPotionThreshold(double threshold) {
  double rounded = std::isfinite(threshold) ? js::mathRound(threshold) : 0;
  // Anything that rounds to 0 takes the default, so 0.4 gives 30, while 3 is raised to 5. In the
  // snap below, 42 becomes 8.4, then 8, then 40, and 43 becomes 45.
  if (rounded == 0) rounded = 30;
  return js::mathRound(clampNumber(rounded, 5, 95) / 5) * 5;
}

// Overwrites the list without reading it or taking a snapshot. The fixed ids equal those
// normalizeEquipment gives when both records are absent.
void resetParrotStarterEquipment(ParrotState& parrot) {
  Json beak = starterRecord("basic_beak", "starter_beak_instance", "Feather Punch", "beak", 0.1);
  Json armor = starterRecord("basic_armor", "starter_armor_instance", "Feather Armor", "armor", 1);
  parrot.equipmentInventory = Json::array({std::move(beak), std::move(armor)});
  parrot.equippedBeak = "basic_beak";
  parrot.equippedBeakInstanceId = "starter_beak_instance";
  parrot.equippedArmor = "basic_armor";
  parrot.equippedArmorInstanceId = "starter_armor_instance";
}

int parrotArtifactSlotCount(const ParrotState& parrot) {
  const double reqwibs = floorAtLeastZero(parrot.reqwibCount);
  // The limit is applied while the value is still a double, so a huge count can't overflow the
  // int. One Reqwib gives 4 slots; two or more give 5.
  return PARROT_BASE_ARTIFACT_SLOTS + static_cast<int>(std::min(2.0, reqwibs));
}

// Also repairs the relic slot, so a call may change the equipped artifacts as well as the grid.
void normalizeParrotArtifactLayout(ParrotState& parrot, size_t minLength) {
  repairRelicSlot(parrot);
  normalizeLayout(parrot, parrot.artifactInventoryLayout, false, minLength);
}

void repairParrotRelicSlot(ParrotState& parrot) { repairRelicSlot(parrot); }

void normalizeParrotMaterialLayout(ParrotState& parrot, size_t minLength) {
  normalizeLayout(parrot, parrot.materialInventoryLayout, true, minLength);
}

void ensureParrotState(ParrotState& p, const std::optional<Json>& expedition, double archivistTreeLevel, double nowMs,
                       Random& random) {
  const std::span<const FieldSpec<ParrotState>> fields(kParrotFields);
  // Decided first, while the record of which keys were absent is untouched and the layouts are as
  // loaded.
  const bool combinedLayout = p.keys.loadedFromText() && !isMissing(p, fields, "artifactInventoryLayout") &&
                              isMissing(p, fields, "materialInventoryLayout");

  if (const Json* armor = p.skills.keys.extra("armor")) {
    // The old armor value moves over only when lifeRegen is 0, so a stored lifeRegen wins. This
    // must come before eraseExtras, which would drop the key; negative values are raised to 0 near
    // the end.
    if (p.skills.lifeRegen == 0 && armor->is_number() && std::isfinite(armor->get<double>()))
      p.skills.lifeRegen = armor->get<double>();
    p.skills.keys.eraseExtra("armor");
  }
  // Keys the default parrot does not know are dropped (skills and autoAuraConversion one level deep).
  p.keys.eraseExtras();
  p.skills.keys.eraseExtras();
  p.autoAuraConversion.keys.eraseExtras();
  p.maxInventorySize = PARROT_INVENTORY_SIZE;
  std::vector<std::string> rarities;
  // Drops unknown rarities and repeats, keeping the order of first appearance.
  for (const std::string& rarity : p.autoDiscardArtifactRarities) {
    const bool known =
        std::find(std::begin(kDiscardRarities), std::end(kDiscardRarities), rarity) != std::end(kDiscardRarities);
    if (known && std::find(rarities.begin(), rarities.end(), rarity) == rarities.end()) rarities.push_back(rarity);
  }
  p.autoDiscardArtifactRarities = std::move(rarities);

  p.autoPotionHealthThreshold = normalizeParrotAutoPotionThreshold(p.autoPotionHealthThreshold);

  // Three Reqwibs exist: a larger stored count is the third.
  p.reqwibCount = std::min(3.0, floorAtLeastZero(p.reqwibCount));
  // Works as an on or off mark: 2.5 becomes 1, while 0, a negative or a non-finite value removes
  // the field.
  if (p.rangeControlMultiplier && std::isfinite(*p.rangeControlMultiplier) && *p.rangeControlMultiplier > 0) {
    p.rangeControlMultiplier = 1;
  } else {
    p.rangeControlMultiplier.reset();
  }

  normalizeEquipment(p, nowMs, random);
  for (EquipmentUpgrade* upgrade : {&p.equipmentUpgrades.beak, &p.equipmentUpgrades.armor, &p.equipmentUpgrades.aura}) {
    if (std::find(std::begin(kDiscardRarities), std::end(kDiscardRarities), upgrade->rarity) ==
        std::end(kDiscardRarities))
      upgrade->rarity = "common";
    // Whole levels from 1 to 5: 3.9 gives 3, 9 gives 5, and a non-finite level gives 1.
    upgrade->level = std::isfinite(upgrade->level) ? clampNumber(std::floor(upgrade->level), 1, 5) : 1;
    upgrade->keys.clearMissing();
  }

  migrateNameInventory(p, random);
  returnKnownUnsupportedArtifacts(p);
  // cleanItems merges stacks by exact name, so two spellings of one item must become equal first.
  // Records returned by the step above are covered too.
  for (ParrotItem& item : p.artifactInventory) item.name = std::string(canonicalArtifactName(item.name));
  repairRelicSlot(p);
  cleanItems(p, nowMs, random);
  // Placed after the cleaning, so an owned book is found under its canonical name, and before the
  // layouts, so a new book gets a cell.
  grantArchivistBookWhenOwed(p, expedition, archivistTreeLevel);
  // Must come before the layouts are normalised: the artifact pass would clear the material ids,
  // and their order would be lost.
  if (combinedLayout) splitCombinedLayout(p);
  normalizeParrotArtifactLayout(p);
  normalizeParrotMaterialLayout(p);

  std::vector<std::string> discovered;
  for (const std::string& name : p.discoveredArtifacts) {
    std::string canonical(canonicalArtifactName(name));
    // Compared after renaming, so an old and a new name for one artifact leave a single entry.
    if (std::find(discovered.begin(), discovered.end(), canonical) == discovered.end())
      discovered.push_back(std::move(canonical));
  }
  p.discoveredArtifacts = std::move(discovered);

  // Runs once the inventory is final and the relics have left the slots, since it checks each slot
  // against the owned items.
  cleanEquippedArtifacts(p);
  // A potion slot that names no owned item is empty.
  if (p.potionSlot.id && !findItem(p, *p.potionSlot.id)) p.potionSlot = nullptr;

  p.skillPoints = restoreAmount(p.skillPoints);
  p.skills.hp = floorAtLeastZero(p.skills.hp);
  p.skills.lifeRegen = floorAtLeastZero(p.skills.lifeRegen);
  p.skills.damage = floorAtLeastZero(p.skills.damage);
  // The repairs above may have added snapshots, so the cap is applied after them. Entries go from
  // the front and the last ones stay; the size test keeps the iterator arithmetic within the list.
  if (p.legacyRecoverySnapshots && p.legacyRecoverySnapshots->size() > PARROT_RECOVERY_SNAPSHOT_CAP) {
    auto& list = *p.legacyRecoverySnapshots;
    list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(PARROT_RECOVERY_SNAPSHOT_CAP));
  }

  p.keys.clearMissing();
  p.skills.keys.clearMissing();
  p.autoAuraConversion.keys.clearMissing();
  p.equipmentUpgrades.keys.clearMissing();
}

}  // namespace qwib
