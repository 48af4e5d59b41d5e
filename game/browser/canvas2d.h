#pragma once
// 2D drawing with the CanvasRenderingContext2D vocabulary. Every call is
// recorded into one command buffer that the backend replays in order on
// flush(): in the page that is one call across the wasm boundary per frame.
// Canvases (the page's canvas element and offscreen ones), images, gradients
// and patterns are integer handles.
//
// Each canvas keeps a copy of its context state (with save/restore), so getters
// need no round trip and a property set to the value it already has is not
// recorded again. Where the browser's context has no `filter`, drawImage under a
// filter draws a copy of the source filtered in software instead (css_filter.h),
// kept per source and filter text; other drawing under a filter is then unfiltered.
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/browser/canvas_backend.h"
#include "game/browser/canvas_commands.h"
#include "game/browser/canvas_types.h"
#include "game/browser/css_filter.h"

namespace qwib {

class Images;
class Canvas2D;

struct CanvasPaint {
  enum class Kind : uint8_t { Color, Gradient, Pattern };
  Kind kind = Kind::Color;
  std::string color = "#000000";
  int id = 0;
  friend bool operator==(const CanvasPaint&, const CanvasPaint&) = default;
};

// A context's properties, with the browser's defaults.
struct CanvasState {
  double globalAlpha = 1;
  CompositeOp globalCompositeOperation = CompositeOp::SourceOver;
  bool imageSmoothingEnabled = true;
  CanvasPaint fillStyle;
  CanvasPaint strokeStyle;
  double lineWidth = 1;
  LineCap lineCap = LineCap::Butt;
  LineJoin lineJoin = LineJoin::Miter;
  double miterLimit = 10;
  std::vector<double> lineDash;
  double lineDashOffset = 0;
  std::string font = "10px sans-serif";
  TextAlign textAlign = TextAlign::Start;
  TextBaseline textBaseline = TextBaseline::Alphabetic;
  std::string shadowColor = "rgba(0, 0, 0, 0)";
  double shadowBlur = 0;
  double shadowOffsetX = 0;
  double shadowOffsetY = 0;
  std::string filter = "none";
  CssFilter parsedFilter;  // the steps of `filter`
};

// The drawing calls of one canvas. A small value: copy it freely. Calls on a
// released canvas (or a default-constructed context) do nothing.
class CanvasContext {
 public:
  CanvasContext() = default;
  CanvasId canvas() const { return id_; }
  // The current state; the defaults for a released canvas.
  const CanvasState& state() const;

  void save();
  void restore();

  void setTransform(double a, double b, double c, double d, double e, double f);
  void resetTransform();
  void transform(double a, double b, double c, double d, double e, double f);
  void translate(double x, double y);
  void scale(double x, double y);
  void rotate(double angle);

  // Values a browser ignores (alpha outside [0, 1], a negative line width, an invalid filter) are ignored here too.
  void setGlobalAlpha(double alpha);
  void setGlobalCompositeOperation(CompositeOp op);
  void setImageSmoothingEnabled(bool enabled);
  void setFillStyle(std::string_view color);
  void setFillStyle(GradientId gradient);
  void setFillStyle(PatternId pattern);
  void setStrokeStyle(std::string_view color);
  void setStrokeStyle(GradientId gradient);
  void setStrokeStyle(PatternId pattern);
  void setLineWidth(double width);
  void setLineCap(LineCap cap);
  void setLineJoin(LineJoin join);
  void setMiterLimit(double limit);
  void setLineDash(std::span<const double> segments);
  void setLineDashOffset(double offset);
  // Through the canvas's font remap when one is installed.
  void setFont(std::string_view font);
  void setTextAlign(TextAlign align);
  void setTextBaseline(TextBaseline baseline);
  void setShadowColor(std::string_view color);
  void setShadowBlur(double blur);
  void setShadowOffsetX(double x);
  void setShadowOffsetY(double y);
  void setFilter(std::string_view filter);

  void fillRect(double x, double y, double w, double h);
  void strokeRect(double x, double y, double w, double h);
  void clearRect(double x, double y, double w, double h);

  void beginPath();
  void closePath();
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void rect(double x, double y, double w, double h);
  void roundRect(double x, double y, double w, double h, double radius);
  void arc(double x, double y, double radius, double startAngle, double endAngle, bool counterclockwise = false);
  void arcTo(double x1, double y1, double x2, double y2, double radius);
  void ellipse(double x, double y, double rx, double ry, double rotation, double startAngle, double endAngle,
               bool counterclockwise = false);
  void quadraticCurveTo(double cpx, double cpy, double x, double y);
  void bezierCurveTo(double cp1x, double cp1y, double cp2x, double cp2y, double x, double y);
  void fill(FillRule rule = FillRule::NonZero);
  void stroke();
  void clip(FillRule rule = FillRule::NonZero);

