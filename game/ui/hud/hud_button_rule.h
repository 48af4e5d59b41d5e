#pragma once
// What a feature hands the HUD for one of its buttons: when it shows, when it is
// active (or which toggle state it shows), its label and its click. A button with
// no rule, or no show rule, stays hidden.
#include <functional>
#include <string>

namespace qwib {

// A toggle's colour follows its state, never its text: green on, red off, the
// seagull's "active" green as well.
enum class ToggleState { None, On, Off, Active };

struct HudButtonRule {
  std::function<bool()> show;
  std::function<bool()> active;
  std::function<ToggleState()> toggle;
  std::function<std::string()> labelKey;  // empty: the button's own label key
  std::function<std::string()> label;     // a finished text; wins over labelKey
  std::function<void()> click;
  // Floating buttons only: the button goes to the bottom stack (with the utility bar).
  std::function<bool()> bottomStack;
};

// The class a toggle state puts on its button ("is-on", "is-off", "is-active"; none: "").
const char* toggleStateClass(ToggleState state);

}  // namespace qwib
