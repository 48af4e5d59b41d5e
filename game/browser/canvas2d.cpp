/*
 * Records canvas calls as a byte stream of commands and hands them to the backend in batches, so
 * drawing takes effect only at a flush. Canvas2D owns the stream, the ids and one slot per live
 * canvas; a CanvasContext is a light handle that looks its slot up on each call and does nothing
 * when the slot is gone. The slot mirrors the browser's state stack, which lets property setters
 * skip unchanged values, and counts pixel changes in a version. Where the browser has no canvas
 * filter, image draws go through filtered copies that are cached against that version. Reading
 * pixels back flushes first.
 */
#include "game/browser/canvas2d.h"

#include <algorithm>
#include <cmath>

#include "game/base/check.h"
#include "game/browser/images.h"

namespace qwib {
namespace {

const CanvasState kDefaultState;

bool finite(double v) { return std::isfinite(v); }

}  // namespace

// ---- Canvas2D ----

Canvas2D::Canvas2D(CanvasBackend& backend, const Images* images) : backend_(backend), images_(images) {
  // The empty slot keeps ids equal to slot indexes while making 0, the value of a default
  // CanvasId, resolve to no canvas.
  slots_.emplace_back();  // id 0 is "none"
  backend_.attach(this);
}

Canvas2D::~Canvas2D() { backend_.attach(nullptr); }

// Null for id 0, for an id out of range and for a released canvas, whose slot stays in the vector
// as an empty pointer. Ids are therefore not handed out again, and a stale handle cannot reach a
// newer canvas.
Canvas2D::Slot* Canvas2D::slot(CanvasId id) {
  if (id.value <= 0 || static_cast<size_t>(id.value) >= slots_.size()) return nullptr;
  return slots_[id.value].get();
}

const Canvas2D::Slot* Canvas2D::slot(CanvasId id) const { return const_cast<Canvas2D*>(this)->slot(id); }

// Makes `id` the target of the commands that follow, writing a Target command only when the target
// changes. Context methods call it before their own opcode; without it the command would land on
// whichever canvas was drawn to last.
Canvas2D::Slot* Canvas2D::begin(CanvasId id) {
  Slot* s = slot(id);
  if (s && !(target_ == id)) {
    out_.op(CanvasOp::Target);
    out_.i32(id.value);
    target_ = id;
  }
  return s;
}

// Unlike createCanvas this asks the backend at once, because the size comes from the page's
// element. The slot is added only on success, so after a failure the same id serves the next
// canvas.
CanvasId Canvas2D::bindElement(std::string_view elementId, bool alpha) {
  CanvasId id{static_cast<int>(slots_.size())};
  CanvasSize size;
  if (!backend_.bindElement(id, elementId, alpha, size)) return {};
  auto s = std::make_unique<Slot>();
  s->width = size.width;
  s->height = size.height;
  slots_.push_back(std::move(s));
  return id;
}

CanvasId Canvas2D::createCanvas(int width, int height) { return create(width, height, CanvasOp::CreateCanvas); }

CanvasId Canvas2D::createReadableCanvas(int width, int height) {
  return create(width, height, CanvasOp::CreateReadableCanvas);
}

// Only records the creation, so the id can be used in later commands straight away: the stream
// replays in order and the canvas exists by the time they run. Negative sizes become 0.
CanvasId Canvas2D::create(int width, int height, CanvasOp op) {
  width = std::max(0, width);
  height = std::max(0, height);
  CanvasId id{static_cast<int>(slots_.size())};
  auto s = std::make_unique<Slot>();
  s->width = width;
  s->height = height;
  slots_.push_back(std::move(s));
  out_.op(op);
  out_.i32(id.value);
  out_.i32(width);
  out_.i32(height);
  return id;
}

void Canvas2D::resize(CanvasId canvas, int width, int height) {
  Slot* s = slot(canvas);
  if (!s) return;
  s->width = std::max(0, width);
  s->height = std::max(0, height);
  // Setting a canvas's size resets its context in the browser, so the mirrored stack goes back to
  // a single default state. If old values stayed here, a setter could take a needed change for a
  // repeat and skip it.
  s->stack.assign(1, CanvasState{});
  ++s->version;
  out_.op(CanvasOp::ResizeCanvas);
  out_.i32(canvas.value);
  out_.i32(s->width);
  out_.i32(s->height);
}

// Filtered copies made from this canvas go first, while its id still resolves. Forgetting the
// target afterwards keeps target_ from naming a canvas that is gone. A second release of the same
// id does nothing.
void Canvas2D::release(CanvasId canvas) {
  if (!slot(canvas)) return;
  dropFilteredFor(canvas);
  slots_[canvas.value].reset();
  if (target_ == canvas) target_ = {};
  out_.op(CanvasOp::ReleaseCanvas);
  out_.i32(canvas.value);
}

CanvasSize Canvas2D::size(CanvasId canvas) const {
  const Slot* s = slot(canvas);
  return s ? CanvasSize{s->width, s->height} : CanvasSize{};
}

bool Canvas2D::exists(CanvasId canvas) const { return slot(canvas) != nullptr; }

// Without an image registry there is nothing to check image ids against, so they all pass. Canvas
// ids are looked up in the slots either way.
bool Canvas2D::liveSource(CanvasImageSource source) const {
  if (source.kind == CanvasImageSource::Kind::Canvas) return exists(CanvasId{source.id});
  return !images_ || images_->exists(ImageId{source.id});
}

GradientId Canvas2D::createLinearGradient(double x0, double y0, double x1, double y1) {
  GradientId id{nextGradient_++};
  out_.op(CanvasOp::CreateLinearGradient);
  out_.i32(id.value);
  for (double v : {x0, y0, x1, y1}) out_.f64(v);
  return id;
}

GradientId Canvas2D::createRadialGradient(double x0, double y0, double r0, double x1, double y1, double r1) {
  GradientId id{nextGradient_++};
  out_.op(CanvasOp::CreateRadialGradient);
  out_.i32(id.value);
  for (double v : {x0, y0, r0, x1, y1, r1}) out_.f64(v);
  return id;
}

void Canvas2D::addColorStop(GradientId gradient, double offset, std::string_view color) {
  // The range test is negated as a whole so that a NaN offset, which fails both comparisons, is
  // dropped as well.
  if (!gradient || !(offset >= 0 && offset <= 1)) return;  // the browser throws on these
  uint32_t s = out_.intern(color);
  out_.op(CanvasOp::AddColorStop);
  out_.i32(gradient.value);
  out_.f64(offset);
  out_.u32(s);
}

void Canvas2D::releaseGradient(GradientId gradient) {
  if (!gradient) return;
  out_.op(CanvasOp::ReleaseGradient);
  out_.i32(gradient.value);
}

PatternId Canvas2D::createPattern(CanvasImageSource source, PatternRepeat repeat) {
  QWIB_ASSERT(liveSource(source), "createPattern of a released or unknown canvas or image");
  PatternId id{nextPattern_++};
  out_.op(CanvasOp::CreatePattern);
  out_.i32(id.value);
  out_.u8(static_cast<uint8_t>(source.kind));
  out_.i32(source.id);
  out_.u8(static_cast<uint8_t>(repeat));
  return id;
}

void Canvas2D::releasePattern(PatternId pattern) {
  if (!pattern) return;
  out_.op(CanvasOp::ReleasePattern);
  out_.i32(pattern.value);
}

// The remapped text is what the state stores and compares, so two font strings that remap to the
// same result cause only one Font command.
void CanvasContext::setFont(std::string_view font) {
  if (owner_ && owner_->fontRemap_) {
    setRawFont(owner_->fontRemap_(font));
  } else {
    setRawFont(font);
  }
}

// Canvas states keep the font text they already hold; drawing picks up a new function at the next
// setFont.
void Canvas2D::setFontRemap(std::function<std::string(std::string_view)> remap) { fontRemap_ = std::move(remap); }

double Canvas2D::measureText(std::string_view rawFont, std::string_view text) {
  std::string remapped;
  if (fontRemap_) remapped = fontRemap_(rawFont);
  std::string_view font = fontRemap_ ? std::string_view(remapped) : rawFont;
  // The font's length in front keeps the two parts apart: font "ab" with text "c" gives "2:abc",
  // font "a" with text "bc" gives "1:abc". Without it both would share one cached width.
  std::string key = std::to_string(font.size());
  key += ':';
  key += font;
  key += text;
  if (auto it = textWidths_.find(key); it != textWidths_.end()) return it->second;
  // At the limit the whole cache is emptied instead of evicting single entries; widths still in
  // use are simply measured again.
  if (textWidths_.size() >= kMaxTextWidths) textWidths_.clear();
  double w = backend_.measureText(font, text);
  textWidths_.emplace(std::move(key), w);
  return w;
}

void Canvas2D::invalidateTextWidths() { textWidths_.clear(); }

// Hands the recorded commands to the backend and starts a new batch. Clearing the target makes the
// next call write a Target command again, so a batch does not depend on where the previous one
// ended.
void Canvas2D::flush() {
  if (out_.empty()) return;
  backend_.replay(out_.bytes());
  out_.clearBytes();
  target_ = {};
}

bool Canvas2D::nativeFilter() {
  if (forceSoftware_) return false;
  // A negative value means the backend has not been asked yet; its answer is then kept as 0 or 1.
  if (nativeFilter_ < 0) nativeFilter_ = backend_.nativeFilter() ? 1 : 0;
  return nativeFilter_ == 1;
}

void Canvas2D::forceSoftwareFilter(bool force) { forceSoftware_ = force; }

// Gives a canvas holding `source` with the state's filter applied to its pixels, reusing an
// earlier copy while the source is unchanged. The answer is the empty id when there is nothing to
// draw: an image that has not loaded, a missing canvas or a zero size.
CanvasId Canvas2D::filteredSource(CanvasImageSource source, const CanvasState& state) {
  int width = 0, height = 0;
  unsigned version = 0;
  if (source.kind == CanvasImageSource::Kind::Image) {
    if (!images_) return {};
    ImageInfo info = images_->info(ImageId{source.id});
    if (info.state != ImageState::Loaded) return {};
    width = info.width;
    height = info.height;
    // The load count plays the part a slot's version plays for canvases: an image loaded again
    // makes its old copy stale.
    version = static_cast<unsigned>(info.loads);
  } else {
    const Slot* s = slot(CanvasId{source.id});
    if (!s) return {};
    width = s->width;
    height = s->height;
    version = s->version;
  }
  if (width <= 0 || height <= 0) return {};

  // The letter keeps image 5 and canvas 5 apart, and the filter text lets one source have several
  // copies, one for each filter in use.
  std::string key =
      (source.kind == CanvasImageSource::Kind::Image ? "i" : "c") + std::to_string(source.id) + ":" + state.filter;
  CanvasId copy;
  if (auto it = filtered_.find(key); it != filtered_.end() && exists(it->second.canvas)) {
    CanvasSize have = size(it->second.canvas);
    if (it->second.version == version && have.width == width && have.height == height) return it->second.canvas;
    // A stale copy keeps its canvas. The resize also wipes its pixels, so nothing of the old
    // picture shows through transparent parts of the new one.
    copy = it->second.canvas;
    resize(copy, width, height);
  } else {
    // At the limit all copies are released before a new one is made, which bounds the number of
    // hidden canvases.
    if (filtered_.size() >= kMaxFilteredSources) releaseFiltered();
    copy = createReadableCanvas(width, height);
  }
  // The copy is in its default state with no filter, so this drawImage does not come back into
  // filteredSource. getImageData then flushes, which makes the drawing real before its pixels are
  // read.
  CanvasContext ctx = context(copy);
  ctx.drawImage(source, 0, 0);
  ImageData pixels = ctx.getImageData(0, 0, width, height);
  if (!pixels.empty()) {
    applyCssFilter(state.parsedFilter, pixels.data.data(), pixels.data.size() / 4);
    // putImageData replaces pixels instead of blending them, so areas the filter made more
    // transparent do not keep the unfiltered picture beneath.
    ctx.putImageData(pixels, 0, 0);
  }
  // The counter goes up only for a new key; refreshing an existing entry must not count twice,
  // since dropFilteredFor takes off one for each entry it erases.
  if (filtered_.insert_or_assign(key, Filtered{copy, version}).second && source.kind == CanvasImageSource::Kind::Canvas)
    ++filteredFromCanvases_;
  return copy;
}

void Canvas2D::dropFilteredFor(CanvasImageSource source) {
  // Most releases are of canvases nothing was filtered from: a map's tiles and slices go by the hundred.
  if (source.kind != CanvasImageSource::Kind::Canvas || filteredFromCanvases_ == 0) return;
  // The colon ends the id, so dropping canvas 1 with the prefix "c1:" leaves the copies of canvas
  // 12 alone.
  std::string prefix = "c" + std::to_string(source.id) + ":";
  std::vector<CanvasId> drop;
  for (auto it = filtered_.begin(); it != filtered_.end();) {
    if (it->first.compare(0, prefix.size(), prefix) == 0) {
      drop.push_back(it->second.canvas);
      it = filtered_.erase(it);
      --filteredFromCanvases_;
    } else {
      ++it;
    }
  }
  // The copies are released only after the loop, because release calls back into dropFilteredFor,
  // which may erase from the same map while it is being walked.
  for (CanvasId c : drop) release(c);
}

void Canvas2D::releaseFiltered() {
  // The map is emptied and the counter zeroed before the first release, so the nested
  // dropFilteredFor calls return at once and do not touch the entries being walked.
  auto all = std::move(filtered_);
  filtered_.clear();
  filteredFromCanvases_ = 0;
  for (auto& [key, f] : all) release(f.canvas);
}

// ---- CanvasContext ----

const CanvasState& CanvasContext::state() const {
  // A context with no owner or a released canvas reads as the default state, so callers need no
  // null check. The reference is into the stack and goes stale with save, restore or resize.
  const Canvas2D::Slot* s = owner_ ? owner_->slot(id_) : nullptr;
  return s ? s->stack.back() : kDefaultState;
}

// Opens a context method: it leaves quietly when the canvas is gone, otherwise provides `s`, the
// slot, and `st`, the current state. The cast silences the unused warning in methods that need
// only the slot.
#define QWIB_SLOT_OR_RETURN()                               \
  Canvas2D::Slot* s = owner_ ? owner_->slot(id_) : nullptr; \
  if (!s) return;                                           \
  CanvasState& st = s->stack.back();                        \
  (void)st

namespace {

void numbers(CanvasCommandWriter& out, std::initializer_list<double> values) {
  for (double v : values) out.f64(v);
}

}  // namespace

void CanvasContext::save() {
  QWIB_SLOT_OR_RETURN();
  // push_back copies an element of its own vector correctly, but `st` may dangle once the stack
  // has grown, so it must not be used after this line.
  s->stack.push_back(st);
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Save);
}

