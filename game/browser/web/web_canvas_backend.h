#pragma once
#include "game/browser/canvas_backend.h"

namespace qwib {

// Canvas2D's backend in the page: web/lib/canvas.js replays the command buffer
// straight out of wasm memory.
class WebCanvasBackend final : public CanvasBackend {
 public:
  WebCanvasBackend();
  void attach(Canvas2D* canvas) override { canvas_ = canvas; }
  void replay(std::span<const uint8_t> commands) override;
  bool bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) override;
  double measureText(std::string_view font, std::string_view text) override;
  bool readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) override;
  bool nativeFilter() override;

  void fontsChanged();

 private:
  Canvas2D* canvas_ = nullptr;
};

}  // namespace qwib
