/*
 * Turns keyboard events into a set of held key names and derives the movement direction from that
 * set. Presses and releases both pass through normalizeKeyName, so a release finds the name its
 * press stored. The listeners capture this, which is why the destructor detaches them.
 */
#include "game/core/input_state.h"

#include <cctype>
#include <cmath>

#include "game/browser/dom.h"
#include "game/browser/media.h"
#include "game/browser/windows.h"

namespace qwib {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string normalizeKeyName(std::string_view code, std::string_view key) {
  // The exact lengths admit single-character codes, so "NumpadAdd" falls through to the key text.
  // Using the code also keeps Shift from mattering: Shift+1 may report "!" as its key but is still
  // stored as "1".
  if (code.size() == 4 && code.starts_with("Key")) return lower(code.substr(3));
  if (code.size() == 6 && code.starts_with("Digit")) return std::string(code.substr(5));
  if (code.size() == 7 && code.starts_with("Numpad")) return std::string(code.substr(6));
  if (code.starts_with("Arrow")) return lower(code);
  if (code == "Space") return " ";
  return lower(key);
}

InputState::~InputState() { detach(); }

void InputState::attach(Dom& dom, Windows& windows, Media& media) {
  // Attaching again drops the earlier listeners first, so no event is handled twice.
  detach();
  dom_ = &dom;
  windows_ = &windows;
  media_ = &media;
  keyDown_ = dom.addEventListener("keydown", [this](DomEvent& e) { onKeyDown(e); });
  keyUp_ = dom.addEventListener("keyup", [this](DomEvent& e) { onKeyUp(e); });
  blur_ = windows.addEventListener("blur", [this](const WindowEvent&) { releaseAll(); });
  visibility_ = media.onVisibilityChange([this] {
    if (media_->documentHidden()) releaseAll();
  });
}

void InputState::detach() {
  if (dom_) {
    dom_->removeEventListener(keyDown_);
    dom_->removeEventListener(keyUp_);
  }
  if (windows_) windows_->removeEventListener(blur_);
  if (media_) media_->removeVisibilityHandler(visibility_);
  dom_ = nullptr;
  windows_ = nullptr;
  media_ = nullptr;
}

void InputState::onKeyDown(const DomEvent& event) {
  if (event.ctrlKey || event.metaKey || event.altKey) return;
  const std::string name = normalizeKeyName(event.code, event.key);
  if (!name.empty()) keys_.insert(name);
}

// Modifiers are not checked here, so a key held before Ctrl went down is still released.
void InputState::onKeyUp(const DomEvent& event) { release(normalizeKeyName(event.code, event.key)); }

void InputState::release(std::string_view name) {
  auto it = keys_.find(std::string(name));
  if (it != keys_.end()) keys_.erase(it);
}

MovementInput InputState::getMovementInput() const {
  MovementInput in;
  if (isKeyDown("w") || isKeyDown("arrowup")) in.y -= 1;
  if (isKeyDown("s") || isKeyDown("arrowdown")) in.y += 1;
  if (isKeyDown("a") || isKeyDown("arrowleft")) in.x -= 1;
  if (isKeyDown("d") || isKeyDown("arrowright")) in.x += 1;
  const double length = std::hypot(in.x, in.y);
  // W and D give (1, -1) with length 1.414, scaled to about 0.707 each. Opposite keys cancel to 0
  // and skip the division.
  if (length > 1) {
    in.x /= length;
    in.y /= length;
  }
  return in;
}

}  // namespace qwib
