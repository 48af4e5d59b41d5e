/*
 * Checks that drawing calls reach a canvas backend exactly as made. Calls on a CanvasContext are
 * recorded into a command buffer, flush() replays that buffer into a fake backend, and the backend
 * keeps a text log for each canvas, which the tests compare line by line. A log read before a
 * flush lacks what is still buffered, so flush() comes first. Tests that draw build their own Rig,
 * so handle numbers start afresh and can be written into the expected text. Other tests cover
 * string interning, property tracking, the text width and filtered copy caches, and faults on dead
 * handles.
 */
#include "game/browser/canvas2d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_fonts.h"
#include "game/browser/fake/fake_images.h"

namespace qwib {
namespace {

using Calls = std::vector<std::string>;

// Member order matters: the backend and the canvas are built from the address of images, and the
// canvas also from the backend, so each must be declared after what it uses. Destruction then runs
// in the reverse order.
struct Rig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  // Takes the first canvas handle, which is why the first canvas made in a test appears as 2 in
  // the logs.
  CanvasId main;

  // The element has to be registered before it is bound, since binding an id the page lacks gives
  // an empty handle. The false asks for a context without alpha.
  Rig() {
    backend.addElement("game-canvas", 320, 180);
    main = canvas.bindElement("game-canvas", false);
  }
  // Returns an image that has finished loading: completeAll() settles the request that load()
  // leaves pending. Pixels may be left out where a test only compares calls; the filter tests pass
  // them because they are read back.
  ImageId loadedImage(const std::string& url, int w, int h, std::vector<uint8_t> rgba = {}) {
    images.serveImage(url, w, h, std::move(rgba));
    ImageId id = images.load(url, nullptr);
    images.completeAll();
    return id;
  }
};

TEST(Canvas2D, RecordsEveryCallExactlyThroughTheBuffer) {
  Rig r;
  ImageId sprite = r.loadedImage("sprite.png", 16, 16);
  CanvasId off = r.canvas.createCanvas(8, 4);
  // Gradients, patterns, canvases and images are numbered separately, so the log has both a
  // gradient 1 and a pattern 1.
  GradientId sky = r.canvas.createLinearGradient(0, 0, 0, 180);
  r.canvas.addColorStop(sky, 0, "#4ba6dd");
  r.canvas.addColorStop(sky, 1, "rgba(0, 0, 0, 0.5)");
  GradientId glow = r.canvas.createRadialGradient(5, 5, 0, 5, 5, 10);
  PatternId tiles = r.canvas.createPattern(off, PatternRepeat::RepeatX);

  CanvasContext c = r.canvas.context(r.main);
  c.save();
  c.setTransform(1, 0, 0, 1, 0.5, -2);
  c.transform(2, 0, 0, 2, 0, 0);
  c.translate(10, 20);
  c.scale(-1, 1);
  c.rotate(0.25);
  c.resetTransform();
  // From here each property gets a value that differs from the one in force. A repeated or default
  // value would not be recorded, and the log would come out shorter than the list of calls.
  c.setGlobalAlpha(0.5);
  c.setGlobalCompositeOperation(CompositeOp::DestinationOut);
  c.setImageSmoothingEnabled(false);
  c.setFillStyle(sky);
  c.setFillStyle("#ff0000");
  c.setStrokeStyle(glow);
  c.setStrokeStyle(tiles);
  c.setFillStyle(tiles);
  c.setStrokeStyle("#101018");
  c.setLineWidth(3);
  c.setLineCap(LineCap::Round);
  c.setLineJoin(LineJoin::Round);
  c.setMiterLimit(4);
  const double dash[] = {4, 2};
  c.setLineDash(dash);
  c.setLineDashOffset(1);
  c.setFont("bold 16px \"Tiny5\"");
  c.setTextAlign(TextAlign::Center);
  c.setTextBaseline(TextBaseline::Middle);
  c.setShadowColor("rgba(0,0,0,0.35)");
  c.setShadowBlur(2);
  c.setShadowOffsetX(2);
  c.setShadowOffsetY(3);
  c.setFilter("hue-rotate(34deg) saturate(1.28)");
  c.fillRect(0, 0, 320, 180);
  c.strokeRect(1, 1, 10, 10);
  c.clearRect(2, 2, 3, 3);
  c.beginPath();
  c.moveTo(0, 0);
  c.lineTo(4, 4);
  c.rect(1, 2, 3, 4);
  c.roundRect(0, 0, 28, 28, 4);
  c.arc(5, 5, 3, 0, 3.5, true);
  c.arcTo(0, 0, 5, 5, 2);
  // The direction is left out here, and the fill rule in clip() below; the log shows the defaults
  // written out, false and "nonzero".
  c.ellipse(5, 5, 3, 2, 0, 0, 6.25);
  c.quadraticCurveTo(1, 2, 3, 4);
  c.bezierCurveTo(1, 2, 3, 4, 5, 6);
  c.closePath();
  c.fill(FillRule::EvenOdd);
  c.stroke();
  c.clip();
  // The three forms of drawImage: position only, position with size, and source rectangle with
  // destination rectangle. Sources alternate between image and canvas, whose handles must not be
  // confused.
  c.drawImage(sprite, 3, 4);
  c.drawImage(off, 3, 4, 16, 8);
  c.drawImage(sprite, 0, 16, 16, 16, 10, 20, 32, 32);
  // A character outside ASCII and, in the next call, an embedded quote check that text passes
  // through the string table unchanged; the backslashes in the expected text come from the log's
  // quoting.
  c.fillText("BOSS ✓", 12.5, 30);
  c.strokeText("x\"y", 1, 2, 40);
  c.restore();
  r.canvas.flush();

  EXPECT_FALSE(r.backend.malformed);
  // Gradients and patterns belong to no canvas, so the backend files their creation under the
  // empty handle.
  EXPECT_EQ(r.backend.calls(CanvasId{}), (Calls{
                                             "createLinearGradient(gradient 1, 0, 0, 0, 180)",
                                             "addColorStop(gradient 1, 0, \"#4ba6dd\")",
                                             "addColorStop(gradient 1, 1, \"rgba(0, 0, 0, 0.5)\")",
                                             "createRadialGradient(gradient 2, 5, 5, 0, 5, 5, 10)",
                                             "createPattern(pattern 1, canvas 2, \"repeat-x\")",
                                         }));
  EXPECT_EQ(r.backend.calls(off), (Calls{"createCanvas(2, 8, 4)"}));
  EXPECT_EQ(r.backend.calls(r.main), (Calls{
                                         "save()",
                                         "setTransform(1, 0, 0, 1, 0.5, -2)",
                                         "transform(2, 0, 0, 2, 0, 0)",
                                         "translate(10, 20)",
                                         "scale(-1, 1)",
                                         "rotate(0.25)",
                                         "resetTransform()",
                                         "globalAlpha = 0.5",
                                         "globalCompositeOperation = \"destination-out\"",
                                         "imageSmoothingEnabled = false",
                                         "fillStyle = gradient 1",
                                         "fillStyle = \"#ff0000\"",
                                         "strokeStyle = gradient 2",
                                         "strokeStyle = pattern 1",
                                         "fillStyle = pattern 1",
                                         "strokeStyle = \"#101018\"",
                                         "lineWidth = 3",
                                         "lineCap = \"round\"",
                                         "lineJoin = \"round\"",
                                         "miterLimit = 4",
                                         "setLineDash([4, 2])",
                                         "lineDashOffset = 1",
                                         "font = \"bold 16px \\\"Tiny5\\\"\"",
                                         "textAlign = \"center\"",
                                         "textBaseline = \"middle\"",
                                         "shadowColor = \"rgba(0,0,0,0.35)\"",
                                         "shadowBlur = 2",
                                         "shadowOffsetX = 2",
                                         "shadowOffsetY = 3",
                                         "filter = \"hue-rotate(34deg) saturate(1.28)\"",
                                         "fillRect(0, 0, 320, 180)",
                                         "strokeRect(1, 1, 10, 10)",
                                         "clearRect(2, 2, 3, 3)",
                                         "beginPath()",
                                         "moveTo(0, 0)",
                                         "lineTo(4, 4)",
                                         "rect(1, 2, 3, 4)",
                                         "roundRect(0, 0, 28, 28, 4)",
                                         "arc(5, 5, 3, 0, 3.5, true)",
                                         "arcTo(0, 0, 5, 5, 2)",
                                         "ellipse(5, 5, 3, 2, 0, 0, 6.25, false)",
                                         "quadraticCurveTo(1, 2, 3, 4)",
                                         "bezierCurveTo(1, 2, 3, 4, 5, 6)",
                                         "closePath()",
                                         "fill(\"evenodd\")",
                                         "stroke()",
                                         "clip(\"nonzero\")",
                                         "drawImage(image 1, 3, 4)",
                                         "drawImage(canvas 2, 3, 4, 16, 8)",
                                         "drawImage(image 1, 0, 16, 16, 16, 10, 20, 32, 32)",
                                         "fillText(\"BOSS ✓\", 12.5, 30)",
                                         "strokeText(\"x\\\"y\", 1, 2, 40)",
                                         "restore()",
                                     }));
  EXPECT_EQ(r.backend.boundAlpha.at(r.main.value), false);
  EXPECT_EQ(r.canvas.size(r.main).width, 320);
}

TEST(Canvas2D, ReadsBackAMalformedBufferAsAnError) {
  CanvasCommandWriter w;
  uint32_t text = w.intern("hi");
  w.op(CanvasOp::FillText);
  w.u32(text);
  // Only one coordinate is written where fillText needs x and y, so the reader runs out of bytes
  // in the middle of the command and must report failure.
  w.f64(1);
  std::vector<uint8_t> bytes = w.bytes();
  CanvasCommandReader reader;
  std::vector<CanvasCommand> out;
  EXPECT_FALSE(reader.read(bytes, out)) << "cut inside the arguments";

  std::vector<uint8_t> unknown = {static_cast<uint8_t>(CanvasOp::Count_)};
  EXPECT_FALSE(CanvasCommandReader().read(unknown, out));
  std::vector<uint8_t> badEnum = {static_cast<uint8_t>(CanvasOp::Composite), 200};
  EXPECT_FALSE(CanvasCommandReader().read(badEnum, out));
  // The four bytes after the opcode are string id 7 in little-endian order. A fresh reader has
  // been given no strings, so the id refers to nothing.
  std::vector<uint8_t> undefinedString = {static_cast<uint8_t>(CanvasOp::Font), 7, 0, 0, 0};
  EXPECT_FALSE(CanvasCommandReader().read(undefinedString, out));
}

TEST(Canvas2D, StringsStayRightAcrossFlushesAndTableResets) {
  Rig r;
  CanvasContext c = r.canvas.context(r.main);
  // The loop uses n different strings plus "again", 301 more than the table's limit, so the table
  // has to be reset at least once on the way.
  const int n = static_cast<int>(CanvasCommandWriter::kMaxStrings) + 300;
  for (int i = 0; i < n; ++i) {
    c.fillText("t" + std::to_string(i), 0, 0);
    c.fillText("again", 0, 0);  // interned once, then reused until the table is reset
    // Flushes after i = 999, 1999 and so on, so that strings are reused in a later buffer than the
    // one that first carried them.
    if (i % 1000 == 999) r.canvas.flush();
  }
  r.canvas.flush();
  Calls calls = r.backend.calls(r.main);
  // Stops the test on a wrong count, because the loop below indexes the log: round i must be at 2
  // * i and 2 * i + 1.
  ASSERT_EQ(calls.size(), size_t(n) * 2);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(calls[2 * i], "fillText(\"t" + std::to_string(i) + "\", 0, 0)");
    ASSERT_EQ(calls[2 * i + 1], "fillText(\"again\", 0, 0)");
  }
}

