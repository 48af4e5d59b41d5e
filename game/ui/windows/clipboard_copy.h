#pragma once
// Copying a text: the asynchronous clipboard first, then the hidden text area with
// the copy command (for pages where the clipboard is denied or absent).
#include <functional>
#include <string_view>

namespace qwib {

class Dom;

// done(true) once copied; an empty text is never copied.
void copyTextToClipboard(Dom& dom, std::string_view text, std::function<void(bool copied)> done);

}  // namespace qwib
