/*
 * Declares the media query, visibility and size queries together with the handlers that JS changes
 * are delivered to. Handlers stay registered until removed by id, unlike callbacks that are used
 * up by one answer.
 */
#pragma once
#include <functional>
#include <map>

#include "game/browser/media.h"

namespace qwib {

// Media queries, visibility and sizes through web/lib/media.js.
class WebMediaImpl final : public Media {
 public:
  WebMediaImpl();
  ~WebMediaImpl() override;

  bool matches(std::string_view query) override;
  WatchId watch(std::string_view query, std::function<void(bool)> handler) override;
  void unwatch(WatchId id) override;
  bool documentHidden() override;
  WatchId onVisibilityChange(std::function<void()> handler) override;
  void removeVisibilityHandler(WatchId id) override;
  double devicePixelRatio() override;
  ViewSize viewport() override;
  ViewSize documentClientSize() override;
  ViewSize screenSize() override;
  double maxTouchPoints() override;
  std::string userAgent() override;

  // Called by the JS glue.
  void changed(WatchId id, bool matches);
  void visibilityChanged();

 private:
  std::map<WatchId, std::function<void(bool)>> watches_;
  std::map<WatchId, std::function<void()>> visibility_;
  // Shared by watches_ and visibility_: if a watch gets 1, a visibility handler added next gets 2.
  WatchId nextId_ = 1;
};

}  // namespace qwib
