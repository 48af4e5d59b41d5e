#pragma once
// Geometry helpers every window uses. The interface is scaled by CSS, so every rule
// works in unscaled pixels: a rendered size divided by the element's scale.
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

class Dom;

struct ElementScale {
  double x = 1;
  double y = 1;
};

struct WindowPlace {
  double left = 0;
  double top = 0;
};

// Rendered size ÷ layout size per axis; 1 when absent, unsized or not a positive finite ratio.
ElementScale getElementScale(Dom& dom, std::string_view id);

// "12px" for 12; the number in the browser's own text form.
std::string pixelText(double value);

// A number from a style value ("12px", "3200"); NaN when it does not start with one.
double parseStyleNumber(std::string_view text);

struct PinOptions {
  bool preferLayoutPosition = false;
  std::string clearAnimationClass;
  std::string hostId;  // empty: the offset parent
};
struct PinnedPlace {
  double left = 0;
  double top = 0;
  ElementScale scale;
};
// Writes the element's current place as left/top pixels, transform "none", right and bottom "auto".
std::optional<PinnedPlace> pinElementPosition(Dom& dom, std::string_view id, const PinOptions& options = {});

struct ClampOptions {
  std::string hostId;  // empty: the offset parent, else the viewport
  double padding = 8;
};
// Keeps the element inside its host; writes left/top only when they change. Nullopt
// for a detached or zero-size element.
std::optional<WindowPlace> clampElementIntoHost(Dom& dom, std::string_view id, const ClampOptions& options = {});

// Sets a style only when its inline value differs.
void setStyleIfChanged(Dom& dom, std::string_view id, std::string_view property, std::string_view value);

}  // namespace qwib