void CanvasContext::restore() {
  QWIB_SLOT_OR_RETURN();
  // The bottom entry is the canvas's own state and has to stay, since state() and the setters read
  // stack.back() without checking.
  if (s->stack.size() < 2) return;  // nothing saved: the browser ignores it too
  s->stack.pop_back();
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Restore);
}

// Defines calls that take only numbers and change no pixels: the opcode, then the arguments in
// order as doubles. The version stays as it is, so filtered copies of the canvas remain valid.
#define QWIB_SIMPLE_CALL(method, opcode, params, ...) \
  void CanvasContext::method params {                 \
    QWIB_SLOT_OR_RETURN();                            \
    owner_->begin(id_);                               \
    owner_->out_.op(CanvasOp::opcode);                \
    numbers(owner_->out_, {__VA_ARGS__});             \
  }

QWIB_SIMPLE_CALL(setTransform, SetTransform, (double a, double b, double c, double d, double e, double f), a, b, c, d,
                 e, f)
QWIB_SIMPLE_CALL(transform, Transform, (double a, double b, double c, double d, double e, double f), a, b, c, d, e, f)
QWIB_SIMPLE_CALL(translate, Translate, (double x, double y), x, y)
QWIB_SIMPLE_CALL(scale, Scale, (double x, double y), x, y)
QWIB_SIMPLE_CALL(rotate, Rotate, (double angle), angle)
QWIB_SIMPLE_CALL(resetTransform, ResetTransform, ())
QWIB_SIMPLE_CALL(beginPath, BeginPath, ())
QWIB_SIMPLE_CALL(closePath, ClosePath, ())
QWIB_SIMPLE_CALL(moveTo, MoveTo, (double x, double y), x, y)
QWIB_SIMPLE_CALL(lineTo, LineTo, (double x, double y), x, y)
QWIB_SIMPLE_CALL(rect, Rect, (double x, double y, double w, double h), x, y, w, h)
QWIB_SIMPLE_CALL(roundRect, RoundRect, (double x, double y, double w, double h, double r), x, y, w, h, r)
QWIB_SIMPLE_CALL(arcTo, ArcTo, (double x1, double y1, double x2, double y2, double r), x1, y1, x2, y2, r)
QWIB_SIMPLE_CALL(quadraticCurveTo, QuadraticCurveTo, (double cpx, double cpy, double x, double y), cpx, cpy, x, y)
QWIB_SIMPLE_CALL(bezierCurveTo, BezierCurveTo, (double cp1x, double cp1y, double cp2x, double cp2y, double x, double y),
                 cp1x, cp1y, cp2x, cp2y, x, y)