TEST(Canvas2D, InterleavedContextsDrawOnTheirOwnCanvas) {
  Rig r;
  CanvasId a = r.canvas.createCanvas(4, 4);
  CanvasId b = r.canvas.createCanvas(4, 4);
  CanvasContext ca = r.canvas.context(a), cb = r.canvas.context(b);
  ca.fillRect(0, 0, 1, 1);
  cb.fillRect(0, 0, 2, 2);
  // The draw is logged under its target a, with b only named as the source. Switching back from cb
  // to ca must switch the recorded target too.
  ca.drawImage(b, 0, 0);
  r.canvas.flush();
  cb.fillRect(0, 0, 3, 3);  // a new buffer names its target again
  r.canvas.flush();
  EXPECT_EQ(r.backend.calls(a), (Calls{"createCanvas(2, 4, 4)", "fillRect(0, 0, 1, 1)", "drawImage(canvas 3, 0, 0)"}));
  EXPECT_EQ(r.backend.calls(b), (Calls{"createCanvas(3, 4, 4)", "fillRect(0, 0, 2, 2)", "fillRect(0, 0, 3, 3)"}));
}

TEST(Canvas2D, PropertiesAreRecordedOnlyWhenTheyChange) {
  Rig r;
  CanvasContext c = r.canvas.context(r.main);
  c.setFont("12px Tiny5");
  c.setFont("12px Tiny5");
  c.setFillStyle("#000000");  // the default
  c.setGlobalAlpha(2);        // out of range: the browser ignores it
  c.setLineWidth(-1);
  c.setFilter("blur(2px)");  // no colour function: rejected
  // An unclosed function makes the filter invalid, so the previous filter stays.
  c.setFilter("sepia(");
  const double badDash[] = {1, -1};
  // One negative length discards the whole dash list, not just that entry.
  c.setLineDash(badDash);
  c.save();
  c.setFont("20px Tiny5");
  c.setGlobalAlpha(0.25);
  EXPECT_EQ(c.state().font, "20px Tiny5");
  // The tracked state must go back along with the browser's. If it still held alpha 0.25, the
  // later setGlobalAlpha(0.25) would be dropped as unchanged and drawing would go on at alpha 1.
  c.restore();
  EXPECT_EQ(c.state().font, "12px Tiny5");
  EXPECT_EQ(c.state().globalAlpha, 1);
  c.setFont("12px Tiny5");  // what restore brought back
  c.setGlobalAlpha(0.25);   // no longer in force after restore
  c.restore();              // nothing saved: not recorded
  r.canvas.flush();
  // Fifteen calls leave six entries; the rest were repeats, defaults, invalid values or a restore
  // without a save.
  EXPECT_EQ(r.backend.calls(r.main), (Calls{"font = \"12px Tiny5\"", "save()", "font = \"20px Tiny5\"",
                                            "globalAlpha = 0.25", "restore()", "globalAlpha = 0.25"}));
}

