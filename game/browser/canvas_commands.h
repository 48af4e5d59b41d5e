#pragma once
// The wire format of Canvas2D's command buffer, its writer, and a reader that
// turns a buffer back into readable records (the fake backend and the tests).
//
// A command is one opcode byte followed by its arguments, little-endian and
// unaligned: i32, u8, f64, and strings as the u32 id of a string defined
// earlier in the stream by DefineString (u32 id, u32 byte length, UTF-8).
// The string table lives on both sides across flushes; ClearStrings empties it.
// web/lib/canvas.js replays the same format: keep the two in step.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/browser/canvas_types.h"

namespace qwib {

enum class CanvasOp : uint8_t {
  DefineString = 1,      // u32 id, u32 length, bytes
  ClearStrings,          //
  Target,                // i32 canvas: the canvas later commands draw on
  CreateCanvas,          // i32 canvas, i32 width, i32 height
  ResizeCanvas,          // i32 canvas, i32 width, i32 height
  ReleaseCanvas,         // i32 canvas
  CreateLinearGradient,  // i32 gradient, f64 x0 y0 x1 y1
  CreateRadialGradient,  // i32 gradient, f64 x0 y0 r0 x1 y1 r1
  AddColorStop,          // i32 gradient, f64 offset, str colour
  ReleaseGradient,       // i32 gradient
  CreatePattern,         // i32 pattern, u8 source kind, i32 source, u8 repeat
  ReleasePattern,        // i32 pattern
  Save,
  Restore,
  SetTransform,  // f64 a b c d e f
  Transform,     // f64 a b c d e f
  Translate,     // f64 x y
  Scale,         // f64 x y
  Rotate,        // f64 angle
  ResetTransform,
  GlobalAlpha,     // f64
  Composite,       // u8 CompositeOp
  ImageSmoothing,  // u8 bool
  FillColor,       // str
  FillGradient,    // i32 gradient
  FillPattern,     // i32 pattern
  StrokeColor,     // str
  StrokeGradient,  // i32 gradient
  StrokePattern,   // i32 pattern
  LineWidth,       // f64
  LineCapOp,       // u8 LineCap
  LineJoinOp,      // u8 LineJoin
  MiterLimit,      // f64
  LineDash,        // u32 count, f64 × count
  LineDashOffset,  // f64
  Font,            // str
  TextAlignOp,     // u8 TextAlign
  TextBaselineOp,  // u8 TextBaseline
  ShadowColor,     // str
  ShadowBlur,      // f64
  ShadowOffsetX,   // f64
  ShadowOffsetY,   // f64
  Filter,          // str
  FillRect,        // f64 x y w h
  StrokeRect,      // f64 x y w h
  ClearRect,       // f64 x y w h
  BeginPath,
  ClosePath,
  MoveTo,            // f64 x y
  LineTo,            // f64 x y
  Rect,              // f64 x y w h
  RoundRect,         // f64 x y w h radius
  Arc,               // f64 x y r start end, u8 counterclockwise
  ArcTo,             // f64 x1 y1 x2 y2 r
  Ellipse,           // f64 x y rx ry rotation start end, u8 counterclockwise
  QuadraticCurveTo,  // f64 cpx cpy x y
  BezierCurveTo,     // f64 cp1x cp1y cp2x cp2y x y
  Fill,              // u8 FillRule
  Stroke,
  Clip,             // u8 FillRule
  DrawImage,        // u8 kind, i32 source, f64 dx dy
  DrawImageScaled,  // u8 kind, i32 source, f64 dx dy dw dh
  DrawImageSub,     // u8 kind, i32 source, f64 sx sy sw sh dx dy dw dh
  FillText,         // str text, f64 x y, u8 has max, f64 max width
  StrokeText,       // str text, f64 x y, u8 has max, f64 max width
  PutImageData,     // i32 width, i32 height, f64 dx dy, width × height × 4 bytes
  CreateReadableCanvas,  // i32 canvas, i32 width, i32 height: one whose pixels are read back
  Count_
};

class CanvasCommandWriter {
 public:
  // Strings are interned: the table is emptied once it holds this many.
  static constexpr size_t kMaxStrings = 4096;

  void op(CanvasOp o) { u8(static_cast<uint8_t>(o)); }
  void u8(uint8_t v) { buf_.push_back(v); }
  void i32(int32_t v) { raw(&v, 4); }
  void u32(uint32_t v) { raw(&v, 4); }
  void f64(double v) { raw(&v, 8); }
  void raw(const void* p, size_t n);
  // The id of a string, defining it in the stream first when new. Call before
  // the opcode of the command that uses it (a command carries one string at most).
  uint32_t intern(std::string_view s);

  const std::vector<uint8_t>& bytes() const { return buf_; }
  bool empty() const { return buf_.empty(); }
  void clearBytes() { buf_.clear(); }

 private:
  std::vector<uint8_t> buf_;
  std::unordered_map<std::string, uint32_t> strings_;
};

// One decoded command. Handles, sizes and enum codes are in ints, the rest in
// numbers; text is the command's string, pixels the PutImageData payload.
struct CanvasCommand {
  CanvasOp op = CanvasOp::Save;
  CanvasId canvas;  // the canvas it applies to; none for gradients and patterns
  std::vector<int> ints;
  std::vector<double> numbers;
  std::string text;
  std::vector<uint8_t> pixels;
};

// Readable form: `fillRect(0, 0, 4, 4)`, `fillStyle = "#ff0000"`, `drawImage(image 2, 0, 0)`.
std::string describeCanvasCommand(const CanvasCommand& c);

class CanvasCommandReader {
 public:
  // Decodes a whole buffer; false (with what was read so far) on a malformed one.
  bool read(std::span<const uint8_t> bytes, std::vector<CanvasCommand>& out);

 private:
  std::unordered_map<uint32_t, std::string> strings_;
  CanvasId target_;
};

}  // namespace qwib
