#pragma once
// A window's opacity as its gear panel sets it: a slider of 20-100 % in steps of 2, stored
// per window by the caller's host.
#include <optional>
#include <string_view>

namespace qwib {

class Dom;
class MarkupBuilder;

void applyWindowOpacity(Dom& dom, std::string_view windowId, double opacity);
// The label, the slider and its percentage, inside the caller's panel element.
void renderWindowOpacityControls(MarkupBuilder& b, std::string_view sliderId, std::string_view valueId,
                                 double opacity);
// The slider's value as a fraction in 0.2..1; none when it holds no number.
std::optional<double> readWindowOpacitySlider(Dom& dom, std::string_view sliderId);
// Shows a stored opacity on the slider and its percentage in place: a rebuild would take the
// slider from under the pointer.
void showWindowOpacity(Dom& dom, std::string_view sliderId, std::string_view valueId, double opacity);

}  // namespace qwib
