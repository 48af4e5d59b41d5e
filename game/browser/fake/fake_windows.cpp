/*
 * Stands in for a browser window: tests set its state and fire events, and the page's posted
 * messages are kept for inspection.
 */
#include "game/browser/fake/fake_windows.h"

#include <utility>

namespace qwib {

Windows::ListenerId FakeWindows::addEventListener(std::string_view type,
                                                  std::function<void(const WindowEvent&)> handler) {
  ListenerId id = nextId_++;
  listeners_.emplace(id, Listener{std::string(type), std::move(handler)});
  return id;
}

bool FakeWindows::postMessage(MessageTarget target, const Json& message, std::string_view targetOrigin) {
  // A target that the test has not switched on records nothing and answers false.
  bool exists = target == MessageTarget::Opener ? opener_ : framed_;
  if (!exists) return false;
  posted_.push_back({target, message, std::string(targetOrigin)});
  return true;
}

std::optional<std::string> FakeWindows::queryParameter(std::string_view name) {
  auto it = query_.find(name);
  if (it == query_.end()) return std::nullopt;
  return it->second;
}

void FakeWindows::fire(std::string_view type) {
  // Handlers are copied before any runs, so they may add or remove listeners without disturbing
  // the loop.
  std::vector<std::function<void(const WindowEvent&)>> handlers;
  for (const auto& [id, l] : listeners_) {
    if (l.type == type) handlers.push_back(l.handler);
  }
  WindowEvent event{std::string(type)};
  for (auto& h : handlers) h(event);
}

}  // namespace qwib
