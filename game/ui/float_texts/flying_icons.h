#pragma once
// Collected currency sends small icons flying along a curve into its HUD badge,
// at most ten to a badge; none under reduced motion or while the page is hidden.
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/vec2.h"
#include "game/browser/dom.h"

namespace qwib {

struct Browser;

struct FlyIconOptions {
  bool burst = false;   // six icons popping out to a ring first
  std::string badgeId;  // empty: the view's own badge ("badge-" + view)
};

class FlyingIcons {
 public:
  static constexpr int kMaxPerBadge = 10;
  static constexpr int kBurstCount = 6;

  struct Host {
    // A world point on the window (camera, zoom and canvas scale applied).
    std::function<std::optional<Vec2>(Vec2 world)> worldToClient;
    std::function<Vec2()> playerPosition;
  };

  // The curve's keyframes for one icon: [{transform, opacity, offset}, ...] as JSON text.
  static std::string pathKeyframes(Vec2 from, Vec2 to, std::optional<int> burstIndex);
  static double durationMs(Vec2 from, Vec2 to, std::optional<int> burstIndex);

  FlyingIcons(Browser& browser, Host host);
  ~FlyingIcons();
  FlyingIcons(const FlyingIcons&) = delete;
  FlyingIcons& operator=(const FlyingIcons&) = delete;

  // Number of icons sent.
  int flyIconToBadge(std::string_view view, double amount, const FlyIconOptions& options = {},
                     std::optional<Vec2> world = std::nullopt);
  int inFlight(std::string_view badgeId) const;

 private:
  struct Flight {
    std::string elementId;
    Dom::AnimationId animation = 0;
  };
  void land(const std::string& badgeId, const std::string& elementId);
  void dropOldest(const std::string& badgeId);

  Browser& browser_;
  Dom& dom_;
  Host host_;
  std::map<std::string, std::deque<Flight>, std::less<>> flights_;
  std::map<std::string, Dom::AnimationId, std::less<>> pulses_;
  int counter_ = 0;
};

}  // namespace qwib