#undef QWIB_SIMPLE_CALL

// Calls that change pixels also bump the canvas's version.
#define QWIB_DRAW_CALL(method, opcode, params, ...) \
  void CanvasContext::method params {               \
    QWIB_SLOT_OR_RETURN();                          \
    owner_->begin(id_);                             \
    owner_->out_.op(CanvasOp::opcode);              \
    numbers(owner_->out_, {__VA_ARGS__});           \
    ++s->version;                                   \
  }

QWIB_DRAW_CALL(fillRect, FillRect, (double x, double y, double w, double h), x, y, w, h)
QWIB_DRAW_CALL(strokeRect, StrokeRect, (double x, double y, double w, double h), x, y, w, h)
QWIB_DRAW_CALL(clearRect, ClearRect, (double x, double y, double w, double h), x, y, w, h)
QWIB_DRAW_CALL(stroke, Stroke, ())
#undef QWIB_DRAW_CALL

void CanvasContext::arc(double x, double y, double radius, double startAngle, double endAngle, bool ccw) {
  QWIB_SLOT_OR_RETURN();
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Arc);
  numbers(owner_->out_, {x, y, radius, startAngle, endAngle});
  owner_->out_.u8(ccw ? 1 : 0);
}

void CanvasContext::ellipse(double x, double y, double rx, double ry, double rotation, double startAngle,
                            double endAngle, bool ccw) {
  QWIB_SLOT_OR_RETURN();
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Ellipse);
  numbers(owner_->out_, {x, y, rx, ry, rotation, startAngle, endAngle});
  owner_->out_.u8(ccw ? 1 : 0);
}

