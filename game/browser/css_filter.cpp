/*
 * Turns filter text into a list of steps, then runs that list over RGBA bytes. The parser yields a
 * function and one number for each step, or nothing at all when some part fails. Applying starts
 * by turning each step into a 3×3 matrix or a 256-entry table, so the per-pixel loop only
 * multiplies and looks up. Between steps a pixel is three unpremultiplied fractions plus an 8-bit
 * alpha, and premultiplied rounding happens only on entry and exit.
 */
#include "game/browser/css_filter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "game/base/ascii.h"

namespace qwib {
namespace {

// A CSS <number> at the start of s: [+-] digits [. digits] [e [+-] digits].
// Returns the characters used, 0 when there is none.
size_t scanNumber(std::string_view s, double& value) {
  // On a return of 0, value is left untouched. Text after the number is not judged here: the
  // caller checks it as a unit.
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  // A point counts only with a digit after it: ".5" is read whole, while "1." stops after the 1
  // and leaves "." for the caller to refuse.
  if (i + 1 < s.size() && s[i] == '.' && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    // The exponent is taken only when a digit follows, so "2e3" is 2000 but "2em" is 2 with "em"
    // left over.
    if (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) {
      while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
      i = j;
    }
  }
  // Only the scanned characters are passed on, because stod alone would also accept forms such as
  // "0x10" or "inf".
  value = std::stod(std::string(s.substr(0, i)));
  return i;
}

// An empty argument means the full effect, 1. "50%" and "0.5" both give 0.5.
std::optional<double> parseAmount(std::string_view arg) {
  if (arg.empty()) return 1.0;
  double v = 0;
  size_t n = scanNumber(arg, v);
  if (n == 0) return std::nullopt;
  std::string_view rest = arg.substr(n);
  if (rest == "%")
    v /= 100;
  else if (!rest.empty())
    return std::nullopt;
  if (v < 0 || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Unlike amounts, angles may be negative and default to 0. "0.25turn" gives 90.
std::optional<double> parseAngleDegrees(std::string_view arg) {
  if (arg.empty()) return 0.0;
  double v = 0;
  size_t n = scanNumber(arg, v);
  if (n == 0 || !std::isfinite(v)) return std::nullopt;
  std::string unit = asciiLower(arg.substr(n));
  if (unit == "deg") return v;
  if (unit == "grad") return v * 0.9;
  if (unit == "rad") return v * 180 / std::numbers::pi;
  if (unit == "turn") return v * 360;
  // Zero is the one angle allowed without a unit.
  if (unit.empty() && v == 0) return 0.0;
  return std::nullopt;
}

// A colour matrix step: r' g' b' = M · (r g b), in floating point.
using Matrix = double[3][3];

// Fills m row by row, so set needs exactly nine values. Must cover what isMatrix accepts: a
// function without its own case is computed as hue-rotate.
void colourMatrix(const CssFilter::Step& step, Matrix& m) {
  double a = step.amount;
  auto set = [&](std::initializer_list<double> v) {
    auto it = v.begin();
    for (auto& row : m)
      for (double& x : row) x = *it++;
  };
  switch (step.function) {
    case CssFilter::Function::Grayscale: {
      // k is the share of the original colour kept: 1 gives the identity, 0 the full effect.
      // Amounts above 1 act as 1. For grayscale(0.5) the first entry is 0.2126 + 0.3937 = 0.6063.
      double k = 1 - std::min(a, 1.0);
      set({0.2126 + 0.7874 * k, 0.7152 - 0.7152 * k, 0.0722 - 0.0722 * k, 0.2126 - 0.2126 * k, 0.7152 + 0.2848 * k,
           0.0722 - 0.0722 * k, 0.2126 - 0.2126 * k, 0.7152 - 0.7152 * k, 0.0722 + 0.9278 * k});
      break;
    }
    case CssFilter::Function::Sepia: {
      double k = 1 - std::min(a, 1.0);
      set({0.393 + 0.607 * k, 0.769 - 0.769 * k, 0.189 - 0.189 * k, 0.349 - 0.349 * k, 0.686 + 0.314 * k,
           0.168 - 0.168 * k, 0.272 - 0.272 * k, 0.534 - 0.534 * k, 0.131 + 0.869 * k});
      break;
    }
    // The amount is not capped: 0 gives grey, 1 the identity, and 2 makes the first row 1.787,
    // -0.715, -0.072, whose results can leave [0, 1] until the caller clamps them.
    case CssFilter::Function::Saturate:
      set({0.213 + 0.787 * a, 0.715 - 0.715 * a, 0.072 - 0.072 * a, 0.213 - 0.213 * a, 0.715 + 0.285 * a,
           0.072 - 0.072 * a, 0.213 - 0.213 * a, 0.715 - 0.715 * a, 0.072 + 0.928 * a});
      break;
    default: {  // hue-rotate
      double rad = a * std::numbers::pi / 180;
      double c = std::cos(rad), s = std::sin(rad);
      set({0.213 + c * 0.787 - s * 0.213, 0.715 - c * 0.715 - s * 0.715, 0.072 - c * 0.072 + s * 0.928,
           0.213 - c * 0.213 + s * 0.143, 0.715 + c * 0.285 + s * 0.140, 0.072 - c * 0.072 - s * 0.283,
           0.213 - c * 0.213 - s * 0.787, 0.715 - c * 0.715 + s * 0.715, 0.072 + c * 0.928 + s * 0.072});
    }
  }
}

// Rounds to nearest, halves upward.
int toByte(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A component transfer step as browsers build it: a 256-entry table, truncated.
// invert and opacity are two-value tables, brightness and contrast linear ones.
void transferTable(const CssFilter::Step& step, uint8_t* table) {
  double a = step.amount;
  double v0 = 0, v1 = 0, slope = 0, intercept = 0;
  bool linear = false;
  switch (step.function) {
    case CssFilter::Function::Invert:
      // invert(1) maps 0 to 255 and 255 to 0; invert(0.5) maps every entry to 127, from 127.5
      // truncated.
      v0 = std::min(a, 1.0), v1 = 1 - v0;
      break;
    case CssFilter::Function::Opacity:
      v0 = 0, v1 = std::min(a, 1.0);
      break;
    case CssFilter::Function::Brightness:
      linear = true, slope = a;
      break;
    default:
      // The intercept keeps mid-grey fixed: contrast(2) takes entry 100 to 200 - 127.5 = 72.5,
      // stored as 72.
      linear = true, slope = a, intercept = 0.5 - 0.5 * a;  // contrast
  }
  for (int i = 0; i < 256; ++i) {
    double c = i / 255.0;
    // The last entry takes v1 directly, since a rounding error in v0 + (v1 - v0) could fall just
    // short and lose a whole level to truncation.
    double v = linear ? slope * i + 255 * intercept : 255 * (i == 255 ? v1 : v0 + c * (v1 - v0));
    table[i] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
  }
}

bool isMatrix(CssFilter::Function f) {
  return f == CssFilter::Function::Grayscale || f == CssFilter::Function::Sepia || f == CssFilter::Function::Saturate ||
         f == CssFilter::Function::HueRotate;
}

}  // namespace

std::optional<CssFilter> parseCssFilter(std::string_view text) {
  text = trimHtmlSpace(text);
  if (asciiLower(text) == "none") return CssFilter{};
  CssFilter out;
  while (true) {
    text = trimHtmlSpace(text);
    if (text.empty()) break;
    size_t open = text.find('(');
    size_t close = text.find(')');
    // The first ")" ends the function, so nested parentheses do not parse. Spaces between
    // functions are optional, but one before "(" stays in the name and makes it unknown.
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    std::string name = asciiLower(text.substr(0, open));
    std::string_view arg = trimHtmlSpace(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
    static const std::pair<const char*, CssFilter::Function> names[] = {
        {"grayscale", CssFilter::Function::Grayscale},   {"sepia", CssFilter::Function::Sepia},
        {"saturate", CssFilter::Function::Saturate},     {"hue-rotate", CssFilter::Function::HueRotate},
        {"invert", CssFilter::Function::Invert},         {"opacity", CssFilter::Function::Opacity},
        {"brightness", CssFilter::Function::Brightness}, {"contrast", CssFilter::Function::Contrast}};
    auto it = std::find_if(std::begin(names), std::end(names), [&](const auto& p) { return name == p.first; });
    if (it == std::end(names)) return std::nullopt;
    std::optional<double> amount =
        it->second == CssFilter::Function::HueRotate ? parseAngleDegrees(arg) : parseAmount(arg);
    if (!amount) return std::nullopt;
    out.steps.push_back({it->second, *amount});
  }
  // Empty or blank text is rejected, unlike "none", which succeeds with no steps.
  if (out.steps.empty()) return std::nullopt;
  return out;
}

void applyCssFilter(const CssFilter& filter, uint8_t* rgba, size_t pixelCount) {
  if (filter.steps.empty()) return;
  struct Prepared {
    bool matrix = false;
    bool alpha = false;
    Matrix m{};
    uint8_t table[256];
  };
  std::vector<Prepared> steps(filter.steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const CssFilter::Step& s = filter.steps[i];
    steps[i].matrix = isMatrix(s.function);
    // Opacity's table is indexed by alpha; the other tables are indexed by colour.
    steps[i].alpha = s.function == CssFilter::Function::Opacity;
    if (steps[i].matrix)
      colourMatrix(s, steps[i].m);
    else
      transferTable(s, steps[i].table);
  }
  for (size_t p = 0; p < pixelCount; ++p) {
    uint8_t* px = rgba + p * 4;
    int alpha = px[3];
    // A fully transparent pixel holds no colour once premultiplied, and skipping it avoids
    // dividing by zero below.
    if (alpha == 0) {
      px[0] = px[1] = px[2] = 0;
      continue;
    }
    // The colour the browser holds: stored premultiplied, filtered unpremultiplied.
    double c[3];
    // For example, 100 at alpha 128 is held as 50, so the steps start from 50 / 128 = 0.390625,
    // not 100 / 255.
    for (int i = 0; i < 3; ++i) c[i] = toByte(px[i] * alpha / 255.0) / double(alpha);
    for (const Prepared& s : steps) {
      if (s.alpha) {
        alpha = s.table[alpha];
      } else if (s.matrix) {
        // The results go to a separate array because all three rows need the colour from before
        // the step.
        double n[3];
        for (int i = 0; i < 3; ++i) n[i] = s.m[i][0] * c[0] + s.m[i][1] * c[1] + s.m[i][2] * c[2];
        for (int i = 0; i < 3; ++i) c[i] = std::clamp(n[i], 0.0, 1.0);
      } else {
        for (double& v : c) v = s.table[toByte(std::clamp(v, 0.0, 1.0) * 255)] / 255.0;
      }
    }
    // Uses the alpha left by the steps, which opacity may have brought to 0. Otherwise the colour
    // is rounded at that alpha and divided back: 200 at alpha 255 under opacity(0.5) becomes alpha
    // 127, held as 100, and comes out as 201.
    for (int i = 0; i < 3; ++i) {
      if (alpha == 0)
        px[i] = 0;
      else if (alpha == 255)
        px[i] = static_cast<uint8_t>(toByte(c[i] * 255));
      else
        px[i] = static_cast<uint8_t>(std::min(255, toByte(toByte(c[i] * alpha) * 255.0 / alpha)));
    }
    px[3] = static_cast<uint8_t>(alpha);
  }
}

}  // namespace qwib
