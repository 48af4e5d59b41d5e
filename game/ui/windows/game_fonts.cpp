/*
 * Resolves a font mode and a language to one family, publishes it on the document element and
 * rewrites canvas font texts to match. The rewritten texts are cached by their input and hold only
 * for the current family, so applyGameFont() has to drop them when its inputs change.
 */
#include "game/ui/windows/game_fonts.h"

#include "game/browser/canvas2d.h"
#include "game/browser/dom.h"

namespace qwib {

std::string GameFonts::normalizeMode(std::string_view mode) {
  return mode == "classic" || mode == "tiny5" ? std::string(mode) : "auto";
}

std::string GameFonts::resolveGameFont(std::string_view mode, std::string_view language) {
  // Chinese overrides even an explicit mode: "tiny5" with "zh" gives "chinese", while "auto" with
  // "ru" gives "tiny5".
  if (language == "zh") return "chinese";
  const std::string m = normalizeMode(mode);
  if (m != "auto") return m;
  return language == "ru" ? "tiny5" : "classic";
}

std::string GameFonts::fontFamily(std::string_view resolved) {
  if (resolved == "chinese") return "FashionBitmap16";
  if (resolved == "tiny5") return "Tiny5";
  return "Pixel Operator Mono";
}

void GameFonts::applyGameFont(std::string_view mode, std::string_view language) {
  const std::string m = normalizeMode(mode);
  const std::string resolved = resolveGameFont(m, language);
  if (m != mode_ || language != language_) cache_.clear();
  mode_ = m;
  language_ = std::string(language);
  resolved_ = resolved;
  family_ = fontFamily(resolved);
  const std::string value = "\"" + family_ + "\", monospace";
  for (const char* name : {"font-pixel", "font-pixel-mono", "font-retro"}) {
    dom_.setCssVariable(Dom::kDocumentElement, name, value);
  }
  dom_.setAttribute(Dom::kDocumentElement, "data-game-font-mode", std::string(mode).empty() ? "auto" : mode);
  dom_.setAttribute(Dom::kDocumentElement, "data-game-font-resolved", resolved);
}

const std::string& GameFonts::remapCanvasFont(std::string_view font) {
  auto it = cache_.find(std::string(font));
  if (it != cache_.end()) return it->second;
  // A simple bound: the whole cache is dropped once it holds more than 512 texts. Returned
  // references point into it, so they end with any clear.
  if (cache_.size() > 512) cache_.clear();
  std::string out(font);
  const std::string quoted = "\"" + family_ + "\"";
  // Longest first: "Pixel Operator Mono" holds "Pixel Operator".
  for (std::string_view name : {"\"Pixel Operator Mono\"", "\"Pixel Operator\"", "\"Tiny5\""}) {
    // The search resumes after the inserted name. The family may equal the name being replaced, as
    // with "Tiny5", and searching from the same place would never end.
    for (size_t at = out.find(name); at != std::string::npos; at = out.find(name, at + quoted.size())) {
      out.replace(at, name.size(), quoted);
    }
  }
  return cache_.emplace(std::string(font), std::move(out)).first->second;
}

void GameFonts::installCanvasFontRemap(Canvas2D& canvas) {
  // Only the last canvas is remembered, so repeated calls with it do nothing.
  if (remapped_ == &canvas) return;
  remapped_ = &canvas;
  // The family is read at each call, so a later applyGameFont() needs no new installation. This
  // object must outlive the canvas's use of the callback.
  canvas.setFontRemap([this](std::string_view font) { return remapCanvasFont(font); });
}

}  // namespace qwib
