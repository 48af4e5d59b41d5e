/*
 * Turns a press and release on a station into at most one purchase attempt. press stores the
 * station's id and starts the pressed look, release checks that id again and buys, and
 * activeStationId tells the drawing which card is down. Ids are kept rather than pointers, since
 * the list may change in between.
 */
#include "game/field/station_clicks.h"

#include <cmath>

#include "game/field/station_table.h"

namespace qwib {

bool StationClicks::press(double worldX, double worldY) {
  pressedId_.clear();
  const std::string view = host_.treeView ? host_.treeView() : "base";
  const UpgradeStation* s = stations_.stationAt(worldX, worldY, view, host_.visible);
  if (!s) return false;
  pressedId_ = s->id;
  activeId_ = s->id;
  activeUntilMs_ = (host_.nowMs ? host_.nowMs() : 0) + kPressedMs;
  return true;
}

bool StationClicks::release(bool dragged) {
  // Taken out before the checks, so that a second release without a new press does nothing.
  const std::string id = std::move(pressedId_);
  pressedId_.clear();
  if (dragged || id.empty()) return false;
  // The list may have been rebuilt or the view changed since the press.
  const UpgradeStation* s = stations_.find(id);
  if (!s || (host_.visible && !host_.visible(id))) return false;
  const std::string currency = host_.costCurrency ? host_.costCurrency(id) : "";
  if (host_.isFishSpecies && host_.isFishSpecies(currency)) {
    const double price = host_.costAmount ? host_.costAmount(id) : 0;
    const double held = host_.fishCount ? host_.fishCount(currency) : 0;
    // Written as a negation so that a NaN count or price is refused too.
    if (!(held >= price)) {
      if (host_.fishRefusal) host_.fishRefusal();
      return false;
    }
  }
  return host_.purchase && host_.purchase(id);
}

std::string StationClicks::activeStationId() const {
  if (activeId_.empty()) return "";
  const double now = host_.nowMs ? host_.nowMs() : 0;
  // Held down, a card stays pressed past the 150 ms.
  if (now < activeUntilMs_ || activeId_ == pressedId_) return activeId_;
  return "";
}

}  // namespace qwib
