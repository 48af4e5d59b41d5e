/*
 * Hands recorded canvas commands, and the few calls that need an answer, to the page's JavaScript.
 * The constructor registers a C callback together with the object's address; when the page reports
 * changed fonts, the callback finds the object again and has the attached canvas invalidate its
 * text widths.
 */
#include "game/browser/web/web_canvas_backend.h"

#include <string>

#include "game/browser/canvas2d.h"

extern "C" {
void qwib_canvas_init(void (*fontsChanged)(void* owner), void* owner);
void qwib_canvas_replay(const uint8_t* commands, int length);
// 1: bound, size[0..1] = width, height; 0: no such canvas element.
int qwib_canvas_bind(int canvas, const char* elementId, int alpha, int* size);
double qwib_canvas_measure(const char* font, const char* text);
int qwib_canvas_read(int canvas, int x, int y, int width, int height, uint8_t* rgba);
int qwib_canvas_native_filter();
}

namespace qwib {
namespace {

// The opcodes web/lib/canvas.js knows by number.
static_assert(static_cast<int>(CanvasOp::Target) == 3 && static_cast<int>(CanvasOp::Filter) == 43 &&
                  static_cast<int>(CanvasOp::PutImageData) == 66 &&
                  static_cast<int>(CanvasOp::CreateReadableCanvas) == 67,
              "canvas opcodes changed: update web/lib/canvas.js");

void onFontsChanged(void* owner) { static_cast<WebCanvasBackend*>(owner)->fontsChanged(); }

}  // namespace

// The page is given this address as owner, so the object must stay alive and in place while font
// changes can be reported.
WebCanvasBackend::WebCanvasBackend() { qwib_canvas_init(&onFontsChanged, this); }

void WebCanvasBackend::fontsChanged() {
  // Fonts can change before attach has set a canvas.
  if (canvas_) canvas_->invalidateTextWidths();
}

void WebCanvasBackend::replay(std::span<const uint8_t> commands) {
  qwib_canvas_replay(commands.data(), static_cast<int>(commands.size()));
}

bool WebCanvasBackend::bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) {
  int out[2] = {0, 0};
  // On failure size keeps the caller's values.
  if (!qwib_canvas_bind(canvas.value, std::string(elementId).c_str(), alpha ? 1 : 0, out)) return false;
  size = {out[0], out[1]};
  return true;
}

double WebCanvasBackend::measureText(std::string_view font, std::string_view text) {
  // The views need not end in a NUL, so both are copied; the copies live until the call returns.
  return qwib_canvas_measure(std::string(font).c_str(), std::string(text).c_str());
}

bool WebCanvasBackend::readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) {
  return qwib_canvas_read(canvas.value, x, y, width, height, rgba) != 0;
}

bool WebCanvasBackend::nativeFilter() { return qwib_canvas_native_filter() != 0; }

}  // namespace qwib
