/*
 * Loads font faces through JS and hands the outcome to the caller's callback. load files the
 * callback under a new number and sends `this` along as the owner; onLoaded turns that pointer
 * back into the object, so the object must outlive its running loads.
 */
#include "game/browser/web/web_fonts_impl.h"

#include <string>

extern "C" {
// Later: done(owner, request, ok).
void qwib_font_load(int request, const char* family, const char* source, const char* weight, const char* style,
                    const char* display, const char* unicodeRange, void (*done)(void* owner, int request, int ok),
                    void* owner);
int qwib_font_is_loaded(const char* family);
}

namespace qwib {
namespace {

void onLoaded(void* owner, int request, int ok) { static_cast<WebFontsImpl*>(owner)->loadDone(request, ok != 0); }

}  // namespace

void WebFontsImpl::load(const FontFaceSpec& face, std::function<void(bool ok)> onDone) {
  int id = next_++;
  pending_[id] = std::move(onDone);
  qwib_font_load(id, face.family.c_str(), face.source.c_str(), face.weight.c_str(), face.style.c_str(),
                 face.display.c_str(), face.unicodeRange.c_str(), &onLoaded, this);
}

bool WebFontsImpl::isLoaded(std::string_view family) const {
  return qwib_font_is_loaded(std::string(family).c_str()) != 0;
}

void WebFontsImpl::loadDone(int request, bool ok) {
  auto it = pending_.find(request);
  if (it == pending_.end()) return;
  auto cb = std::move(it->second);
  // Removed before the call, so the callback may start another load and a second answer is
  // ignored.
  pending_.erase(it);
  if (cb) cb(ok);
}

}  // namespace qwib