void CanvasContext::fill(FillRule rule) {
  QWIB_SLOT_OR_RETURN();
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Fill);
  owner_->out_.u8(static_cast<uint8_t>(rule));
  // Counts as a pixel change, so a filtered copy made from this canvas earlier is redrawn at its
  // next use. A new drawing method needs the same step.
  ++s->version;
}

void CanvasContext::clip(FillRule rule) {
  QWIB_SLOT_OR_RETURN();
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::Clip);
  owner_->out_.u8(static_cast<uint8_t>(rule));
}

// ---- properties: recorded only when they change ----

#define QWIB_NUMBER_PROPERTY(method, field, opcode, valid) \
  void CanvasContext::method(double v) {                   \
    QWIB_SLOT_OR_RETURN();                                 \
    if (!(valid) || st.field == v) return;                 \
    st.field = v;                                          \
    owner_->begin(id_);                                    \
    owner_->out_.op(CanvasOp::opcode);                     \
    owner_->out_.f64(v);                                   \
  }

// The last argument is the accepted range. A value outside it leaves the old one in place, as the
// browser does; NaN fails these tests too, so it never gets into the state.
QWIB_NUMBER_PROPERTY(setGlobalAlpha, globalAlpha, GlobalAlpha, v >= 0 && v <= 1)
QWIB_NUMBER_PROPERTY(setLineWidth, lineWidth, LineWidth, finite(v) && v > 0)
QWIB_NUMBER_PROPERTY(setMiterLimit, miterLimit, MiterLimit, finite(v) && v > 0)
QWIB_NUMBER_PROPERTY(setLineDashOffset, lineDashOffset, LineDashOffset, finite(v))
QWIB_NUMBER_PROPERTY(setShadowBlur, shadowBlur, ShadowBlur, finite(v) && v >= 0)
QWIB_NUMBER_PROPERTY(setShadowOffsetX, shadowOffsetX, ShadowOffsetX, finite(v))
QWIB_NUMBER_PROPERTY(setShadowOffsetY, shadowOffsetY, ShadowOffsetY, finite(v))
#undef QWIB_NUMBER_PROPERTY

