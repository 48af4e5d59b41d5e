/*
 * Holds levels, currencies, fish and items in public maps that a test fills directly or through
 * the setters. Reads of levels, fish and items go through find, which keeps a missing entry apart
 * from a stored zero, and spending fish or items goes through take, which changes nothing unless
 * the full amount is there. Counters and lists only grow, so a test compares them with an earlier
 * value or starts from a fresh host.
 */
#pragma once
// An UpgradeHost over plain maps, with every gate and special currency settable
// and every call of feedback recorded.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/economy/upgrades/upgrade_host.h"

namespace qwib {

class FakeUpgradeHost : public UpgradeHost {
 public:
  std::map<std::string, double, std::less<>> shop, sunflower;
  std::map<std::string, Decimal, std::less<>> currencies;
  std::map<std::string, double, std::less<>> fish, items;
  double echoVersion = 1;
  double evolution = 0;
  double parrotReqwibs = 0;
  double nest = 0;
  double mineArea = 0;
  double fishCaught = 0;
  bool sparrow = false;
  std::vector<std::string> texts;  // float text keys
  std::vector<std::string> purchased;
  int clicks = 0, saves = 0, requests = 0, drainToggles = 0;

  std::optional<double> storedShopLevel(std::string_view id) const override { return find(shop, id); }
  void setShopLevel(std::string_view id, double level) override { shop[std::string(id)] = level; }
  // Mutable because the const reader below raises it. The revision walks the map directly and does
  // not count as a read, so a test can tell a check for changes from a real lookup of a level.
  mutable int sunflowerReads = 0;
  std::optional<double> storedSunflowerLevel(std::string_view id) const override {
    ++sunflowerReads;
    return find(sunflower, id);
  }
  // Derived from the levels themselves, so that a test that writes `sunflower` directly is followed too.
  std::optional<uint64_t> sunflowerLevelsRevision() const override {
    // Mixes in each id and its level by xor and multiply; unsigned overflow wraps by definition.
    // The map iterates in key order, so the order of insertion does not affect the result.
    uint64_t h = 1469598103934665603ull;
    for (const auto& [id, level] : sunflower) {
      for (char c : id) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
      // Levels count to three decimals: 1.5 enters as 1500, while 1.0001 is cut to 1000 and hashes
      // like 1.
      h = (h ^ static_cast<uint64_t>(level * 1000)) * 1099511628211ull;
    }
    return h;
  }
  void setSunflowerLevel(std::string_view id, double level) override { sunflower[std::string(id)] = level; }
  double echoUpgradeLevelVersion() const override { return echoVersion; }
  void setEchoUpgradeLevelVersion(double version) override { echoVersion = version; }
  Decimal currency(std::string_view key) const override {
    auto it = currencies.find(key);
    return it == currencies.end() ? Decimal(0) : it->second;
  }
  void setCurrency(std::string_view key, const Decimal& amount) override { currencies[std::string(key)] = amount; }
  double evolutionCount() const override { return evolution; }
  // Clearing the flag is not enough to lock it: an evolution count of 1 or more also unlocks.
  bool sparrowUnlocked() const override { return sparrow || evolution >= 1; }
  double parrotReqwibCount() const override { return parrotReqwibs; }
  double nestTier() const override { return nest; }
  double mineHighestArea() const override { return mineArea; }
  double totalFishCaught() const override { return fishCaught; }
  double fishCount(std::string_view id) const override { return find(fish, id).value_or(0); }
  bool consumeFish(std::string_view id, double n) override { return take(fish, id, n); }
  double itemCount(std::string_view id) const override { return find(items, id).value_or(0); }
  bool consumeItem(std::string_view id, double n) override { return take(items, id, n); }
  void playClick() override { ++clicks; }
  void floatText(std::string_view key, std::string_view, std::string_view) override { texts.emplace_back(key); }
  void requestSave() override { ++requests; }
  void saveNow() override { ++saves; }
  void toggleSparrowDrain() override { ++drainToggles; }
  void onSunflowerPurchased(std::string_view id, bool) override { purchased.emplace_back(id); }

  // Writes level 1 straight into the map, replacing any higher level, and bypasses
  // onSunflowerPurchased, so purchased does not grow.
  void own(std::initializer_list<const char*> ids) {
    for (const char* id : ids) sunflower[id] = 1;
  }

 private:
  static std::optional<double> find(const std::map<std::string, double, std::less<>>& map, std::string_view id) {
    auto it = map.find(id);
    return it == map.end() ? std::nullopt : std::optional<double>(it->second);
  }
  // With 3 held, taking 3 succeeds and leaves an entry of 0, while taking 4 returns false and
  // leaves 3. A missing id is refused even for an amount of 0.
  static bool take(std::map<std::string, double, std::less<>>& map, std::string_view id, double n) {
    auto it = map.find(id);
    if (it == map.end() || it->second < n) return false;
    it->second -= n;
    return true;
  }
};

}  // namespace qwib
