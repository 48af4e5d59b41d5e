// The canvas fixture of the browser tests: draws a small scene through Canvas2D
// (sprites from a PNG, a pattern, a gradient, blending, text in Tiny5 and two
// filtered sprites) once its image and font have loaded, and reports what it saw.
#include <emscripten/bind.h>

#include <string>

#include "game/base/json.h"
#include "game/browser/canvas2d.h"
#include "game/browser/web/web_canvas_backend.h"
#include "game/browser/web/web_fonts_impl.h"
#include "game/browser/web/web_images_impl.h"

namespace {

using namespace qwib;

struct Fixture {
  WebCanvasBackend backend;
  WebImagesImpl images;
  Canvas2D canvas{backend, &images};
  WebFontsImpl fonts;
  CanvasId scene;
  ImageId sprite;
  int waiting = 4;
  Json report = Json::object();
};

Fixture* g = nullptr;

void draw() {
  Canvas2D& canvas = g->canvas;
  CanvasContext c = canvas.context(g->scene);
  c.setImageSmoothingEnabled(false);
  c.setFillStyle("#203040");
  c.fillRect(0, 0, 128, 96);

  // Sprites: as it is, scaled, and a quarter of it.
  c.drawImage(g->sprite, 0, 0);
  c.drawImage(g->sprite, 16, 0, 32, 32);
  c.drawImage(g->sprite, 8, 8, 8, 8, 48, 0, 16, 16);

  // The same sprite through two filters.
  c.save();
  c.setFilter("hue-rotate(34deg) saturate(1.28) brightness(1.03) contrast(1.02)");
  c.drawImage(g->sprite, 64, 0, 32, 32);
  c.setFilter("brightness(0) invert(1)");
  c.drawImage(g->sprite, 96, 0, 32, 32);
  c.restore();

  // A gradient from black to white over 64 pixels.
  GradientId ramp = canvas.createLinearGradient(0, 0, 64, 0);
  canvas.addColorStop(ramp, 0, "#000000");
  canvas.addColorStop(ramp, 1, "#ffffff");
  c.setFillStyle(ramp);
  c.fillRect(0, 32, 64, 8);

  // The sprite as a repeating pattern, and a grey multiplied over the background.
  PatternId tiles = canvas.createPattern(g->sprite, PatternRepeat::Repeat);
  c.setFillStyle(tiles);
  c.fillRect(64, 32, 32, 32);
  c.save();
  c.setGlobalCompositeOperation(CompositeOp::Multiply);
  c.setFillStyle("#808080");
  c.fillRect(96, 32, 32, 16);
  c.restore();

  // Text in Tiny5.
  c.setFont("16px Tiny5");
  c.setFillStyle("#ffffff");
  c.setTextBaseline(TextBaseline::Top);
  c.fillText("QWIB", 2, 70);

  // Pixels through an offscreen canvas.
  CanvasId off = canvas.createCanvas(2, 1);
  CanvasContext o = canvas.context(off);
  o.putImageData(ImageData{2, 1, {10, 20, 30, 255, 40, 50, 60, 255}}, 0, 0);
  ImageData back = o.getImageData(0, 0, 2, 1);
  canvas.release(off);

  canvas.flush();
  g->report["nativeFilter"] = canvas.nativeFilter();
  g->report["tiny5Width"] = canvas.measureText("16px Tiny5", "QWIB");
  g->report["monospaceWidth"] = canvas.measureText("16px monospace", "QWIB");
  g->report["tiny5Loaded"] = g->fonts.isLoaded("Tiny5");
  g->report["offscreen"] = Json(back.data);
  g->report["ready"] = true;
}

void arrived() {
  if (--g->waiting == 0) draw();
}

void start(bool softwareFilter) {
  g = new Fixture;
  g->canvas.forceSoftwareFilter(softwareFilter);
  g->scene = g->canvas.bindElement("scene");
  g->report["bound"] = static_cast<bool>(g->scene);
  g->report["ready"] = false;
  g->sprite = g->images.load("sprite.png", [](const ImageEvent& e) {
    g->report["sprite"] = {{"ok", e.ok}, {"width", e.width}, {"height", e.height}};
    arrived();
  });
  // Bytes that are no image: the error path without a 404 in the console.
  g->images.load("data:image/png;base64,AAAA", [](const ImageEvent& e) {
    g->report["missingImageOk"] = e.ok;
    arrived();
  });
  g->images.fetchText("canvas_fixture.html", [](const TextResponse& r) {
    g->report["fetch"] = {{"status", r.status}, {"hasCanvas", r.text.find("id=\"scene\"") != std::string::npos}};
    arrived();
  });
  FontFaceSpec tiny5;
  tiny5.family = "Tiny5";
  tiny5.source = "/assets/fonts/tiny5-latin-400-normal.woff2";
  g->fonts.load(tiny5, [](bool ok) {
    g->report["fontLoaded"] = ok;
    arrived();
  });
}

std::string report() { return g ? g->report.dump() : "{}"; }

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_canvas_fixture) {
  emscripten::function("start", &start);
  emscripten::function("report", &report);
}

int main() { return 0; }