#define QWIB_ENUM_PROPERTY(method, type, field, opcode) \
  void CanvasContext::method(type v) {                  \
    QWIB_SLOT_OR_RETURN();                              \
    if (st.field == v) return;                          \
    st.field = v;                                       \
    owner_->begin(id_);                                 \
    owner_->out_.op(CanvasOp::opcode);                  \
    owner_->out_.u8(static_cast<uint8_t>(v));           \
  }

QWIB_ENUM_PROPERTY(setGlobalCompositeOperation, CompositeOp, globalCompositeOperation, Composite)
QWIB_ENUM_PROPERTY(setImageSmoothingEnabled, bool, imageSmoothingEnabled, ImageSmoothing)
QWIB_ENUM_PROPERTY(setLineCap, LineCap, lineCap, LineCapOp)
QWIB_ENUM_PROPERTY(setLineJoin, LineJoin, lineJoin, LineJoinOp)
QWIB_ENUM_PROPERTY(setTextAlign, TextAlign, textAlign, TextAlignOp)
QWIB_ENUM_PROPERTY(setTextBaseline, TextBaseline, textBaseline, TextBaselineOp)
#undef QWIB_ENUM_PROPERTY

#define QWIB_TEXT_PROPERTY(method, field, opcode)  \
  void CanvasContext::method(std::string_view v) { \
    QWIB_SLOT_OR_RETURN();                         \
    if (st.field == v) return;                     \
    st.field = std::string(v);                     \
    owner_->begin(id_);                            \
    uint32_t text = owner_->out_.intern(v);        \
    owner_->out_.op(CanvasOp::opcode);             \
    owner_->out_.u32(text);                        \
  }

