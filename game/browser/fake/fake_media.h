#pragma once
// Scriptable media state for native tests and headless runs: setting a query's
// answer or the visibility fires the watchers, as the browser's change events do.
#include <map>
#include <string>

#include "game/browser/media.h"

namespace qwib {

class FakeMedia final : public Media {
 public:
  bool matches(std::string_view query) override;
  WatchId watch(std::string_view query, std::function<void(bool)> handler) override;
  void unwatch(WatchId id) override { watches_.erase(id); }
  bool documentHidden() override { return hidden_; }
  WatchId onVisibilityChange(std::function<void()> handler) override;
  void removeVisibilityHandler(WatchId id) override { visibility_.erase(id); }
  double devicePixelRatio() override { return pixelRatio_; }
  ViewSize viewport() override { return viewport_; }
  ViewSize documentClientSize() override { return client_; }
  ViewSize screenSize() override { return screen_; }
  double maxTouchPoints() override { return touchPoints_; }
  std::string userAgent() override { return userAgent_; }

  // Unknown queries answer false. A changed answer fires that query's watchers.
  void setMatches(std::string_view query, bool on);
  void setHidden(bool hidden);
  void setPixelRatio(double ratio) { pixelRatio_ = ratio; }
  void setViewport(ViewSize size) { viewport_ = size; }
  void setDocumentClientSize(ViewSize size) { client_ = size; }
  void setScreenSize(ViewSize size) { screen_ = size; }
  void setTouchDevice(double maxTouchPoints, std::string userAgent) {
    touchPoints_ = maxTouchPoints;
    userAgent_ = std::move(userAgent);
  }

 private:
  struct Watch {
    std::string query;
    std::function<void(bool)> handler;
  };
  std::map<std::string, bool, std::less<>> answers_;
  std::map<WatchId, Watch> watches_;
  std::map<WatchId, std::function<void()>> visibility_;
  WatchId nextId_ = 1;
  bool hidden_ = false;
  double pixelRatio_ = 1;
  ViewSize viewport_{1280, 720};
  ViewSize client_{1280, 720};
  ViewSize screen_{1920, 1080};
  double touchPoints_ = 0;
  std::string userAgent_ = "Mozilla/5.0 (X11; Linux x86_64)";
};

}  // namespace qwib
