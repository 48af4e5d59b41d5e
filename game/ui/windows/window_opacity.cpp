/*
 * Turns an opacity fraction into styles, slider markup and percentage text, and reads the slider
 * back as a fraction. It stores nothing: the caller carries the value between these functions.
 */
#include "game/ui/windows/window_opacity.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/js_text.h"
#include "game/browser/dom.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"

namespace qwib {

// The style and the CSS variable get the same text, so rules that read the variable agree with the
// element's own opacity.
void applyWindowOpacity(Dom& dom, std::string_view windowId, double opacity) {
  const std::string value = js::numberToString(opacity);
  dom.setStyle(windowId, "opacity", value);
  dom.setCssVariable(windowId, "window-ui-opacity", value);
}

void renderWindowOpacityControls(MarkupBuilder& b, std::string_view sliderId, std::string_view valueId,
                                 double opacity) {
  // Rounding hides floating-point tails: 0.58 * 100 falls just below 58 and would otherwise print
  // as a long decimal.
  const std::string percent = js::numberToString(std::round(opacity * 100));
  b.open("span").attr("class", "window-ui-config-label").text(translateText("misc.uiOpacity")).close();
  b.open("input").attr("type", "range").attr("id", sliderId).attr("min", "20").attr("max", "100");
  b.attr("step", "2").attr("value", percent).close();
  b.open("span").attr("id", valueId).attr("class", "window-ui-config-value").text(percent + "%").close();
}

// The clamp comes before the division, so 150 reads as 1 and 5 as 0.2.
std::optional<double> readWindowOpacitySlider(Dom& dom, std::string_view sliderId) {
  const double value = js::stringToNumber(dom.inputValue(sliderId).value_or(""));
  if (!std::isfinite(value)) return std::nullopt;
  return std::clamp(value, 20.0, 100.0) / 100;
}

void showWindowOpacity(Dom& dom, std::string_view sliderId, std::string_view valueId, double opacity) {
  const std::string percent = js::numberToString(std::round(opacity * 100));
  dom.setAttribute(sliderId, "value", percent);
  dom.setText(valueId, percent + "%");
}

}  // namespace qwib
