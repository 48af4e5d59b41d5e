#pragma once
// The window that names the red panda ("red-panda-name-modal"): a title, a text field of
// at most 12 characters with the default name as placeholder, and OK. Enter or OK hands
// the field's raw text on; the caller cleans and stores it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

class RedPandaNameWindow {
 public:
  static constexpr std::string_view kWindowId = "red-panda-name-modal";
  static constexpr std::string_view kInputId = "red-panda-name-input";
  static constexpr std::string_view kOkId = "red-panda-name-ok";

  // `parentId`: the element over the canvas the window goes into.
  RedPandaNameWindow(Dom& dom, std::string parentId, std::function<void(const std::string&)> onConfirm);
  ~RedPandaNameWindow();
  RedPandaNameWindow(const RedPandaNameWindow&) = delete;
  RedPandaNameWindow& operator=(const RedPandaNameWindow&) = delete;

  bool isOpen();
  void open();
  void close();

 private:
  void confirm();
  void unlisten();

  Dom& dom_;
  std::string parentId_;
  std::function<void(const std::string&)> onConfirm_;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
