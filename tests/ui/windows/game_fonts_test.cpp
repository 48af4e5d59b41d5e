// The font choice, the document's font variables, the canvas font remap, and the
// clipboard copy with its fallback.
#include "game/ui/windows/game_fonts.h"

#include <gtest/gtest.h>

#include "game/app/headless/fake_page.h"
#include "game/ui/windows/canvas_labels.h"
#include "game/ui/windows/clipboard_copy.h"

namespace qwib {
namespace {

// Checks three helpers on fake pages: the choice and use of the game font, the fitting and
// wrapping of canvas text, and the clipboard copy. Font choice is a plain function of setting and
// language. Applying it writes the result to the document and also sets what the canvas remap
// turns font names into, so a remap result depends on the last font applied. Wrapping and copying
// run from tables.
TEST(GameFonts, ResolvesBySettingAndLanguage) {
  struct Case {
    const char* mode;
    const char* language;
    const char* resolved;
  };
  // Chinese wins over every setting tried here. Otherwise a known setting is taken as it is, while
  // an unknown or empty one gives what auto would: Tiny5 for ru, classic for en and pt.
  const Case cases[] = {
      {"classic", "zh", "chinese"}, {"tiny5", "zh", "chinese"}, {"auto", "ru", "tiny5"},  {"auto", "en", "classic"},
      {"classic", "ru", "classic"}, {"tiny5", "de", "tiny5"},   {"bogus", "ru", "tiny5"}, {"", "pt", "classic"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GameFonts::resolveGameFont(c.mode, c.language), c.resolved) << c.mode << " " << c.language;
  }
}

TEST(GameFonts, ApplySetsTheDocumentVariablesAndAttributes) {
  FakePage page;
  GameFonts fonts(page.dom);
  fonts.applyGameFont("classic", "zh");
  auto& root = page.dom.documentElement();
  EXPECT_EQ(root.style["--font-pixel"], "\"FashionBitmap16\", monospace");
  EXPECT_EQ(root.style["--font-retro"], "\"FashionBitmap16\", monospace");
  // The mode keeps the player's setting and the resolved attribute holds the outcome, so the two
  // differ when the language overrides the setting.
  EXPECT_EQ(root.attribute("data-game-font-mode"), "classic");
  EXPECT_EQ(root.attribute("data-game-font-resolved"), "chinese");
}

TEST(GameFonts, CanvasFontsAreRemappedAndTheCacheFollowsTheMode) {
  FakePage page;
  GameFonts fonts(page.dom);
  fonts.applyGameFont("tiny5", "en");
  fonts.installCanvasFontRemap(page.canvas);
  EXPECT_EQ(fonts.remapCanvasFont("bold 14px \"Pixel Operator Mono\", monospace"), "bold 14px \"Tiny5\", monospace");
  EXPECT_EQ(fonts.remapCanvasFont("12px \"Pixel Operator\""), "12px \"Tiny5\"");
  // A font with nothing to replace comes back unchanged but still takes a cache entry, which makes
  // three below.
  EXPECT_EQ(fonts.remapCanvasFont("12px \"Tiny5 Fixed\""), "12px \"Tiny5 Fixed\"");
  EXPECT_EQ(fonts.cachedRemaps(), 3u);
  fonts.applyGameFont("tiny5", "en");
  EXPECT_EQ(fonts.cachedRemaps(), 3u);  // nothing changed
  // The cached results name Tiny5, which would be wrong for the classic font, so a change of font
  // has to empty the cache.
  fonts.applyGameFont("classic", "en");
  EXPECT_EQ(fonts.cachedRemaps(), 0u);

  CanvasId canvas = page.canvas.createCanvas(10, 10);
  CanvasContext ctx = page.canvas.context(canvas);
  // The installed remap acts inside setFont, and in the other direction too: under classic, Tiny5
  // becomes Pixel Operator Mono.
  ctx.setFont("10px \"Tiny5\"");
  EXPECT_EQ(ctx.state().font, "10px \"Pixel Operator Mono\"");
}

TEST(CanvasLabels, FittedLabelShrinksAndWrappingBreaksLongWords) {
  FakePage page;
  CanvasContext ctx = page.canvas.context(page.canvas.createCanvas(100, 100));
  // A character is half the font size wide, so these 40 take 240 px at 12 px and 220 px at 11 px.
  // The width limit lies between the two.
  drawFittedLabel(ctx, std::string(40, 'a'), 10.4, 20.6);  // 280 px wide at 14 px in the fake
  EXPECT_EQ(ctx.state().font, "11px \"Tiny5\"");
  drawFittedLabel(ctx, std::string(200, 'a'), 0, 0);
  EXPECT_EQ(ctx.state().font, "9px \"Tiny5\"");  // never below 9
  // Fitting starts again from 14 px for each label and does not carry on from the size the last
  // one ended with.
  drawFittedLabel(ctx, "short", 0, 0);
  EXPECT_EQ(ctx.state().font, "14px \"Tiny5\"");

  ctx.setFont("10px \"Tiny5\"");  // 5 px a character
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // At 5 px a character, 50 px holds ten. Eleven characters with spaces break at a space, a word
  // of fifteen is cut into ten and five, and the spaces at a break are dropped. Blank text still
  // gives one empty line. The last case has eleven two-byte letters and breaks after the tenth, so
  // the cut counts characters, not bytes.
  const Case cases[] = {
      {"", {""}},
      {"   ", {""}},
      {"aaa bbb ccc", {"aaa bbb", "ccc"}},
      {"abcdefghijklmno", {"abcdefghij", "klmno"}},
      {"ab  abcdefghijklm", {"ab", "abcdefghij", "klm"}},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9"}},
  };
  for (const auto& c : cases) EXPECT_EQ(wrapCanvasText(ctx, c.text, 50), c.lines) << c.text;
}

TEST(ClipboardCopy, AsyncFirstThenTheCommandThenFailure) {
  struct Case {
    FakeDom::ClipboardAccess access;
    bool commandWorks;
    const char* text;
    bool copied;
  };
  // The command is the fallback both when the clipboard is denied and when it is absent. Empty
  // text counts as a failure even with access granted.
  const Case cases[] = {
      {FakeDom::ClipboardAccess::Granted, false, "abc", true}, {FakeDom::ClipboardAccess::Denied, true, "abc", true},
      {FakeDom::ClipboardAccess::Absent, true, "abc", true},   {FakeDom::ClipboardAccess::Denied, false, "abc", false},
      {FakeDom::ClipboardAccess::Granted, true, "", false},
  };
  for (const auto& c : cases) {
    FakePage page;
    page.dom.setClipboardAccess(c.access);
    page.dom.setCommandCopyWorks(c.commandWorks);
    // Left empty until the callback runs, which tells a callback that never came from one that
    // reported failure. The check right after the call also requires the answer before the copy
    // function returns.
    std::optional<bool> result;
    copyTextToClipboard(page.dom, c.text, [&](bool ok) { result = ok; });
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, c.copied) << c.text;
    EXPECT_EQ(page.dom.clipboardText(), c.copied ? c.text : "");
  }
}

}  // namespace
}  // namespace qwib