TEST(Canvas2D, ResizeResetsTheStateAndReleaseEndsTheCanvas) {
  Rig r;
  CanvasId off = r.canvas.createCanvas(64, 64);
  CanvasContext c = r.canvas.context(off);
  c.setFont("12px Tiny5");
  c.save();
  r.canvas.resize(off, 1, 1);  // as a canvas leaving a cache
  EXPECT_EQ(c.state().font, "10px sans-serif");
  // The same font as before the resize, yet recorded again, because the resize put the default
  // back.
  c.setFont("12px Tiny5");
  c.restore();  // resize dropped the saved state
  r.canvas.release(off);
  // Drawing onto a released canvas, or resizing it, is dropped without a log entry. Using one as a
  // source is treated as a fault instead, as the death test shows.
  c.fillRect(0, 0, 1, 1);
  r.canvas.resize(off, 5, 5);
  EXPECT_FALSE(r.canvas.exists(off));
  EXPECT_TRUE(c.getImageData(0, 0, 1, 1).empty());
  r.canvas.flush();
  EXPECT_EQ(r.backend.calls(off), (Calls{"createCanvas(2, 64, 64)", "font = \"12px Tiny5\"", "save()",
                                         "resizeCanvas(2, 1, 1)", "font = \"12px Tiny5\"", "releaseCanvas(2)"}));
  EXPECT_FALSE(r.canvas.bindElement("no-such-canvas"));
}

