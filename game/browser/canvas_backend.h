#pragma once
// What Canvas2D needs from the platform: replay a command buffer, and the few
// synchronous questions a frame cannot wait for. The page's implementation is
// game/browser/web/web_canvas_backend.h, the tests' game/browser/fake/fake_canvas_backend.h.
#include <cstdint>
#include <span>
#include <string_view>

#include "game/browser/canvas_types.h"

namespace qwib {

class Canvas2D;

struct CanvasSize {
  int width = 0;
  int height = 0;
};

class CanvasBackend {
 public:
  virtual ~CanvasBackend() = default;
  // Canvas2D announces itself once, so the backend can report font changes to it.
  virtual void attach(Canvas2D* canvas) { (void)canvas; }
  // Replays a buffer in order (see canvas_commands.h).
  virtual void replay(std::span<const uint8_t> commands) = 0;
  // Binds `canvas` to the DOM element with this id, with a 2D context created with
  // or without alpha. Returns the element's size; false when there is no such canvas element.
  virtual bool bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) = 0;
  // Width in CSS pixels of text drawn in this font.
  virtual double measureText(std::string_view font, std::string_view text) = 0;
  // getImageData of an area (after every command so far was replayed); false when it failed.
  virtual bool readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) = 0;
  // Whether the 2D context applies `filter` itself.
  virtual bool nativeFilter() = 0;
};

}  // namespace qwib
