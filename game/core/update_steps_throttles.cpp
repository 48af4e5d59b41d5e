/*
 * Works out how much time a throttled system receives in a step, and saves up what it withholds
 * under the system's key for a later run. Bridge pacing counts frames against a stride, off-screen
 * pacing counts seconds. Each has its own map, so one key can hold time in both independently.
 */
#include "game/core/update_steps_throttles.h"

#include <algorithm>
#include <limits>

#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr BridgePerfProfile kProfiles[] = {
    {"high", 36, 18, 1, 1, 90, 1},
    {"balanced", 36, 18, 2, 2, 120, 2},
    {"low", 24, 12, 3, 3, 160, 3},
};

struct Stride {
  std::string_view key;
  int stride;
};
constexpr Stride kBridgeStrides[] = {{"sparrow", 2}, {"globalSystems", 2}, {"popcorn", 2}};

double heldIn(const std::map<std::string, double, std::less<>>& held, std::string_view key) {
  auto it = held.find(key);
  return it == held.end() ? 0 : it->second;
}

}  // namespace

const BridgePerfProfile& bridgePerfProfile(std::string_view quality) {
  for (const auto& p : kProfiles) {
    if (quality == p.name) return p;
  }
  return kProfiles[1];
}

bool UpdateThrottles::shouldRunSystem(std::string_view key, int mapId, long frame,
                                      const BridgePerfProfile& profile) const {
  if (mapId != map_id::kBridge) return true;
  int stride = profile.backgroundUpdateStride;
  for (const auto& s : kBridgeStrides) {
    // A key's own stride wins even over a larger profile stride: on "low", "popcorn" runs every
    // 2nd frame while an unlisted key runs every 3rd.
    if (s.key == key) stride = s.stride;
  }
  stride = std::max(1, stride);
  return frame % stride == 0;
}

double UpdateThrottles::consumeScheduledDt(std::string_view key, double dt, int mapId, long frame,
                                           const BridgePerfProfile& profile) {
  if (mapId != map_id::kBridge) return dt;
  auto it = bridge_.find(key);
  if (it == bridge_.end()) it = bridge_.emplace(std::string(key), 0.0).first;
  // Added before the stride test so that the running step's own time is included: at stride 2 and
  // dt 0.016, a skipped step returns 0 and the next 0.032.
  it->second += dt;
  if (!shouldRunSystem(key, mapId, frame, profile)) return 0;
  const double held = it->second;
  it->second = 0;
  return held;
}

double UpdateThrottles::offscreenDt(std::string_view key, double dt, bool onScreen) {
  auto it = offscreen_.find(key);
  if (it == offscreen_.end()) it = offscreen_.emplace(std::string(key), 0.0).first;
  const double held = it->second + std::max(0.0, dt);
  // The epsilon lets a sum that rounding left just below 0.1 count as reached. At dt 0.016 six
  // steps hold 0.096 and the seventh returns 0.112. Coming on screen releases the held time at
  // once.
  if (!onScreen && held + std::numeric_limits<double>::epsilon() < kOffscreenIntervalSeconds) {
    it->second = held;
    return 0;
  }
  it->second = 0;
  return held;
}

double UpdateThrottles::heldBridgeSeconds(std::string_view key) const { return heldIn(bridge_, key); }
double UpdateThrottles::heldOffscreenSeconds(std::string_view key) const { return heldIn(offscreen_, key); }

}  // namespace qwib
