/*
 * Declares the browser-backed Windows, which keeps its listeners in a map keyed by id and passes
 * other requests to the JS glue. An event reaches it through dispatch, which picks the listeners
 * by type.
 */
#pragma once
#include <map>
#include <string>

#include "game/browser/windows.h"

namespace qwib {

// The page's window through web/lib/host.js.
class WebWindowsImpl final : public Windows {
 public:
  WebWindowsImpl();
  ~WebWindowsImpl() override;

  ListenerId addEventListener(std::string_view type, std::function<void(const WindowEvent&)> handler) override;
  void removeEventListener(ListenerId id) override;
  bool isFramed() override;
  bool hasOpener() override;
  bool postMessage(MessageTarget target, const Json& message, std::string_view targetOrigin) override;
  std::string referrer() override;
  std::optional<std::string> referrerOrigin() override;
  std::string locationHref() override;
  std::optional<std::string> queryParameter(std::string_view name) override;
  void reload() override;
  void consoleLog(std::string_view text) override;
  bool confirm(std::string_view message) override;

  // Called by the JS glue.
  void dispatch(const std::string& type);

 private:
  struct Listener {
    std::string type;
    std::function<void(const WindowEvent&)> handler;
  };
  // Ids count up from 1 and the map is ordered by key, so handlers run in the order they were
  // added.
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace qwib
