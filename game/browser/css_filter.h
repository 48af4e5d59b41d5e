#pragma once
// The colour functions of a CSS `filter` text, applied in software where the
// browser's 2D context has no filter of its own. Each function is the colour
// matrix or component transfer of the Filter Effects definitions; they compose
// left to right, and every step clamps its result to [0, 1]. As in browsers,
// the matrices (grayscale, sepia, saturate, hue-rotate) are computed in floating
// point and the transfers (invert, opacity, brightness, contrast) are 8-bit
// tables, truncated.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qwib {

struct CssFilter {
  enum class Function : uint8_t { Grayscale, Sepia, Saturate, HueRotate, Invert, Opacity, Brightness, Contrast };
  struct Step {
    Function function;
    double amount;  // a fraction (1 = 100%), or degrees for hue-rotate
  };
  std::vector<Step> steps;  // empty: "none"
};

// nullopt for a text a browser would reject (unknown function, bad number or
// unit, negative amount). Functions other than the colour ones (blur,
// drop-shadow, url) are rejected too: nothing here can draw them.
std::optional<CssFilter> parseCssFilter(std::string_view text);

// Filters unpremultiplied RGBA pixels (as getImageData gives them) in place.
// Pixels are taken and given back as a canvas holds them, premultiplied in
// 8 bits, so a semi-transparent pixel comes out as getImageData shows the
// browser's own filtering of it.
void applyCssFilter(const CssFilter& filter, uint8_t* rgba, size_t pixelCount);

}  // namespace qwib