QWIB_TEXT_PROPERTY(setRawFont, font, Font)
QWIB_TEXT_PROPERTY(setShadowColor, shadowColor, ShadowColor)
#undef QWIB_TEXT_PROPERTY

namespace {

// Updates the mirrored paint and writes the matching command, one of three opcodes passed in so
// that fill and stroke share the code. Colours travel as interned text, gradients and patterns by
// id. The text is interned before the opcode is written, so the opcode is followed directly by its
// own operand.
void setPaint(CanvasPaint& paint, const CanvasPaint& value, CanvasCommandWriter& out, CanvasOp colorOp,
              CanvasOp gradientOp, CanvasOp patternOp) {
  paint = value;
  if (value.kind == CanvasPaint::Kind::Color) {
    uint32_t text = out.intern(value.color);
    out.op(colorOp);
    out.u32(text);
  } else {
    out.op(value.kind == CanvasPaint::Kind::Gradient ? gradientOp : patternOp);
    out.i32(value.id);
  }
}

}  // namespace

void CanvasContext::setFillStyle(std::string_view color) {
  QWIB_SLOT_OR_RETURN();
  if (st.fillStyle.kind == CanvasPaint::Kind::Color && st.fillStyle.color == color) return;
  owner_->begin(id_);
  setPaint(st.fillStyle, {CanvasPaint::Kind::Color, std::string(color), 0}, owner_->out_, CanvasOp::FillColor,
           CanvasOp::FillGradient, CanvasOp::FillPattern);
}

void CanvasContext::setFillStyle(GradientId gradient) {
  QWIB_SLOT_OR_RETURN();
  // Comparing ids is enough, because each new gradient takes the next number. Stops added later to
  // the gradient in use need no new command here, as the style refers to the gradient object
  // itself.
  if (!gradient || (st.fillStyle.kind == CanvasPaint::Kind::Gradient && st.fillStyle.id == gradient.value)) return;
  owner_->begin(id_);
  setPaint(st.fillStyle, {CanvasPaint::Kind::Gradient, "", gradient.value}, owner_->out_, CanvasOp::FillColor,
           CanvasOp::FillGradient, CanvasOp::FillPattern);
}

