/*
 * Maps Dave's saved record to and from JSON through field tables, and repairs a loaded record so
 * that the rest of the game can rely on its ranges. Reading fills the structs and leaves marks for
 * absent fields; ensureCollaredDoveState then uses those marks to tell an old save from a stored
 * value, migrates Reqwib points, clamps the numbers and finally clears the marks. It must
 * therefore run after reading and before the record is used.
 */
#include "game/companions/collared_dove_state.h"

#include <cmath>

#include "game/base/numbers.h"

namespace qwib {
namespace {

constexpr FieldSpec<DoveUpgrades> kUpgradeFields[] = {
    field<&DoveUpgrades::scan>("scan"),
    field<&DoveUpgrades::sweep>("sweep"),
    field<&DoveUpgrades::instinct>("instinct"),
    field<&DoveUpgrades::storm>("storm"),
};

constexpr FieldSpec<DoveInstincts> kInstinctFields[] = {
    field<&DoveInstincts::scavenger>("scavenger"),
    field<&DoveInstincts::sweep>("sweep"),
    field<&DoveInstincts::gilded>("gilded"),
};

// The strings are the saved keys, and ensureCollaredDoveState asks for two of them by name through
// isMissing. Renaming one here alone would make older saves lose that value.
constexpr FieldSpec<CollaredDoveState> kCollaredDoveFields[] = {
    field<&CollaredDoveState::reqwibProgressionVersion>("reqwibProgressionVersion"),
    field<&CollaredDoveState::unspentReqwibPoints>("unspentReqwibPoints"),
    field<&CollaredDoveState::charge>("charge"),
    field<&CollaredDoveState::level>("level"),
    field<&CollaredDoveState::xp>("xp"),
    field<&CollaredDoveState::seedTrainingLevel>("seedTrainingLevel"),
    field<&CollaredDoveState::skillPoints>("skillPoints"),
    field<&CollaredDoveState::upgrades>("upgrades"),
    field<&CollaredDoveState::reqwibCount>("reqwibCount"),
    field<&CollaredDoveState::cycleGoldenCollected>("cycleGoldenCollected"),
    field<&CollaredDoveState::instincts>("instincts"),
    field<&CollaredDoveState::lifetimeSweeps>("lifetimeSweeps"),
    field<&CollaredDoveState::lifetimePopcornCollected>("lifetimePopcornCollected"),
    field<&CollaredDoveState::lifetimeGoldenCollected>("lifetimeGoldenCollected"),
    field<&CollaredDoveState::autoReqwibEnabled>("autoReqwibEnabled"),
    field<&CollaredDoveState::autoReqwibInstinct>("autoReqwibInstinct"),
};

// Infinity and NaN become 0 instead of the upper bound; 7.9 with a limit of 30 gives 7, and -2
// gives 0.
double floorClamp(double value, double hi) { return std::isfinite(value) ? clampNumber(std::floor(value), 0, hi) : 0; }

// The clamp of Reqwib points: floored, 0..100.
double pointClamp(double value) { return floorClamp(value, 100); }

}  // namespace

bool readValue(const Json& in, DoveUpgrades& out) { return readRecord<DoveUpgrades>(in, out, kUpgradeFields); }
Json toJson(const DoveUpgrades& value) { return writeRecord<DoveUpgrades>(value, kUpgradeFields); }
void writeJsonText(JsonTextWriter& w, const DoveUpgrades& value) { writeRecordText<DoveUpgrades>(w, value, kUpgradeFields); }
bool readValue(const Json& in, DoveInstincts& out) { return readRecord<DoveInstincts>(in, out, kInstinctFields); }
Json toJson(const DoveInstincts& value) { return writeRecord<DoveInstincts>(value, kInstinctFields); }
void writeJsonText(JsonTextWriter& w, const DoveInstincts& value) { writeRecordText<DoveInstincts>(w, value, kInstinctFields); }
bool readValue(const Json& in, CollaredDoveState& out) {
  return readRecord<CollaredDoveState>(in, out, kCollaredDoveFields);
}
Json toJson(const CollaredDoveState& value) { return writeRecord<CollaredDoveState>(value, kCollaredDoveFields); }
void writeJsonText(JsonTextWriter& w, const CollaredDoveState& value) { writeRecordText<CollaredDoveState>(w, value, kCollaredDoveFields); }

// The pointer leads into the given record, so writing through it changes the instinct. An unknown
// name gives null, which ensureCollaredDoveState uses to check the stored auto instinct.
double* doveInstinct(DoveInstincts& instincts, std::string_view name) {
  if (name == "scavenger") return &instincts.scavenger;
  if (name == "sweep") return &instincts.sweep;
  if (name == "gilded") return &instincts.gilded;
  return nullptr;
}

CollaredDoveState createDefaultCollaredDoveState() { return CollaredDoveState{}; }

void ensureCollaredDoveState(CollaredDoveState& dove) {
  const std::span<const FieldSpec<CollaredDoveState>> fields(kCollaredDoveFields);
  // A version the text lacked counts as 0; so do unspent points for the migration.
  const double version =
      isMissing(dove, fields, "reqwibProgressionVersion") ? 0 : finiteOr(dove.reqwibProgressionVersion, 0);
  // Read before the migration, which overwrites the field. An absent value must not count as
  // points the player owns.
  const double storedUnspent = isMissing(dove, fields, "unspentReqwibPoints") ? 0 : dove.unspentReqwibPoints;

  dove.charge = std::isfinite(dove.charge) ? clampNumber(dove.charge, 0, 100) : 0;
  // A level that is not finite falls back to 1, while a negative one is raised to 0.
  dove.level = std::isfinite(dove.level) ? std::max(0.0, std::floor(dove.level)) : 1;
  dove.xp = atLeastZero(dove.xp);
  dove.seedTrainingLevel = floorAtLeastZero(dove.seedTrainingLevel);
  dove.skillPoints = floorAtLeastZero(dove.skillPoints);

  DoveUpgrades& up = dove.upgrades;
  up.scan = floorClamp(up.scan, 30);
  up.sweep = floorClamp(up.sweep, 20);
  up.instinct = floorClamp(up.instinct, 15);
  up.storm = floorClamp(up.storm, 12);

  // Includes the current version, so an up-to-date record also has its count and points brought
  // into agreement. A newer one keeps its own arithmetic.
  if (version <= DOVE_REQWIB_PROGRESSION_VERSION) {
    DoveInstincts& in = dove.instincts;
    double count = dove.reqwibCount;
    // Before version 1 instincts and counts were stored ten times larger.
    if (version < 1) {
      // Leaves a fraction that pointClamp floors afterwards: a stored 37 becomes 3.7 and then 3.
      auto tenth = [](double v) { return std::isfinite(v) ? std::floor(v) / 10 : 0; };
      in.scavenger = tenth(in.scavenger);
      in.sweep = tenth(in.sweep);
      in.gilded = tenth(in.gilded);
      count = tenth(count);
    }
    in.scavenger = pointClamp(in.scavenger);
    in.sweep = pointClamp(in.sweep);
    in.gilded = pointClamp(in.gilded);
    const double spent = in.scavenger + in.sweep + in.gilded;
    // The count must cover the points already given out. With 7 spent, 2 unspent and a stored
    // count of 8, it rises to 9.
    count = pointClamp(std::max(pointClamp(count), spent + pointClamp(storedUnspent)));
    // Records older than version 3 gain one Reqwib, below the limit of 100. In the example above 9
    // becomes 10, which leaves 3 points unspent.
    if (version < 3 && count < 100) count += 1;
    // The count is at least 1, so a record with nothing spent has a point to assign.
    count = std::max(1.0, count);
    dove.reqwibCount = count;
    // Derived from the count, not taken from storage. The clamp keeps it at 0 when the instincts
    // add up to more than the count, as they can, each being capped at 100 separately.
    dove.unspentReqwibPoints = pointClamp(count - spent);
    dove.reqwibProgressionVersion = DOVE_REQWIB_PROGRESSION_VERSION;
  }

  // A later version skips the migration, but its points still have to be points.
  dove.instincts.scavenger = pointClamp(dove.instincts.scavenger);
  dove.instincts.sweep = pointClamp(dove.instincts.sweep);
  dove.instincts.gilded = pointClamp(dove.instincts.gilded);
  dove.unspentReqwibPoints = pointClamp(dove.unspentReqwibPoints);
  const std::optional<std::string>& instinct = dove.autoReqwibInstinct;
  // An instinct name that is not one of the three is dropped, leaving no auto choice.
  if (instinct && !doveInstinct(dove.instincts, *instinct)) dove.autoReqwibInstinct.reset();
  // Auto Reqwib stays off while points wait to be assigned.
  if (dove.unspentReqwibPoints > 0 && dove.autoReqwibEnabled.value_or(false)) dove.autoReqwibEnabled = false;

  dove.cycleGoldenCollected = floorAtLeastZero(dove.cycleGoldenCollected);
  dove.lifetimeSweeps = floorAtLeastZero(dove.lifetimeSweeps);
  dove.lifetimePopcornCollected = floorAtLeastZero(dove.lifetimePopcornCollected);
  dove.lifetimeGoldenCollected = floorAtLeastZero(dove.lifetimeGoldenCollected);

  // Comes last, because the isMissing tests at the top depend on these marks. Once cleared, a
  // later call takes the repaired values as stored ones.
  dove.keys.clearMissing();
  dove.upgrades.keys.clearMissing();
  dove.instincts.keys.clearMissing();
}

}  // namespace qwib
