#pragma once
// The keys held down, as the update step reads them for the player's movement.
// Keys are normalised from the keyboard event's layout-independent code where
// there is one, so W, A, S, D are the same physical keys on every layout.
#include <set>
#include <string>
#include <string_view>

namespace qwib {

class Dom;
class Windows;
class Media;
struct DomEvent;

struct MovementInput {
  double x = 0;
  double y = 0;
};

// "KeyW" -> "w", "Digit1"/"Numpad1" -> "1", "ArrowUp" -> "arrowup", "Space" -> " ",
// anything else the key in lower case ("escape", "f10").
std::string normalizeKeyName(std::string_view code, std::string_view key);

class InputState {
 public:
  InputState() = default;
  ~InputState();
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // Listens on the document for keydown and keyup; losing the window's focus or
  // the page being hidden releases every key.
  void attach(Dom& dom, Windows& windows, Media& media);
  void detach();

  // A keydown as the page's listener takes it: keys pressed with Ctrl, Meta or Alt
  // are not held.
  void onKeyDown(const DomEvent& event);
  void onKeyUp(const DomEvent& event);
  void press(std::string_view name) { keys_.insert(std::string(name)); }
  void release(std::string_view name);
  void releaseAll() { keys_.clear(); }
  bool isKeyDown(std::string_view name) const { return keys_.count(std::string(name)) > 0; }
  size_t heldCount() const { return keys_.size(); }

  // "wasd" movement (letters or arrows), summed; length at most 1.
  MovementInput getMovementInput() const;

 private:
  std::set<std::string> keys_;
  Dom* dom_ = nullptr;
  Windows* windows_ = nullptr;
  Media* media_ = nullptr;
  int keyDown_ = 0;
  int keyUp_ = 0;
  int blur_ = 0;
  int visibility_ = 0;
};

}  // namespace qwib
