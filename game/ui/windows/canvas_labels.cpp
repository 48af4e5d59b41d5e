/*
 * Draws outlined labels and wraps text, both by measuring with the context. Wrapping uses whatever
 * font the context has at that moment, so the caller must set it first.
 */
#include "game/ui/windows/canvas_labels.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "game/base/js_text.h"
#include "game/base/utf8.h"
#include "game/browser/canvas2d.h"

namespace qwib {

namespace {

std::string tiny5(double size) { return js::numberToString(size) + "px \"Tiny5\""; }

// The text split into whole UTF-8 characters.
std::vector<std::string> characters(std::string_view word) {
  std::vector<std::string> out;
  for (size_t i = 0; i < word.size();) {
    // The lead byte gives the character's length. A stray continuation byte counts as one, and a
    // sequence cut off at the end is clamped to the bytes left.
    size_t n = 1;
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0xF0)
      n = 4;
    else if (c >= 0xE0)
      n = 3;
    else if (c >= 0xC0)
      n = 2;
    n = std::min(n, word.size() - i);
    out.emplace_back(word.substr(i, n));
    i += n;
  }
  return out;
}

}  // namespace

void drawFittedLabel(CanvasContext& ctx, std::string_view text, double x, double y, double size, std::string_view color,
                     double maxWidth) {
  ctx.setFont(tiny5(size));
  const double width = ctx.measureText(text);
  // A size of 14 measuring 280 against a maximum of 220 becomes floor(14 × 220 ÷ 280) = 11. The
  // lower limit of 9 means a very long text can still be wider than maxWidth.
  if (width > maxWidth && width > 0) ctx.setFont(tiny5(std::max(9.0, std::floor(size * maxWidth / width))));
  const double rx = std::round(x), ry = std::round(y);
  ctx.setLineWidth(3);
  ctx.setStrokeStyle("#33271f");
  // The stroke goes first so that the fill covers its inner half and the letters keep their full
  // shape.
  ctx.strokeText(text, rx, ry);
  ctx.setFillStyle(color);
  ctx.fillText(text, rx, ry);
}

std::vector<std::string> wrapCanvasText(CanvasContext& ctx, std::string_view text, double maxWidth) {
  std::vector<std::string> lines;
  std::string line;
  const auto push = [&](std::string word) {
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (ctx.measureText(candidate) <= maxWidth) {
      line = candidate;
      return;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    if (ctx.measureText(word) <= maxWidth) {
      line = word;
      return;
    }
    for (const auto& ch : characters(word)) {
      // The check for an empty line gives each piece at least one character, even one wider than
      // maxWidth. The last piece stays in line, so the next word can join it.
      if (!line.empty() && ctx.measureText(line + ch) > maxWidth) {
        lines.push_back(line);
        line.clear();
      }
      line += ch;
    }
  };
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    if (end > i) push(std::string(text.substr(i, end - i)));
    i = end;
  }
  // Pushed unconditionally: it is the last unfinished line, or the single empty line for a blank
  // text.
  lines.push_back(line);
  return lines;
}

}  // namespace qwib