TEST(Canvas2D, TextWidthsAreCachedUntilFontsChange) {
  Rig r;
  // Given the canvas so that a finished font load can clear its cached widths.
  FakeFonts fonts(&r.canvas);
  // The fake measures half the font size per character: 4 * 16 / 2 = 32. "héllo" at 10px gives 5 *
  // 10 / 2 = 25, so characters are counted, not its six UTF-8 bytes.
  EXPECT_EQ(r.canvas.measureText("16px Tiny5", "abcd"), 32);
  EXPECT_EQ(r.canvas.measureText("16px Tiny5", "abcd"), 32);
  EXPECT_EQ(r.canvas.context(r.main).measureText("héllo"), 25) << "the context's font, 10px by default";
  EXPECT_EQ(r.backend.measures, 2);
  r.backend.fontsChanged();
  r.canvas.measureText("16px Tiny5", "abcd");
  EXPECT_EQ(r.backend.measures, 3);
  FontFaceSpec tiny5;
  tiny5.family = "Tiny5";
  tiny5.source = "tiny5.woff2";
  fonts.load(tiny5, nullptr);
  fonts.completeAll();
  EXPECT_EQ(r.canvas.cachedTextWidths(), 0u);
  // Measures one text more than the limit allows. The check below fixes only the bound, not which
  // widths are dropped.
  for (size_t i = 0; i <= Canvas2D::kMaxTextWidths; ++i) r.canvas.measureText("8px x", std::to_string(i));
  EXPECT_LE(r.canvas.cachedTextWidths(), Canvas2D::kMaxTextWidths);
}

