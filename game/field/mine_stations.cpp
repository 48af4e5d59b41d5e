/*
 * Places the mine tree's cards, works out what each shows, and turns pointer presses into
 * purchases. Game state is read through the host callbacks on each query, so visibility, locks and
 * prices are not cached; only the placed list and the press state are stored. Visibility is the
 * base rule: unlocking, hit tests and the tooltip all go through it. A press remembers a station
 * id, and release checks that id again before buying.
 */
#include "game/field/mine_stations.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"

namespace qwib {
namespace {

constexpr std::string_view kMinePrefix = "d_mine_";
constexpr std::string_view kDeepMine = "d_mine_deep_mine";
constexpr std::string_view kDeepReqwib = "d_mine_deep_reqwib";

// The status line's colour of each card state on the dark mine cards.
constexpr const char* kMineStatusMaxed = "#7ee2a8";
constexpr const char* kMineStatusPartly = "#6dd6f1";
constexpr const char* kMineStatusAffordable = "#f4d03f";
constexpr const char* kMineStatusExpensive = "#ff8a7a";
constexpr const char* kMineStatusLocked = "#95a5a6";

bool isMineNode(const SunflowerUpgradeRow& row) { return std::string_view(row.id).starts_with(kMinePrefix); }

std::string mineStationUpper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string mineStationRoman(int n) {
  static const std::pair<int, const char*> kMineRoman[] = {{10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}};
  std::string out;
  // The clamp bounds the numeral to what the table can spell: 14 gives XIV, 39 gives XXXIX, and
  // zero or less gives an empty string.
  n = std::clamp(n, 0, 39);
  for (const auto& [value, numeral] : kMineRoman)
    while (n >= value) {
      out += numeral;
      n -= value;
    }
  return out;
}

std::string mineStationFill(std::string text, std::string_view name, const std::string& value) {
  const std::string mark = "{" + std::string(name) + "}";
  // The search resumes after the inserted value, so a value that itself contains the mark is not
  // filled again and cannot loop forever.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
    text.replace(at, mark.size(), value);
  return text;
}

// Stored levels become whole and non-negative; NaN and infinity count as not bought.
double finiteLevelOf(double level) { return std::isfinite(level) ? std::max(0.0, std::floor(level)) : 0; }

}  // namespace

std::vector<UpgradeStation> MineStations::layout(const std::function<std::optional<Vec2>(std::string_view)>& seat) {
  std::vector<const SunflowerUpgradeRow*> rows;
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows())
    if (isMineNode(row)) rows.push_back(&row);
  // The plain tree over each node's first parent: leaves take the next column, a parent
  // stands over the middle of its children, each depth a row below its parent's.
  std::map<std::string_view, std::vector<std::string_view>> children;
  std::vector<std::string_view> roots;
  for (const SunflowerUpgradeRow* row : rows) {
    // A node whose named parent is not in the catalogue starts a tree of its own.
    const bool hasParent = row->parent && findSunflowerUpgrade(row->parent);
    if (hasParent) {
      children[row->parent].push_back(row->id);
    } else {
      roots.push_back(row->id);
    }
  }
  std::map<std::string_view, Vec2> plain;
  double nextColumn = 0;
  // Places a subtree and returns its column. A root with two leaves puts them in columns 0 and 1
  // (x 48 and 308, y 290) and itself at column 0.5 (x 178, y 140).
  const std::function<double(std::string_view, int)> place = [&](std::string_view id, int depth) -> double {
    double column = nextColumn;
    auto it = children.find(id);
    // The depth limit bounds the recursion; a node at depth 64 is placed as a leaf.
    if (depth < 64 && it != children.end() && !it->second.empty()) {
      const double first = place(it->second.front(), depth + 1);
      double last = first;
      for (size_t i = 1; i < it->second.size(); ++i) last = place(it->second[i], depth + 1);
      column = (first + last) / 2;
    } else {
      // Only leaves use up a column, and the counter runs on across roots, so separate trees stand
      // side by side.
      nextColumn += 1;
    }
    plain[id] = {kLeft + kColumnStep * column, kTop + kRowStep * depth};
    return column;
  };
  for (std::string_view root : roots) place(root, 0);

  std::vector<UpgradeStation> stations;
  for (const SunflowerUpgradeRow* row : rows) {
    Vec2 at = plain[row->id];
    if (seat) {
      // The map's seat wins node by node; a missing or non-finite one leaves that card on the
      // plain tree.
      if (const std::optional<Vec2> fromMap = seat(row->id); fromMap && std::isfinite(fromMap->x) && std::isfinite(fromMap->y))
        at = *fromMap;
    }
    stations.push_back({row->id, at.x, at.y, kCardWidth, kCardHeight});
  }
  return stations;
}