void CanvasContext::setFillStyle(PatternId pattern) {
  QWIB_SLOT_OR_RETURN();
  if (!pattern || (st.fillStyle.kind == CanvasPaint::Kind::Pattern && st.fillStyle.id == pattern.value)) return;
  owner_->begin(id_);
  setPaint(st.fillStyle, {CanvasPaint::Kind::Pattern, "", pattern.value}, owner_->out_, CanvasOp::FillColor,
           CanvasOp::FillGradient, CanvasOp::FillPattern);
}

void CanvasContext::setStrokeStyle(std::string_view color) {
  QWIB_SLOT_OR_RETURN();
  if (st.strokeStyle.kind == CanvasPaint::Kind::Color && st.strokeStyle.color == color) return;
  owner_->begin(id_);
  setPaint(st.strokeStyle, {CanvasPaint::Kind::Color, std::string(color), 0}, owner_->out_, CanvasOp::StrokeColor,
           CanvasOp::StrokeGradient, CanvasOp::StrokePattern);
}

void CanvasContext::setStrokeStyle(GradientId gradient) {
  QWIB_SLOT_OR_RETURN();
  if (!gradient || (st.strokeStyle.kind == CanvasPaint::Kind::Gradient && st.strokeStyle.id == gradient.value)) return;
  owner_->begin(id_);
  setPaint(st.strokeStyle, {CanvasPaint::Kind::Gradient, "", gradient.value}, owner_->out_, CanvasOp::StrokeColor,
           CanvasOp::StrokeGradient, CanvasOp::StrokePattern);
}

void CanvasContext::setStrokeStyle(PatternId pattern) {
  QWIB_SLOT_OR_RETURN();
  if (!pattern || (st.strokeStyle.kind == CanvasPaint::Kind::Pattern && st.strokeStyle.id == pattern.value)) return;
  owner_->begin(id_);
  setPaint(st.strokeStyle, {CanvasPaint::Kind::Pattern, "", pattern.value}, owner_->out_, CanvasOp::StrokeColor,
           CanvasOp::StrokeGradient, CanvasOp::StrokePattern);
}

void CanvasContext::setLineDash(std::span<const double> segments) {
  QWIB_SLOT_OR_RETURN();
  for (double v : segments)
    if (!finite(v) || v < 0) return;  // the browser ignores the whole list
  std::vector<double> dash(segments.begin(), segments.end());
  // A list of odd length is stored doubled: 5, 3, 2 becomes 5, 3, 2, 5, 3, 2. Setting either form
  // after the other therefore counts as no change. The command carries the list as given, and the
  // browser doubles it itself.
  if (dash.size() % 2) dash.insert(dash.end(), segments.begin(), segments.end());  // as getLineDash shows it
  if (st.lineDash == dash) return;
  st.lineDash = dash;
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::LineDash);
  owner_->out_.u32(static_cast<uint32_t>(segments.size()));
  for (double v : segments) owner_->out_.f64(v);
}

void CanvasContext::setFilter(std::string_view filter) {
  QWIB_SLOT_OR_RETURN();
  if (st.filter == filter) return;
  std::optional<CssFilter> parsed = parseCssFilter(filter);
  // Text the parser cannot read leaves the current filter in place, as an invalid value does in
  // the browser.
  if (!parsed) return;
  st.filter = std::string(filter);
  st.parsedFilter = std::move(*parsed);
  if (!owner_->nativeFilter()) return;  // drawImage applies it in software
  owner_->begin(id_);
  uint32_t text = owner_->out_.intern(filter);
  owner_->out_.op(CanvasOp::Filter);
  owner_->out_.u32(text);
}

// ---- images, text, pixels ----

void CanvasContext::drawImage(CanvasImageSource source, double dx, double dy) {
  if (owner_) owner_->drawImageOn(id_, source, CanvasOp::DrawImage, {dx, dy});
}

void CanvasContext::drawImage(CanvasImageSource source, double dx, double dy, double dw, double dh) {
  if (owner_) owner_->drawImageOn(id_, source, CanvasOp::DrawImageScaled, {dx, dy, dw, dh});
}

void CanvasContext::drawImage(CanvasImageSource source, double sx, double sy, double sw, double sh, double dx,
                              double dy, double dw, double dh) {
  if (owner_) owner_->drawImageOn(id_, source, CanvasOp::DrawImageSub, {sx, sy, sw, sh, dx, dy, dw, dh});
}

