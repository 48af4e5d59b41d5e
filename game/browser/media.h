#pragma once
// What the page knows of its display: media queries, visibility, pixel ratio and sizes.
#include <functional>
#include <string>
#include <string_view>

namespace qwib {

struct ViewSize {
  double width = 0;  // CSS pixels; 0 when the browser gives none
  double height = 0;
};

class Media {
 public:
  using WatchId = int;

  static constexpr std::string_view kReducedMotion = "(prefers-reduced-motion: reduce)";

  virtual ~Media() = default;

  // matchMedia(query).matches; false where media queries are missing.
  virtual bool matches(std::string_view query) = 0;
  // The handler gets the new answer whenever it changes.
  virtual WatchId watch(std::string_view query, std::function<void(bool matches)> handler) = 0;
  virtual void unwatch(WatchId id) = 0;
  bool prefersReducedMotion() { return matches(kReducedMotion); }

  // document.hidden, and its "visibilitychange" event.
  virtual bool documentHidden() = 0;
  virtual WatchId onVisibilityChange(std::function<void()> handler) = 0;
  virtual void removeVisibilityHandler(WatchId id) = 0;

  virtual double devicePixelRatio() = 0;
  // innerWidth and innerHeight.
  virtual ViewSize viewport() = 0;
  // The document element's clientWidth and clientHeight.
  virtual ViewSize documentClientSize() = 0;
  // screen.width and screen.height.
  virtual ViewSize screenSize() = 0;
  // navigator.maxTouchPoints and navigator.userAgent (0 and empty where missing).
  virtual double maxTouchPoints() { return 0; }
  virtual std::string userAgent() { return ""; }
};

}  // namespace qwib
