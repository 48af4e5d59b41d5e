#pragma once
// A scriptable window for native tests: frame, opener, referrer and address are
// set by the test; posted messages and reloads are recorded.
#include <map>
#include <string>
#include <vector>

#include "game/browser/windows.h"

namespace qwib {

class FakeWindows final : public Windows {
 public:
  struct Posted {
    MessageTarget target;
    Json message;
    std::string targetOrigin;
  };

  ListenerId addEventListener(std::string_view type, std::function<void(const WindowEvent&)> handler) override;
  void removeEventListener(ListenerId id) override { listeners_.erase(id); }
  bool isFramed() override { return framed_; }
  bool hasOpener() override { return opener_; }
  bool postMessage(MessageTarget target, const Json& message, std::string_view targetOrigin) override;
  std::string referrer() override { return referrer_; }
  std::optional<std::string> referrerOrigin() override { return referrerOrigin_; }
  std::string locationHref() override { return href_; }
  std::optional<std::string> queryParameter(std::string_view name) override;
  void reload() override { ++reloads_; }
  void consoleLog(std::string_view text) override { console_.emplace_back(text); }
  // Answers as the test set it (declines by default) and records the question.
  bool confirm(std::string_view message) override {
    confirms_.emplace_back(message);
    return confirmAnswer_;
  }

  // Dispatches a window event to its listeners.
  void fire(std::string_view type);
  void setFramed(bool on) { framed_ = on; }
  void setOpener(bool on) { opener_ = on; }
  // The referrer and the origin the browser's URL parser would give it.
  void setReferrer(std::string referrer, std::optional<std::string> origin) {
    referrer_ = std::move(referrer);
    referrerOrigin_ = std::move(origin);
  }
  void setLocation(std::string href) { href_ = std::move(href); }
  void setQueryParameter(std::string name, std::string value) { query_[std::move(name)] = std::move(value); }
  const std::vector<Posted>& posted() const { return posted_; }
  int reloads() const { return reloads_; }
  const std::vector<std::string>& consoleLines() const { return console_; }
  void setConfirmAnswer(bool accept) { confirmAnswer_ = accept; }
  const std::vector<std::string>& confirmsAsked() const { return confirms_; }

 private:
  struct Listener {
    std::string type;
    std::function<void(const WindowEvent&)> handler;
  };
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextId_ = 1;
  bool framed_ = false;
  bool opener_ = false;
  std::string referrer_;
  std::optional<std::string> referrerOrigin_;
  std::string href_ = "http://127.0.0.1:8000/index.html";
  std::map<std::string, std::string, std::less<>> query_;
  std::vector<Posted> posted_;
  int reloads_ = 0;
  std::vector<std::string> console_;
  bool confirmAnswer_ = false;
  std::vector<std::string> confirms_;
};

}  // namespace qwib