// The one path of all drawImage forms; `args` holds the numbers of the chosen form in the order
// its opcode expects.
void Canvas2D::drawImageOn(CanvasId id, CanvasImageSource source, CanvasOp op, std::initializer_list<double> args) {
  Slot* s = slot(id);
  if (!s) return;
  QWIB_ASSERT(liveSource(source), "drawImage with a released or unknown canvas or image");
  CanvasImageSource use = source;
  if (!s->stack.back().parsedFilter.steps.empty() && !nativeFilter()) {
    CanvasState state = s->stack.back();
    // This may create or release canvases, yet `s` stays valid: slots are held by pointer, so
    // growing the vector does not move them.
    CanvasId copy = filteredSource(source, state);
    if (!copy) return;  // the source has nothing to draw yet
    // The copy has the size of the source, so the source rectangle of the nine-argument form still
    // selects the same area.
    use = copy;
  }
  // Has to come after filteredSource, which draws to the copy and flushes. A target chosen earlier
  // would no longer be in force, and the image would go to the wrong canvas.
  begin(id);
  out_.op(op);
  out_.u8(static_cast<uint8_t>(use.kind));
  out_.i32(use.id);
  for (double v : args) out_.f64(v);
  ++s->version;
}

void CanvasContext::fillText(std::string_view text, double x, double y) {
  writeText(CanvasOp::FillText, text, x, y, nullptr);
}
void CanvasContext::fillText(std::string_view text, double x, double y, double maxWidth) {
  writeText(CanvasOp::FillText, text, x, y, &maxWidth);
}
void CanvasContext::strokeText(std::string_view text, double x, double y) {
  writeText(CanvasOp::StrokeText, text, x, y, nullptr);
}
void CanvasContext::strokeText(std::string_view text, double x, double y, double maxWidth) {
  writeText(CanvasOp::StrokeText, text, x, y, &maxWidth);
}

// Both operands for the maximum width are written even without one, as flag 0 and value 0, so the
// command has a fixed length. The flag keeps "no limit" distinct from a limit of 0.
void CanvasContext::writeText(CanvasOp op, std::string_view text, double x, double y, const double* maxWidth) {
  QWIB_SLOT_OR_RETURN();
  owner_->begin(id_);
  uint32_t id = owner_->out_.intern(text);
  owner_->out_.op(op);
  owner_->out_.u32(id);
  owner_->out_.f64(x);
  owner_->out_.f64(y);
  owner_->out_.u8(maxWidth ? 1 : 0);
  owner_->out_.f64(maxWidth ? *maxWidth : 0);
  ++s->version;
}

double CanvasContext::measureText(std::string_view text) {
  // Measures with the font of the current state, so the font has to be set first; without an owner
  // the width is 0.
  return owner_ ? owner_->measureText(state().font, text) : 0;
}

ImageData CanvasContext::getImageData(int x, int y, int width, int height) {
  ImageData out;
  if (!owner_ || !owner_->slot(id_) || width <= 0 || height <= 0) return out;
  // Drawing still waiting in the stream has to reach the backend first, or the pixels read would
  // lack it. Frequent reads therefore cut the batches short.
  owner_->flush();
  // Four bytes a pixel. Widening before multiplying matters: 30000 by 30000 needs 3,600,000,000
  // bytes, more than a 32-bit int holds.
  out.data.resize(size_t(width) * size_t(height) * 4);
  if (!owner_->backend_.readPixels(id_, x, y, width, height, out.data.data())) return {};
  out.width = width;
  out.height = height;
  return out;
}

void CanvasContext::putImageData(const ImageData& image, double dx, double dy) {
  QWIB_SLOT_OR_RETURN();
  // The replaying side has only width and height to tell how many raw bytes follow, so a buffer of
  // another length is refused: a 2 by 3 image must bring exactly 24 bytes.
  if (image.width <= 0 || image.height <= 0 || image.data.size() != size_t(image.width) * size_t(image.height) * 4)
    return;
  owner_->begin(id_);
  owner_->out_.op(CanvasOp::PutImageData);
  owner_->out_.i32(image.width);
  owner_->out_.i32(image.height);
  owner_->out_.f64(dx);
  owner_->out_.f64(dy);
  owner_->out_.raw(image.data.data(), image.data.size());
  ++s->version;
}

#undef QWIB_SLOT_OR_RETURN

}  // namespace qwib
