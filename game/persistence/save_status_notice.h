#pragma once
// The small notice over the game that says progress is not being saved: the stored
// save could not be read, or the last write failed. It stays until the problem is
// gone (a write that succeeds). The save manager's save-safety panel replaces it.
#include <string_view>

namespace qwib {

class Dom;

// What the player has to be told about saving.
enum class SaveProblem {
  None,
  Unreadable,   // the stored save could not be read: nothing is written this page
  WriteFailed,  // the last write failed (too large, quota, refused)
};

class SaveStatusNotice {
 public:
  static constexpr std::string_view kElementId = "save-status-notice";

  explicit SaveStatusNotice(Dom& dom) : dom_(dom) {}
  // None removes the notice; any other problem shows its text in the current language.
  void show(SaveProblem problem);

 private:
  Dom& dom_;
};

}  // namespace qwib
