/*
 * Derives the nest tab's visibility from the map arrows' record and passes it on to the host only
 * when it changes.
 */
#include "game/ui/nest_shop/nest_shop_tab.h"

namespace qwib {

bool nestShopTabUnlocked(const std::optional<Json>& clickedMapArrows) {
  if (!clickedMapArrows || !clickedMapArrows->is_object()) return false;
  const auto it = clickedMapArrows->find("visited_map4");
  // A missing key or a value that is not a boolean counts as not visited.
  return it != clickedMapArrows->end() && it->is_boolean() && it->get<bool>();
}

void NestShopTab::update() {
  const bool show = host_.unlocked && host_.unlocked();
  if (known_ && show == visible_) return;
  known_ = true;
  visible_ = show;
  if (host_.setTabVisible) host_.setTabVisible(show);
  if (!show && host_.currentTab && host_.currentTab() == "N" && host_.switchTab) host_.switchTab("P");
}

}  // namespace qwib
