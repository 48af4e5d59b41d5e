#pragma once
// Handles and small value types shared by Canvas2D, its backends and Images.
// Handles are plain integers; 0 is "none".
#include <cstdint>
#include <vector>

namespace qwib {

struct CanvasId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(CanvasId, CanvasId) = default;
};

struct ImageId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ImageId, ImageId) = default;
};

struct GradientId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(GradientId, GradientId) = default;
};

struct PatternId {
  int value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(PatternId, PatternId) = default;
};

// What drawImage and createPattern accept: an image or a canvas.
struct CanvasImageSource {
  enum class Kind : uint8_t { Image = 0, Canvas = 1 };
  Kind kind = Kind::Image;
  int id = 0;
  CanvasImageSource(ImageId image) : kind(Kind::Image), id(image.value) {}      // NOLINT: implicit on purpose
  CanvasImageSource(CanvasId canvas) : kind(Kind::Canvas), id(canvas.value) {}  // NOLINT
  friend bool operator==(CanvasImageSource, CanvasImageSource) = default;
};

// The enum orders are the wire codes of the command buffer (see canvas_commands.h).
enum class CompositeOp : uint8_t {
  SourceOver,
  SourceIn,
  SourceOut,
  SourceAtop,
  DestinationOver,
  DestinationIn,
  DestinationOut,
  DestinationAtop,
  Lighter,
  Copy,
  Xor,
  Multiply,
  Screen,
  Overlay,
  Darken,
  Lighten,
  ColorDodge,
  ColorBurn,
  HardLight,
  SoftLight,
  Difference,
  Exclusion,
  Hue,
  Saturation,
  Color,
  Luminosity,
};
enum class TextAlign : uint8_t { Start, End, Left, Right, Center };
enum class TextBaseline : uint8_t { Alphabetic, Top, Hanging, Middle, Ideographic, Bottom };
enum class LineCap : uint8_t { Butt, Round, Square };
enum class LineJoin : uint8_t { Miter, Round, Bevel };
enum class FillRule : uint8_t { NonZero, EvenOdd };
enum class PatternRepeat : uint8_t { Repeat, RepeatX, RepeatY, NoRepeat };

// The CSS / canvas keyword of each value ("source-over", "center", ...).
const char* canvasKeyword(CompositeOp v);
const char* canvasKeyword(TextAlign v);
const char* canvasKeyword(TextBaseline v);
const char* canvasKeyword(LineCap v);
const char* canvasKeyword(LineJoin v);
const char* canvasKeyword(FillRule v);
const char* canvasKeyword(PatternRepeat v);

// Unpremultiplied RGBA, row by row, as getImageData gives it. Empty when a read failed.
struct ImageData {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> data;
  bool empty() const { return data.empty(); }
};

}  // namespace qwib