  void drawImage(CanvasImageSource source, double dx, double dy);
  void drawImage(CanvasImageSource source, double dx, double dy, double dw, double dh);
  void drawImage(CanvasImageSource source, double sx, double sy, double sw, double sh, double dx, double dy, double dw,
                 double dh);

  void fillText(std::string_view text, double x, double y);
  void fillText(std::string_view text, double x, double y, double maxWidth);
  void strokeText(std::string_view text, double x, double y);
  void strokeText(std::string_view text, double x, double y, double maxWidth);
  // Width of the text in the current font (cached).
  double measureText(std::string_view text);

  ImageData getImageData(int x, int y, int width, int height);
  void putImageData(const ImageData& image, double dx, double dy);

 private:
  friend class Canvas2D;
  void setRawFont(std::string_view font);
  CanvasContext(Canvas2D* owner, CanvasId id) : owner_(owner), id_(id) {}
  void writeText(CanvasOp op, std::string_view text, double x, double y, const double* maxWidth);
  Canvas2D* owner_ = nullptr;
  CanvasId id_;
};

class Canvas2D {
 public:
  // `images` tells the software filter an image's size; without it a filtered image draws nothing.
  explicit Canvas2D(CanvasBackend& backend, const Images* images = nullptr);
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  // The page's canvas element with this id; none when there is no such canvas.
  CanvasId bindElement(std::string_view elementId, bool alpha = true);
  CanvasId createCanvas(int width, int height);
  // A canvas whose pixels are read back (a filter or tint baked by hand): kept in the page's own memory,
  // so that reading it does not wait for everything drawn on the graphics side before it.
  CanvasId createReadableCanvas(int width, int height);
  // As setting width and height: the bitmap is cleared and the context state reset.
  void resize(CanvasId canvas, int width, int height);
  void release(CanvasId canvas);
  CanvasSize size(CanvasId canvas) const;
  bool exists(CanvasId canvas) const;
  CanvasContext context(CanvasId canvas) { return CanvasContext(this, canvas); }

  GradientId createLinearGradient(double x0, double y0, double x1, double y1);
  GradientId createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1);
  void addColorStop(GradientId gradient, double offset, std::string_view color);
  void releaseGradient(GradientId gradient);
  // Drawing with (or a pattern of) a released or unknown canvas or image is a
  // programmer error: QWIB_ASSERT stops a test build.
  PatternId createPattern(CanvasImageSource source, PatternRepeat repeat = PatternRepeat::Repeat);
  void releasePattern(PatternId pattern);

  // Text width in a font, cached; the cache is dropped when fonts change.
  double measureText(std::string_view font, std::string_view text);
  void invalidateTextWidths();
  // Every font text assigned to any context passes through the remap first.
  void setFontRemap(std::function<std::string(std::string_view)> remap);
  size_t cachedTextWidths() const { return textWidths_.size(); }

  // Replays everything recorded so far. The frame driver calls it once per frame;
  // getImageData calls it itself.
  void flush();

  // Whether filters are drawn by the browser (asked once), and a switch to force
  // the software path (set it before drawing with filters).
  bool nativeFilter();
  void forceSoftwareFilter(bool force);
  size_t cachedFilteredSources() const { return filtered_.size(); }

  // Filtered copies are dropped past this many.
  static constexpr size_t kMaxFilteredSources = 512;
  static constexpr size_t kMaxTextWidths = 4096;

 private:
  friend class CanvasContext;
  CanvasId create(int width, int height, CanvasOp op);
  // Whether the source is a live handle (an image only when the images are known).
  bool liveSource(CanvasImageSource source) const;
  struct Slot {
    int width = 0;
    int height = 0;
    unsigned version = 0;  // bumped by every drawing command: filtered copies check it
    std::vector<CanvasState> stack{1};
  };
  struct Filtered {
    CanvasId canvas;
    unsigned version = 0;
  };

  Slot* slot(CanvasId id);
  const Slot* slot(CanvasId id) const;
  // The slot of the canvas that the next command draws on, switching the target when needed.
  Slot* begin(CanvasId id);
  void drawImageOn(CanvasId id, CanvasImageSource source, CanvasOp op, std::initializer_list<double> args);
  CanvasId filteredSource(CanvasImageSource source, const CanvasState& state);
  void dropFilteredFor(CanvasImageSource source);
  void releaseFiltered();

  CanvasBackend& backend_;
  const Images* images_;
  CanvasCommandWriter out_;
  std::vector<std::unique_ptr<Slot>> slots_;  // by canvas id; null once released
  CanvasId target_;
  int nextGradient_ = 1;
  int nextPattern_ = 1;
  std::unordered_map<std::string, double> textWidths_;
  std::unordered_map<std::string, Filtered> filtered_;
  size_t filteredFromCanvases_ = 0;  // entries of filtered_ whose source is a canvas: a release looks only then
  int nativeFilter_ = -1;  // unknown
  bool forceSoftware_ = false;
  std::function<std::string(std::string_view)> fontRemap_;
};

}  // namespace qwib