const UpgradeStation* MineStations::find(std::string_view id) const {
  for (const UpgradeStation& s : stations_)
    if (s.id == id) return &s;
  return nullptr;
}

const UpgradeStation* MineStations::stationAt(double x, double y) const {
  if (!std::isfinite(x) || !std::isfinite(y)) return nullptr;
  for (const UpgradeStation& s : stations_)
    if (s.contains(x, y) && visible(s.id)) return &s;
  return nullptr;
}

std::string MineStations::text(std::string_view key) const {
  return host_.text ? host_.text(key) : std::string(key);
}

std::string MineStations::name(std::string_view id) const {
  const std::string key = "sunflowerUpgrades." + std::string(id) + ".name";
  std::string t = text(key);
  // A text that comes back empty or as its own key counts as untranslated, and the id is shown
  // instead.
  return t.empty() || t == key ? std::string(id) : t;
}

bool MineStations::visible(std::string_view id) const {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row || !isMineNode(*row)) return false;
  const auto level = [this](std::string_view node) { return host_.level ? finiteLevelOf(host_.level(node)) : 0; };
  // This stands before the ownership test, so even a bought Deep Mine stays hidden below the
  // required area.
  if (id == kDeepMine && !(host_.highestArea && host_.highestArea() >= kDeepMineArea)) return false;
  if (level(id) > 0) return true;
  const std::vector<std::string> parents = UpgradeManager::computeSunflowerParentIds(id);
  if (parents.empty()) return true;
  // One bought parent is enough to reveal a node.
  return std::any_of(parents.begin(), parents.end(), [&](const std::string& p) { return level(p) > 0; });
}

bool MineStations::unlocked(std::string_view id) const {
  // A missing host callback counts as locked.
  if (!visible(id) || !host_.managerUnlocked || !host_.managerUnlocked(id)) return false;
  if (id == kDeepReqwib && !(host_.crowReqwibs && host_.crowReqwibs() >= kDeepReqwibCrowReqwibs)) return false;
  return true;
}

bool MineStations::anyBought() const {
  for (const SunflowerUpgradeRow& row : sunflowerUpgradeRows())
    if (isMineNode(row) && host_.level && finiteLevelOf(host_.level(row.id)) > 0) return true;
  return false;
}

std::string MineStations::lockedStatus(std::string_view id) const {
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row) return text("ui.locked");
  // The first unmet requirement in this order becomes the status: evolution, area, crow reqwibs,
  // then the first parent not bought. The negated comparisons make a NaN count as unmet.
  const double evolution = host_.evolution ? host_.evolution() : 0;
  const double area = host_.highestArea ? host_.highestArea() : 0;
  if (row->evolutionRequired > 0 && !(evolution >= row->evolutionRequired))
    return "EVO " + mineStationRoman(row->evolutionRequired);
  if (row->mineAreaRequired > 0 && !(area >= row->mineAreaRequired))
    return mineStationFill(text("misc.mineStationGiant"), "area", std::to_string(row->mineAreaRequired));
  if (id == kDeepReqwib && !(host_.crowReqwibs && host_.crowReqwibs() >= kDeepReqwibCrowReqwibs))
    return mineStationFill(text("misc.mineStationCrowReqwibs"), "count",
                           std::to_string(static_cast<int>(kDeepReqwibCrowReqwibs)));
  for (const std::string& parent : UpgradeManager::computeSunflowerParentIds(id))
    if (!(host_.level && finiteLevelOf(host_.level(parent)) > 0)) return mineStationUpper(name(parent));
  return text("ui.locked");
}

