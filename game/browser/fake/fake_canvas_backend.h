#pragma once
// Canvas2D's backend for native tests and headless runs: keeps every replayed
// command as a decoded record, so a test can assert exactly what was drawn.
// It rasterises only what the software filter needs: a bitmap per canvas that
// putImageData writes, clearRect clears and the three-argument drawImage copies
// into (transforms, paths and text leave it alone). measureText gives every
// character an advance of half the font's pixel size.
#include <map>
#include <string>
#include <vector>

#include "game/browser/canvas_backend.h"
#include "game/browser/canvas_commands.h"

namespace qwib {

class FakeImages;

class FakeCanvasBackend final : public CanvasBackend {
 public:
  explicit FakeCanvasBackend(const FakeImages* images = nullptr) : images_(images) {}

  void attach(Canvas2D* canvas) override { canvas_ = canvas; }
  void replay(std::span<const uint8_t> commands) override;
  bool bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) override;
  double measureText(std::string_view font, std::string_view text) override;
  bool readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) override;
  bool nativeFilter() override { return nativeFilterSupported; }

  // The page's canvas elements, by id.
  void addElement(const std::string& id, int width, int height) { elements_[id] = {width, height}; }
  // As the page's fonts finishing loading: Canvas2D drops its text widths.
  void fontsChanged();

  // Everything replayed so far, in order.
  const std::vector<CanvasCommand>& commands() const { return commands_; }
  // The readable calls that applied to one canvas (see describeCanvasCommand).
  std::vector<std::string> calls(CanvasId canvas) const;
  void clearCommands() { commands_.clear(); }
  // The canvas's bitmap (unpremultiplied RGBA), empty when it has none.
  std::vector<uint8_t> bitmap(CanvasId canvas) const;

  bool nativeFilterSupported = true;
  bool malformed = false;  // a replayed buffer did not decode
  int replays = 0;
  int measures = 0;
  int reads = 0;
  std::map<int, bool> boundAlpha;  // canvas → the alpha flag it was bound with

 private:
  struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
  };
  void apply(const CanvasCommand& c);
  void copyInto(Bitmap& to, int dx, int dy, int w, int h, const uint8_t* from, int fromWidth);

  const FakeImages* images_;
  Canvas2D* canvas_ = nullptr;
  CanvasCommandReader reader_;
  std::vector<CanvasCommand> commands_;
  std::map<std::string, CanvasSize> elements_;
  std::map<int, Bitmap> bitmaps_;
};

}  // namespace qwib
