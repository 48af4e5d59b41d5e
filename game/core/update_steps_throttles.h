#pragma once
// The throttles of the update step: off-screen systems that run about every
// 0.1 s with the summed time, and the bridge map's frame strides, where the busy
// scene lets some systems run only every second step.
#include <map>
#include <string>
#include <string_view>

namespace qwib {

struct BridgePerfProfile {
  const char* name;
  int sparkleNearMax;
  int sparkleFarMax;
  int birdStride;
  int godrayStride;
  double floatTextCooldownMs;
  int backgroundUpdateStride;
};

// "high", "balanced" and "low"; anything else reads as "balanced".
const BridgePerfProfile& bridgePerfProfile(std::string_view quality);

class UpdateThrottles {
 public:
  static constexpr double kOffscreenIntervalSeconds = 0.1;

  // Off the bridge: true. On it: frame mod stride is 0, the stride being the key's own
  // ("sparrow", "globalSystems" and "popcorn": 2), else the profile's background stride.
  bool shouldRunSystem(std::string_view key, int mapId, long frame, const BridgePerfProfile& profile) const;

  // Off the bridge: dt. On it, the time is held per key until shouldRunSystem lets
  // this step run, which then gets everything held.
  double consumeScheduledDt(std::string_view key, double dt, int mapId, long frame, const BridgePerfProfile& profile);

  // An on-screen system runs every step; an off-screen one gets 0 until about
  // 0.1 s has been held, then all of it at once.
  double offscreenDt(std::string_view key, double dt, bool onScreen);

  double heldBridgeSeconds(std::string_view key) const;
  double heldOffscreenSeconds(std::string_view key) const;

 private:
  std::map<std::string, double, std::less<>> bridge_;
  std::map<std::string, double, std::less<>> offscreen_;
};

}  // namespace qwib