StationCard MineStations::card(std::string_view id, bool texts) const {
  StationCard card;
  const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
  if (!row || !isMineNode(*row)) return card;
  card.hasRow = true;
  card.visible = visible(id);
  // Without texts the lock, level, price and status lookups are skipped and those fields keep
  // their defaults.
  if (!texts) return card;
  card.unlocked = unlocked(id);
  // Capped so that a stored level above the maximum still reads as full, such as 10/10 for a
  // stored 12.
  card.level = host_.level ? std::min<double>(row->maxLevel, finiteLevelOf(host_.level(id))) : 0;
  card.maxLevel = row->maxLevel;
  // Without a price callback the catalogue's base cost and currency stand in.
  const auto [cost, currency] = host_.price ? host_.price(id) : std::pair<Decimal, std::string>{Decimal(row->cost), row->costCurrency};
  const Decimal held = host_.held ? host_.held(currency) : Decimal(0);
  card.affordable = held >= cost;
  const std::string key = "sunflowerUpgrades." + std::string(id);
  card.name = name(id);
  // Only nodes with several levels carry the counter, as in "3/10" after the name.
  if (row->maxLevel > 1) {
    const auto num = [this](double v) { return host_.formatAmount ? host_.formatAmount(Decimal(v)) : std::to_string(v); };
    card.name += " " + num(card.level) + "/" + num(row->maxLevel);
  }
  const std::string description = text(key + ".description");
  card.description = description == key + ".description" ? "" : description;
  // Tested before the lock, so a maxed card reads as owned even if its unlock rule no longer
  // holds.
  if (card.level >= card.maxLevel) {
    card.status = text("ui.owned");
    card.statusColour = kMineStatusMaxed;
  } else if (card.unlocked) {
    if (cost > Decimal(0)) {
      const std::string label = currency == "gold_ore" ? text("misc.goldOreName") : text("currencies.bruteOre");
      card.status = (host_.formatAmount ? host_.formatAmount(cost) : cost.toString()) + " " + mineStationUpper(label);
    } else {
      card.status = text("misc.mineTreasureFree");
    }
    // A partly bought card keeps its own colour whether or not the next level is affordable.
    card.statusColour = card.level > 0 ? kMineStatusPartly : card.affordable ? kMineStatusAffordable : kMineStatusExpensive;
  } else {
    card.status = lockedStatus(id);
    card.statusColour = kMineStatusLocked;
  }
  return card;
}

std::optional<StationTooltip> MineStations::tooltip(std::string_view id) const {
  const bool forge = id == "d_mine_abyssal_forge";
  if (!forge && id != "d_mine_abyssal_treasure") return std::nullopt;
  if (!visible(id)) return std::nullopt;
  const double level = host_.level ? finiteLevelOf(host_.level(id)) : 0;
  // Each level multiplies by 1.2 (forge) or 1.15 (treasure); every tenth doubles as well.
  const bool doubling = std::fmod(level + 1, 10) == 0;
  // At level 9 the next step is the tenth, so the forge gains 1.2 × 2 − 1, shown as 140 percent;
  // at level 3 it is 20.
  const double gain = (forge ? 1.2 : 1.15) * (doubling ? 2 : 1) - 1;
  // Steps taken since the last doubling: level 13 fills three of the ten squares, and level 20
  // shows an empty bar.
  const int done = static_cast<int>(std::fmod(level, 10));
  std::string bar;
  for (int i = 0; i < 10; ++i) bar += i < done ? "\u25a0" : "\u25a1";
  StationTooltip t;
  t.title = name(id);
  t.lines.push_back(
      mineStationFill(text("misc.mineAbyssalNextStep"), "percent", std::to_string(static_cast<int>(std::lround(gain * 100)))));
  t.lines.push_back(mineStationFill(mineStationFill(text("misc.mineAbyssalDoubling"), "bar", bar), "done",
                                    std::to_string(done)));
  return t;
}

bool MineStations::press(double x, double y) {
  // Cleared first, so a press that misses every card leaves nothing for the release to buy.
  pressedId_.clear();
  const UpgradeStation* s = stationAt(x, y);
  if (!s) return false;
  pressedId_ = s->id;
  activeId_ = s->id;
  activeUntilMs_ = (host_.nowMs ? host_.nowMs() : 0) + kPressedMs;
  return true;
}

bool MineStations::release(bool dragged) {
  // The pending press is consumed before any check, so every way out leaves none and a second
  // release does nothing.
  const std::string id = std::move(pressedId_);
  pressedId_.clear();
  if (dragged || id.empty()) return false;
  // The tree may have changed since the press (a reset, a load).
  if (!find(id) || !visible(id)) return false;
  if (!unlocked(id)) {
    const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
    // A maxed card skips the refusal and goes on to the purchase call.
    const bool maxed = row && host_.level && finiteLevelOf(host_.level(id)) >= row->maxLevel;
    // A bought card answers through the shop's own rule ("already owned").
    if (!maxed) {
      if (host_.refuse) host_.refuse(lockedStatus(id));
      return false;
    }
  }
  // The price is not checked here: the purchase callback decides, and its answer is the result.
  return host_.purchase && host_.purchase(id);
}

std::string MineStations::activeStationId() const {
  if (activeId_.empty()) return "";
  const double now = host_.nowMs ? host_.nowMs() : 0;
  // The card looks pressed for at least 150 ms after a quick click, and for as long as the press
  // is held.
  if (now < activeUntilMs_ || activeId_ == pressedId_) return activeId_;
  return "";
}

}  // namespace qwib
