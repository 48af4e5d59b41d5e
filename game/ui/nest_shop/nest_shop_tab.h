#pragma once
// The shop's nest tab button "N": it shows once the nest was visited (the map
// arrows' record holds `visited_map4`). A hidden tab that is open falls back to "P".
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

// Whether the record of the map arrows says the nest was visited.
bool nestShopTabUnlocked(const std::optional<Json>& clickedMapArrows);

struct NestShopTabHost {
  std::function<bool()> unlocked;
  std::function<void(bool visible)> setTabVisible;
  std::function<std::string()> currentTab;
  std::function<void(std::string_view tab)> switchTab;
};

class NestShopTab {
 public:
  explicit NestShopTab(NestShopTabHost host) : host_(std::move(host)) {}
  // Shows or hides the button when the rule's answer changed (the first call always writes).
  void update();
  bool visible() const { return visible_; }

 private:
  NestShopTabHost host_;
  bool visible_ = false;
  bool known_ = false;
};

}  // namespace qwib
