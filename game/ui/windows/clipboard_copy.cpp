/*
 * Copies a text to the clipboard and reports the outcome through a callback, at once with false
 * when the text is empty.
 */
#include "game/ui/windows/clipboard_copy.h"

#include <string>

#include "game/browser/dom.h"

namespace qwib {

void copyTextToClipboard(Dom& dom, std::string_view text, std::function<void(bool copied)> done) {
  if (text.empty()) {
    if (done) done(false);
    return;
  }
  // The callback owns its copy of the text, since the caller's view may have ended; dom must
  // outlive it.
  dom.writeClipboardText(text, [&dom, copy = std::string(text), done = std::move(done)](bool ok) {
    const bool copied = ok || dom.copyTextWithCommand(copy);
    if (done) done(copied);
  });
}

}  // namespace qwib
