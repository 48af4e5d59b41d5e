#pragma once
// Text helpers for the canvas: a label shrunk to fit, and wrapping to a width.
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

class CanvasContext;

// Tiny5 at `size`, shrunk to max(9, floor(size × maxWidth ÷ width)) when wider than
// maxWidth; stroked 3 px in "#33271f", filled in `color`, at rounded coordinates.
void drawFittedLabel(CanvasContext& ctx, std::string_view text, double x, double y, double size = 14,
                     std::string_view color = "#f6e7c9", double maxWidth = 220);

// Lines of at most maxWidth: words split on white space; a word too wide alone is
// broken between characters; an empty text gives one empty line.
std::vector<std::string> wrapCanvasText(CanvasContext& ctx, std::string_view text, double maxWidth);

}  // namespace qwib
