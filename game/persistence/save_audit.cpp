/*
 * Walks a state tree depth first and collects a text entry for each number that is non-finite, or
 * that is a too large integer at a path not listed for it. The auditor keeps one path string that
 * grows on the way down and is cut back on the way up, so a number is reported with the place it
 * was found. The same string is matched against the allow-list, so the walk's spelling and the
 * patterns must agree. A container nested too deeply ends the walk with a SaveError, and then no
 * entries are returned.
 */
#include "game/persistence/save_audit.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"

namespace qwib {
namespace {

// 2^53 - 1: up to here a double holds each integer exactly. The value itself still passes, as the
// test is strictly greater.
constexpr double kMaxSafeInteger = 9007199254740991.0;

// Spelled as the walk spells paths, ".key" for members and "[i]" for elements. So "areaDamage.#"
// matches an object with numeric keys; an array element there would read "areaDamage[3]" and not
// match.
constexpr std::string_view kAllowedPaths[] = {
    "state.resources.popcorn",
    "state.resources.goldenPopcorn",
    "state.resources.echoPopcorn",
    "state.resources.goldenFeathers",
    "state.resources.sunflowerSeeds",
    "state.resources.monetariaMoneta",
    "state.resources.twigs",
    "state.resources.bruteOre",
    "state.resources.oreBars",
    "state.resources.deepCores",
    "state.totalPopcornCollected",
    "state.nest.forest.totalTwigsFromTrees",
    "state.parrot.xp",
    "state.parrot.skills.hp",
    "state.parrot.skills.lifeRegen",
    "state.parrot.skills.damage",
    "state.mine.goldOre",
    "state.mine.crowXp",
    "state.mine.runBruteOreEarned",
    "state.mine.campaign.coffer.income",
    "state.collaredDove.cycleGoldenCollected",
    "state.collaredDove.lifetimeGoldenCollected",
    "state.sparrowResonanceXP",
    "state.sparrowTotalEnergyDrained",
    "state.expedition.progress.xp",
    "state.expedition.progress.xpToNextLevel",
    "state.expedition.progress.totalXpEarned",
    "state.expedition.totalResourcesCollected.twigs",
    "state.expedition.totalResourcesCollected.seeds",
    "state.expedition.totalResourcesCollected.shinies",
    "state.expedition.totalResourcesCollected.chests",
    "state.expedition.totalResourcesCollected.uncommonChests",
    "state.expedition.totalResourcesCollected.rareChests",
    "state.expedition.totalResourcesCollected.epicChests",
    "state.expedition.totalResourcesCollected.legendaryChests",
    "state.expedition.equipmentChests.common",
    "state.expedition.equipmentChests.uncommon",
    "state.expedition.equipmentChests.rare",
    "state.expedition.equipmentChests.epic",
    "state.expedition.equipmentChests.legendary",
    // Indexed paths: the digits stand for any index (see matchesIndexed).
    "state.mine.campaign.areaDamage.#",
    "state.fishInventory[#].count",
    "state.fishing.baitInventory[#].count",
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `pattern` with "#" standing for one or more decimal digits.
bool matchesIndexed(std::string_view path, std::string_view pattern) {
  // Only the first "#" is a wildcard; the text after it has to match literally.
  const auto hash = pattern.find('#');
  if (hash == std::string_view::npos) return path == pattern;
  const auto head = pattern.substr(0, hash);
  const auto tail = pattern.substr(hash + 1);
  // Strictly longer than head plus tail, so at least one character is left for the index and the
  // two cannot overlap. "state.fishInventory[12].count" has 29 characters, 20 of head and 7 of
  // tail, which leaves "12".
  if (path.size() <= head.size() + tail.size()) return false;
  if (path.substr(0, head.size()) != head || path.substr(path.size() - tail.size()) != tail) return false;
  const auto digits = path.substr(head.size(), path.size() - head.size() - tail.size());
  return std::all_of(digits.begin(), digits.end(), isDigit);
}

bool isIntegral(double d) { return std::isfinite(d) && std::trunc(d) == d; }

class Auditor {
 public:
  std::vector<std::string> entries;

  void visit(const Json& v, int depth) {
    switch (v.type()) {
      case Json::value_t::number_float:
        number(v.get<double>());
        break;
      case Json::value_t::number_integer:
        // The cast may round, but not across the limit: 2^53 + 1 becomes 2^53, which is still
        // above 2^53 - 1.
        number(static_cast<double>(v.get<int64_t>()));
        break;
      case Json::value_t::number_unsigned:
        number(static_cast<double>(v.get<uint64_t>()));
        break;
      case Json::value_t::array: {
        enter(depth);
        std::size_t index = 0;
        for (const auto& item : v.get_ref<const Json::array_t&>()) {
          // Cutting back to this length gives the next sibling the same prefix without copying the
          // path.
          const auto mark = path_.size();
          path_ += '[';
          path_ += std::to_string(index++);
          path_ += ']';
          visit(item, depth + 1);
          path_.resize(mark);
        }
        break;
      }
      case Json::value_t::object: {
        enter(depth);
        // The writer's order: array-index keys ascending, then the others as inserted.
        const auto& members = v.get_ref<const Json::object_t&>();
        std::vector<std::pair<uint64_t, const Json::object_t::value_type*>> indexed;
        for (const auto& m : members) {
          if (js::isArrayIndexKey(m.first)) indexed.emplace_back(std::stoull(m.first), &m);
        }
        // Sorted by the parsed number, so keys "b", "10", "2" are visited as 2, 10, b; a sort by
        // text would put 10 before 2.
        stableSortBy(indexed, [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [index, m] : indexed) member(m->first, m->second, depth);
        for (const auto& m : members) {
          // Index keys were visited above and must not be reported twice. The empty test spares
          // the key check in objects that have none.
          if (indexed.empty() || !js::isArrayIndexKey(m.first)) member(m.first, m.second, depth);
        }
        break;
      }
      default:
        break;  // texts, booleans, null
    }
  }

 private:
  void enter(int depth) {
    // The root has depth 1 and only arrays and objects are checked, so a plain number may sit one
    // level below the deepest allowed container.
    if (depth > kMaxSaveDepth) throw SaveError("save_contains_circular_reference");
  }

  void member(const std::string& key, const Json& value, int depth) {
    const auto mark = path_.size();
    path_ += '.';
    path_ += key;
    visit(value, depth + 1);
    path_.resize(mark);
  }

  void number(double d) {
    if (!std::isfinite(d)) {
      entries.push_back(path_ + " (non-finite)");
    } else if (isIntegral(d) && std::fabs(d) > kMaxSafeInteger && !isBigIntegerPathAllowed(path_)) {
      entries.push_back(path_ + " (" + js::numberToString(d) + ")");
    }
  }

  std::string path_ = "state";
};

}  // namespace

bool isBigIntegerPathAllowed(const std::string& path) {
  constexpr std::string_view kBackup = "state.__expeditionPersistent";
  std::string_view p = path;
  // Declared outside the block because `p` views it until the end.
  // "state.__expeditionPersistent.progress.xp" is looked up as "state.expedition.progress.xp", so
  // the backup needs no patterns of its own.
  std::string rewritten;
  if (p.substr(0, kBackup.size()) == kBackup) {
    rewritten = "state.expedition";
    rewritten += p.substr(kBackup.size());
    p = rewritten;
  }
  return std::any_of(std::begin(kAllowedPaths), std::end(kAllowedPaths),
                     [&](std::string_view pattern) { return matchesIndexed(p, pattern); });
}

std::vector<std::string> auditSaveNumbers(const Json& state) {
  Auditor auditor;
  auditor.visit(state, 1);
  return std::move(auditor.entries);
}

}  // namespace qwib
