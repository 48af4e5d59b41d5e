#pragma once
// A station: a sunflower node's card at a fixed place of the field.
#include <string>

namespace qwib {

struct UpgradeStation {
  std::string id;
  double x = 0, y = 0, width = 0, height = 0;

  double centreX() const { return x + width / 2; }
  double centreY() const { return y + height / 2; }
  bool contains(double px, double py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

// The sunflower platform's rectangle (the seed generator the bird sits on).
struct PlatformRect {
  double x = 0, y = 0, width = 0, height = 0;
};

}  // namespace qwib