TEST(Canvas2D, GetImageDataFlushesAndReadsWhatWasPut) {
  Rig r;
  CanvasId off = r.canvas.createCanvas(3, 2);
  CanvasContext c = r.canvas.context(off);
  ImageData put{2, 1, {1, 2, 3, 255, 4, 5, 6, 128}};
  c.putImageData(put, 1, 1);
  c.putImageData(ImageData{2, 2, {1, 2, 3}}, 0, 0);  // wrong size: ignored
  // No flush() precedes this: reading pixels must itself replay the pending put, or the result
  // would miss it.
  ImageData got = c.getImageData(0, 0, 3, 2);
  EXPECT_EQ(r.backend.replays, 1);
  EXPECT_EQ(got.width, 3);
  // A row is 3 * 4 = 12 bytes. The put starts at (1, 1), so the first row and one further pixel,
  // 16 bytes in all, stay zero.
  EXPECT_EQ(got.data, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0,   0, 0, 0, 0,  //
                                            0, 0, 0, 0, 1, 2, 3, 255, 4, 5, 6, 128}));
  EXPECT_EQ(r.backend.calls(off).back(), "putImageData(2x1, 1, 1)");
}

TEST(Canvas2D, WithoutANativeFilterDrawImageUsesAFilteredCopyKeptPerSourceAndFilter) {
  Rig r;
  r.backend.nativeFilterSupported = false;
  ImageId sprite = r.loadedImage("sprite.png", 2, 1, {255, 0, 0, 255, 10, 20, 30, 255});
  CanvasContext c = r.canvas.context(r.main);
  c.setFilter("invert(1)");
  c.drawImage(sprite, 5, 6);
  c.drawImage(sprite, 0, 0, 2, 1, 7, 8, 4, 2);  // the same copy again
  r.canvas.flush();

  // The filtered copy is a canvas of its own and takes the next handle after main.
  CanvasId copy{2};
  EXPECT_EQ(r.backend.calls(r.main),
            (Calls{"drawImage(canvas 2, 5, 6)", "drawImage(canvas 2, 0, 0, 2, 1, 7, 8, 4, 2)"}));
  // Inverting takes each colour from 255 and keeps alpha: 10, 20, 30 becomes 245, 235, 225.
  EXPECT_EQ(r.backend.bitmap(copy), (std::vector<uint8_t>{0, 255, 255, 255, 245, 235, 225, 255}));
  EXPECT_EQ(r.backend.reads, 1);
  // Read back by hand: a canvas kept in the page's memory, whose read waits for no drawing elsewhere.
  EXPECT_EQ(r.backend.calls(copy).front(), "createReadableCanvas(2, 2, 1)");

  // Another filter is another copy; a canvas source is filtered again once it changed.
  CanvasId layer = r.canvas.createCanvas(1, 1);
  r.canvas.context(layer).putImageData(ImageData{1, 1, {0, 0, 0, 255}}, 0, 0);
  c.setFilter("brightness(0) invert(1)");
  c.drawImage(layer, 0, 0);
  c.drawImage(layer, 0, 0);
  EXPECT_EQ(r.backend.reads, 2);
  // Changing the layer's pixels makes its copy stale, so the next draw reads it a third time. The
  // count of two below shows that the new copy replaced the old one.
  r.canvas.context(layer).putImageData(ImageData{1, 1, {9, 9, 9, 255}}, 0, 0);
  c.drawImage(layer, 0, 0);
  EXPECT_EQ(r.backend.reads, 3);
  EXPECT_EQ(r.canvas.cachedFilteredSources(), 2u);
  r.canvas.release(layer);
  EXPECT_EQ(r.canvas.cachedFilteredSources(), 1u) << "copies of a released canvas go with it";

  // An image that has not loaded draws nothing, as in the browser.
  ImageId pending = r.images.load("late.png", nullptr);
  // Empties the buffer and then the log, so that the checks below see only what the pending image
  // causes.
  r.canvas.flush();
  r.backend.clearCommands();
  c.drawImage(pending, 0, 0);
  r.canvas.flush();
  EXPECT_EQ(r.backend.calls(r.main), Calls{});
  for (const auto& cmd : r.backend.commands()) EXPECT_NE(cmd.op, CanvasOp::Filter);
}

