/*
 * Turns 2D canvas calls into a compact byte stream and back. The writer appends raw bytes and
 * replaces each text by a small number that is defined in the stream before its first use. The
 * reader walks the stream one opcode at a time, takes the arguments named by the layout string in
 * a shared table, and yields commands with their canvas filled in. The describing function walks
 * the same layout strings to print a command, so the table, the reader and the printer must agree.
 * String definitions and the current target live in the reader and carry over from one buffer to
 * the next.
 */
#include "game/browser/canvas_commands.h"

#include <cstring>

#include "game/base/js_text.h"

namespace qwib {

// The enumerator's value is the index into the array, so the names must stay in the order of the
// enum; the overloads below work the same way. There is no range check here: for values that come
// from a buffer, the reader calls enumInRange first.
const char* canvasKeyword(CompositeOp v) {
  static const char* const names[] = {"source-over",
                                      "source-in",
                                      "source-out",
                                      "source-atop",
                                      "destination-over",
                                      "destination-in",
                                      "destination-out",
                                      "destination-atop",
                                      "lighter",
                                      "copy",
                                      "xor",
                                      "multiply",
                                      "screen",
                                      "overlay",
                                      "darken",
                                      "lighten",
                                      "color-dodge",
                                      "color-burn",
                                      "hard-light",
                                      "soft-light",
                                      "difference",
                                      "exclusion",
                                      "hue",
                                      "saturation",
                                      "color",
                                      "luminosity"};
  return names[static_cast<int>(v)];
}
const char* canvasKeyword(TextAlign v) {
  static const char* const names[] = {"start", "end", "left", "right", "center"};
  return names[static_cast<int>(v)];
}
const char* canvasKeyword(TextBaseline v) {
  static const char* const names[] = {"alphabetic", "top", "hanging", "middle", "ideographic", "bottom"};
  return names[static_cast<int>(v)];
}
const char* canvasKeyword(LineCap v) {
  static const char* const names[] = {"butt", "round", "square"};
  return names[static_cast<int>(v)];
}
const char* canvasKeyword(LineJoin v) {
  static const char* const names[] = {"miter", "round", "bevel"};
  return names[static_cast<int>(v)];
}
const char* canvasKeyword(FillRule v) { return v == FillRule::EvenOdd ? "evenodd" : "nonzero"; }
const char* canvasKeyword(PatternRepeat v) {
  static const char* const names[] = {"repeat", "repeat-x", "repeat-y", "no-repeat"};
  return names[static_cast<int>(v)];
}

// Bytes go in exactly as they lie in memory, without padding, so a value may start at any offset.
// Cursor therefore copies values out instead of casting a pointer.
void CanvasCommandWriter::raw(const void* p, size_t n) {
  size_t at = buf_.size();
  buf_.resize(at + n);
  std::memcpy(buf_.data() + at, p, n);
}

// Returns the number that stands for the text, writing its definition the first time. The
// definition is a whole command, so the number must be obtained before the opcode of the command
// that uses it is written; otherwise the definition would land among that command's arguments.
uint32_t CanvasCommandWriter::intern(std::string_view s) {
  std::string key(s);
  if (auto it = strings_.find(key); it != strings_.end()) return it->second;
  if (strings_.size() >= kMaxStrings) {
    // The clear command has to reach the stream before numbers are handed out again from 0, so
    // that the reader forgets the old meanings at the same point. Numbers obtained before this are
    // no longer valid after it.
    op(CanvasOp::ClearStrings);
    strings_.clear();
  }
  // The map only grows between clears, so its size is the next free number: 0, 1, 2 and so on.
  uint32_t id = static_cast<uint32_t>(strings_.size());
  op(CanvasOp::DefineString);
  u32(id);
  u32(static_cast<uint32_t>(s.size()));
  raw(s.data(), s.size());
  strings_.emplace(std::move(key), id);
  return id;
}

namespace {

// How each command is laid out and shown. Layout letters:
//   i int32   g gradient id   t pattern id   k source (u8 kind + i32 id)   W width and height (2 × i32)
//   d f64   L u32 count + f64s   m u8 flag + f64 (shown when the flag is set)   s string   P pixels
//   c a l p j r R B   u8 CompositeOp, TextAlign, TextBaseline, LineCap, LineJoin, FillRule, PatternRepeat, bool
struct OpInfo {
  const char* name;
  const char* layout;
  bool property;  // shown as `name = value`
};

// Indexed by opcode, so the rows must follow the order of CanvasOp. The two string commands have
// an empty layout because the reader handles them before it looks at a layout. Each property row
// has exactly one letter, which the printing of `name = value` relies on.
constexpr OpInfo kOps[] = {
    {"", "", false},  // 0 unused
    {"defineString", "", false},
    {"clearStrings", "", false},
    {"target", "i", false},
    {"createCanvas", "iii", false},
    {"resizeCanvas", "iii", false},
    {"releaseCanvas", "i", false},
    {"createLinearGradient", "gdddd", false},
    {"createRadialGradient", "gdddddd", false},
    {"addColorStop", "gds", false},
    {"releaseGradient", "g", false},
    {"createPattern", "tkR", false},
    {"releasePattern", "t", false},
    {"save", "", false},
    {"restore", "", false},
    {"setTransform", "dddddd", false},
    {"transform", "dddddd", false},
    {"translate", "dd", false},
    {"scale", "dd", false},
    {"rotate", "d", false},
    {"resetTransform", "", false},
    {"globalAlpha", "d", true},
    {"globalCompositeOperation", "c", true},
    {"imageSmoothingEnabled", "B", true},
    {"fillStyle", "s", true},
    {"fillStyle", "g", true},
    {"fillStyle", "t", true},
    {"strokeStyle", "s", true},
    {"strokeStyle", "g", true},
    {"strokeStyle", "t", true},
    {"lineWidth", "d", true},
    {"lineCap", "p", true},
    {"lineJoin", "j", true},
    {"miterLimit", "d", true},
    {"setLineDash", "L", false},
    {"lineDashOffset", "d", true},
    {"font", "s", true},
    {"textAlign", "a", true},
    {"textBaseline", "l", true},
    {"shadowColor", "s", true},
    {"shadowBlur", "d", true},
    {"shadowOffsetX", "d", true},
    {"shadowOffsetY", "d", true},
    {"filter", "s", true},
    {"fillRect", "dddd", false},
    {"strokeRect", "dddd", false},
    {"clearRect", "dddd", false},
    {"beginPath", "", false},
    {"closePath", "", false},
    {"moveTo", "dd", false},
    {"lineTo", "dd", false},
    {"rect", "dddd", false},
    {"roundRect", "ddddd", false},
    {"arc", "dddddB", false},
    {"arcTo", "ddddd", false},
    {"ellipse", "dddddddB", false},
    {"quadraticCurveTo", "dddd", false},
    {"bezierCurveTo", "dddddd", false},
    {"fill", "r", false},
    {"stroke", "", false},
    {"clip", "r", false},
    {"drawImage", "kdd", false},
    {"drawImage", "kdddd", false},
    {"drawImage", "kdddddddd", false},
    {"fillText", "sddm", false},
    {"strokeText", "sddm", false},
    {"putImageData", "WddP", false},
    {"createReadableCanvas", "iii", false},
};
// Catches a missing or extra row, but not two rows in the wrong order.
static_assert(sizeof(kOps) / sizeof(kOps[0]) == static_cast<size_t>(CanvasOp::Count_));

// strchr also finds the terminating zero, so a zero character would count as a match; the layout
// loop ends before it gets there.
bool isEnumLetter(char c) { return std::strchr("calpjrRB", c) != nullptr; }

// Reading position in a buffer. The reading methods do not check bounds: the caller asks has() for
// the full size first, or done() before a single opcode byte.
class Cursor {
 public:
  explicit Cursor(std::span<const uint8_t> b) : b_(b) {}
  // Subtracting keeps a huge n from wrapping around, as at_ + n could. It holds as long as at_
  // never passes the end, which checking before each read ensures.
  bool has(size_t n) const { return b_.size() - at_ >= n; }
  bool done() const { return at_ >= b_.size(); }
  uint8_t u8() { return b_[at_++]; }
  template <typename T>
  T get() {
    T v;
    std::memcpy(&v, b_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  const uint8_t* ptr() const { return b_.data() + at_; }
  void skip(size_t n) { at_ += n; }

 private:
  std::span<const uint8_t> b_;
  size_t at_ = 0;
};

std::string num(double v) { return js::numberToString(v); }

// Keywords come back quoted, as a script would write them; the default case is the bool letter B,
// printed without quotes.
std::string enumText(char letter, int v) {
  switch (letter) {
    case 'c':
      return js::quoteString(canvasKeyword(static_cast<CompositeOp>(v)));
    case 'a':
      return js::quoteString(canvasKeyword(static_cast<TextAlign>(v)));
    case 'l':
      return js::quoteString(canvasKeyword(static_cast<TextBaseline>(v)));
    case 'p':
      return js::quoteString(canvasKeyword(static_cast<LineCap>(v)));
    case 'j':
      return js::quoteString(canvasKeyword(static_cast<LineJoin>(v)));
    case 'r':
      return js::quoteString(canvasKeyword(static_cast<FillRule>(v)));
    case 'R':
      return js::quoteString(canvasKeyword(static_cast<PatternRepeat>(v)));
    default:
      return v ? "true" : "false";
  }
}

// The limit is the last accepted enumerator. A new enumerator placed after it needs a change here
// as well as a name in canvasKeyword, or the reader will refuse buffers that use it.
bool enumInRange(char letter, int v) {
  int limit = 0;
  switch (letter) {
    case 'c':
      limit = static_cast<int>(CompositeOp::Luminosity);
      break;
    case 'a':
      limit = static_cast<int>(TextAlign::Center);
      break;
    case 'l':
      limit = static_cast<int>(TextBaseline::Bottom);
      break;
    case 'p':
      limit = static_cast<int>(LineCap::Square);
      break;
    case 'j':
      limit = static_cast<int>(LineJoin::Bevel);
      break;
    case 'r':
      limit = static_cast<int>(FillRule::EvenOdd);
      break;
    case 'R':
      limit = static_cast<int>(PatternRepeat::NoRepeat);
      break;
    default:
      limit = 1;
  }
  return v >= 0 && v <= limit;
}

}  // namespace

// The ints and numbers of a command are two separate queues, and ii and ni advance through them in
// the order the reader filled them. For example, fillText with numbers 10 and 20 and a cleared
// flag prints the text, 10 and 20; with the flag set and a third number 50, it prints 50 as well.
std::string describeCanvasCommand(const CanvasCommand& c) {
  const OpInfo& info = kOps[static_cast<int>(c.op)];
  std::vector<std::string> parts;
  size_t ii = 0, ni = 0;
  for (const char* l = info.layout; *l; ++l) {
    switch (*l) {
      case 'i':
        parts.push_back(std::to_string(c.ints[ii++]));
        break;
      case 'g':
        parts.push_back("gradient " + std::to_string(c.ints[ii++]));
        break;
      case 't':
        parts.push_back("pattern " + std::to_string(c.ints[ii++]));
        break;
      case 'k': {
        bool image = c.ints[ii++] == static_cast<int>(CanvasImageSource::Kind::Image);
        parts.push_back((image ? "image " : "canvas ") + std::to_string(c.ints[ii++]));
        break;
      }
      case 'W':
        parts.push_back(std::to_string(c.ints[ii]) + "x" + std::to_string(c.ints[ii + 1]));
        ii += 2;
        break;
      case 'd':
        parts.push_back(num(c.numbers[ni++]));
        break;
      case 'L': {
        std::string list = "[";
        // Takes all the numbers that are left, so no number may follow L in a layout. The list
        // starts as one bracket, hence a size above 1 means an item is already there: 4 and 2 give
        // [4, 2].
        for (; ni < c.numbers.size(); ++ni) list += (list.size() > 1 ? ", " : "") + num(c.numbers[ni]);
        parts.push_back(list + "]");
        break;
      }
      case 'm':
        if (c.ints[ii++]) parts.push_back(num(c.numbers[ni++]));
        break;
      case 's':
        parts.push_back(js::quoteString(c.text));
        break;
      // Pixels are left out of the text; the size printed for W stands for them.
      case 'P':
        break;
      default:
        parts.push_back(enumText(*l, c.ints[ii++]));
    }
  }
  std::string out = info.name;
  if (info.property) return out + " = " + (parts.empty() ? "" : parts[0]);
  out += "(";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
  return out + ")";
}

// Returns false at the first malformed or cut-off command. Commands decoded before that stay in
// out, and string definitions and target changes already made are kept.
bool CanvasCommandReader::read(std::span<const uint8_t> bytes, std::vector<CanvasCommand>& out) {
  Cursor in(bytes);
  while (!in.done()) {
    uint8_t code = in.u8();
    // Must come before the table lookup, which uses the code as an index.
    if (code == 0 || code >= static_cast<uint8_t>(CanvasOp::Count_)) return false;
    auto op = static_cast<CanvasOp>(code);
    if (op == CanvasOp::DefineString) {
      if (!in.has(8)) return false;
      uint32_t id = in.get<uint32_t>();
      uint32_t len = in.get<uint32_t>();
      if (!in.has(len)) return false;
      // Defining a number again replaces its text.
      strings_[id].assign(reinterpret_cast<const char*>(in.ptr()), len);
      in.skip(len);
      continue;
    }
    if (op == CanvasOp::ClearStrings) {
      strings_.clear();
      continue;
    }
    CanvasCommand c;
    c.op = op;
    for (const char* l = kOps[code].layout; *l; ++l) {
      char k = *l;
      if (k == 'i' || k == 'g' || k == 't') {
        if (!in.has(4)) return false;
        c.ints.push_back(in.get<int32_t>());
      } else if (k == 'k') {
        if (!in.has(5)) return false;
        c.ints.push_back(in.u8());
        c.ints.push_back(in.get<int32_t>());
      } else if (k == 'W') {
        if (!in.has(8)) return false;
        c.ints.push_back(in.get<int32_t>());
        c.ints.push_back(in.get<int32_t>());
      } else if (k == 'd') {
        if (!in.has(8)) return false;
        c.numbers.push_back(in.get<double>());
      } else if (k == 'L') {
        if (!in.has(4)) return false;
        uint32_t n = in.get<uint32_t>();
        if (!in.has(size_t{n} * 8)) return false;
        for (uint32_t i = 0; i < n; ++i) c.numbers.push_back(in.get<double>());
      } else if (k == 'm') {
        if (!in.has(9)) return false;
        int flag = in.u8();
        double v = in.get<double>();
        // The stream holds the eight value bytes even when the flag is clear, so they are always
        // consumed; the number is kept only when it counts, while the flag is kept in both cases.
        c.ints.push_back(flag);
        if (flag) c.numbers.push_back(v);
      } else if (k == 's') {
        if (!in.has(4)) return false;
        auto it = strings_.find(in.get<uint32_t>());
        if (it == strings_.end()) return false;
        c.text = it->second;
      } else if (k == 'P') {
        // Relies on W standing first in the layout, which makes the first two ints the width and
        // height. Negative sizes are refused because they would turn into huge unsigned ones. A 4
        // by 2 image takes 4 * 2 * 4 = 32 bytes.
        if (c.ints.size() < 2 || c.ints[0] < 0 || c.ints[1] < 0) return false;
        size_t n = size_t(c.ints[0]) * size_t(c.ints[1]) * 4;
        if (!in.has(n)) return false;
        c.pixels.assign(in.ptr(), in.ptr() + n);
        in.skip(n);
      } else if (isEnumLetter(k)) {
        if (!in.has(1)) return false;
        int v = in.u8();
        if (!enumInRange(k, v)) return false;
        c.ints.push_back(v);
      }
    }
    // A target change is not handed out as a command; it shows up as the canvas of the drawing
    // commands after it.
    if (op == CanvasOp::Target) {
      target_ = CanvasId{c.ints[0]};
      continue;
    }
    // Canvas lifecycles belong to their canvas; gradients and patterns to none.
    bool lifecycle = op == CanvasOp::CreateCanvas || op == CanvasOp::CreateReadableCanvas ||
                     op == CanvasOp::ResizeCanvas || op == CanvasOp::ReleaseCanvas;
    // A range test, so the gradient and pattern opcodes must stay next to each other in CanvasOp.
    bool shared = op >= CanvasOp::CreateLinearGradient && op <= CanvasOp::ReleasePattern;
    // Creating canvas 3 while canvas 1 is the target is reported for canvas 3, since a lifecycle
    // command carries its own id as its first int.
    c.canvas = lifecycle ? CanvasId{c.ints[0]} : shared ? CanvasId{} : target_;
    out.push_back(std::move(c));
  }
  return true;
}

}  // namespace qwib