TEST(Canvas2D, WithANativeFilterTheFilterIsRecordedAndNothingIsCopied) {
  Rig r;
  ImageId sprite = r.loadedImage("sprite.png", 2, 1, {255, 0, 0, 255, 10, 20, 30, 255});
  CanvasContext c = r.canvas.context(r.main);
  c.setFilter("invert(1)");
  c.drawImage(sprite, 5, 6);
  r.canvas.flush();
  EXPECT_EQ(r.backend.calls(r.main), (Calls{"filter = \"invert(1)\"", "drawImage(image 1, 5, 6)"}));
  EXPECT_EQ(r.canvas.cachedFilteredSources(), 0u);

  // Forced off, the same drawing takes the software path.
  Rig s;
  s.canvas.forceSoftwareFilter(true);
  ImageId img = s.loadedImage("sprite.png", 1, 1, {0, 0, 0, 255});
  s.canvas.context(s.main).setFilter("invert(1)");
  s.canvas.context(s.main).drawImage(img, 0, 0);
  s.canvas.flush();
  EXPECT_EQ(s.backend.calls(s.main), (Calls{"drawImage(canvas 2, 0, 0)"}));
}

// A released or never-created handle drawn with is a caller's fault: it stops a test build
// at the call instead of drawing nothing.
TEST(Canvas2DDeathTest, DrawingWithAReleasedOrUnknownHandleStops) {
  // In this style each EXPECT_DEATH runs the test binary again in a child process, which repeats
  // the test up to that statement. The parent does not die and carries on with its own state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Rig r;
  CanvasContext main = r.canvas.context(r.main);
  CanvasId off = r.canvas.createCanvas(8, 8);
  main.drawImage(off, 0, 0);  // live: drawn
  r.canvas.release(off);
  EXPECT_DEATH(main.drawImage(off, 0, 0), "drawImage with a released or unknown canvas");
  ImageId image = r.loadedImage("a.png", 4, 4);
  main.drawImage(image, 0, 0);
  r.images.release(image);
  // The pattern needs to match only part of the message, so it leaves out the kind of handle.
  EXPECT_DEATH(main.drawImage(image, 0, 0, 2, 2), "drawImage with a released or unknown");
  EXPECT_DEATH(r.canvas.createPattern(ImageId{99}), "createPattern of a released or unknown");
}

}  // namespace
}  // namespace qwib
