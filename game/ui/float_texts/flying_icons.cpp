/*
 * Sends currency icons along a curve to the centre of a HUD badge. flyIconToBadge rejects cases
 * with nothing to show, resolves both endpoints in client coordinates, then creates one element
 * per icon, animated with pathKeyframes and durationMs. The animation's end calls land, which
 * removes the element and pulses the badge. flights_ lists the icons still in the air by badge;
 * the cap, dropOldest, land and the destructor work from it.
 */
#include "game/ui/float_texts/flying_icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

namespace {

// Quadratic Bezier: `a` at t 0, `b` at t 1, with `c` pulling the path without lying on it.
Vec2 curvePoint(Vec2 a, Vec2 c, Vec2 b, double t) {
  const double u = 1 - t;
  return {u * u * a.x + 2 * u * t * c.x + t * t * b.x, u * u * a.y + 2 * u * t * c.y + t * t * b.y};
}

// `t` drives scale and rotation while `offset` is the place on the timeline; they differ for burst
// icons, which start the curve late. At t 1 the icon is at scale 0.68, turned by 180 degrees.
std::string frame(Vec2 p, double t, double offset, double opacity) {
  return "{\"transform\":\"translate(" + js::numberToString(js::mathRoundTo(p.x, 2)) + "px, " +
         js::numberToString(js::mathRoundTo(p.y, 2)) + "px) scale(" +
         js::numberToString(js::mathRoundTo(1 - 0.32 * t, 4)) + ") rotate(" +
         js::numberToString(js::mathRoundTo(180 * t, 2)) +
         "deg)\",\"opacity\":" + js::numberToString(js::mathRoundTo(opacity, 4)) +
         ",\"offset\":" + js::numberToString(js::mathRoundTo(offset, 4)) + "}";
}

// Fades over the last stretch only: t 0.93 gives 0.6 and t 1 gives 0.2.
double opacityAt(double t) { return t <= 0.86 ? 1 : std::max(0.2, 1 - (t - 0.86) / 0.14 * 0.8); }

// Six directions 60 degrees apart, starting straight up, with radii 38, 47 and 56 in turn so that
// the ring looks uneven.
Vec2 ringPoint(Vec2 from, int i) {
  const double radius = 38 + (i % 3) * 9;
  const double angle = (-90 + i * 60) * std::numbers::pi / 180;
  return {from.x + radius * std::cos(angle), from.y + radius * std::sin(angle)};
}

}  // namespace

std::string FlyingIcons::pathKeyframes(Vec2 from, Vec2 to, std::optional<int> burstIndex) {
  std::string out = "[";
  Vec2 start = from;
  double first = 0, span = 1;
  if (burstIndex) {
    out += frame(from, 0, 0, 1) + ",";
    start = ringPoint(from, *burstIndex);
    // The icon reaches the ring at 0.18 and rests there until the curve's first frame at 0.24.
    out += frame(start, 0, 0.18, 1) + ",";
    first = 0.24;
    span = 0.76;
  }
  const double distance = std::hypot(to.x - start.x, to.y - start.y);
  // The control point sits above the higher endpoint, as y grows downwards. The lift is a fifth of
  // the distance kept within 54 to 150, so 400 px gives 80.
  const Vec2 control{start.x + 0.46 * (to.x - start.x),
                     std::min(start.y, to.y) - std::min(150.0, std::max(54.0, 0.2 * distance))};
  static constexpr double kSteps[] = {0, 0.24, 0.5, 0.76, 0.86, 1};
  for (size_t k = 0; k < std::size(kSteps); ++k) {
    const double t = kSteps[k];
    if (k) out += ",";
    // Squeezes the curve into the time left: in a burst, t 0.5 lands at 0.24 + 0.38 = 0.62, and t
    // 1 still ends at 1.
    out += frame(curvePoint(start, control, to, t), t, first + t * span, opacityAt(t));
  }
  return out + "]";
}

double FlyingIcons::durationMs(Vec2 from, Vec2 to, std::optional<int> burstIndex) {
  const double distance = std::hypot(to.x - from.x, to.y - from.y);
  // 500 px takes 570 ms; the limits hold for very short and very long flights.
  double ms = std::min(760.0, std::max(500.0, 480 + 0.18 * distance));
  // Icon 0 gets 120 ms more and icon 5 gets 240, so a burst lands one by one.
  if (burstIndex) ms += 120 + 24 * *burstIndex;
  return ms;
}

FlyingIcons::FlyingIcons(Browser& browser, Host host) : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

FlyingIcons::~FlyingIcons() {
  for (auto& [badge, list] : flights_) {
    for (auto& f : list) {
      if (f.animation) dom_.cancelAnimation(f.animation);
    }
  }
}

int FlyingIcons::inFlight(std::string_view badgeId) const {
  auto it = flights_.find(badgeId);
  return it == flights_.end() ? 0 : static_cast<int>(it->second.size());
}

void FlyingIcons::dropOldest(const std::string& badgeId) {
  auto& list = flights_[badgeId];
  if (list.empty()) return;
  // Copied because pop_front destroys the entry whose ids are still needed below.
  Flight f = list.front();
  list.pop_front();
  if (f.animation) dom_.cancelAnimation(f.animation);
  dom_.removeElement(f.elementId);
}

int FlyingIcons::flyIconToBadge(std::string_view view, double amount, const FlyIconOptions& options,
                                std::optional<Vec2> world) {
  // The amount only gates the flight; it does not change how many icons go.
  if (!std::isfinite(amount) || amount <= 0) return 0;
  if (browser_.media && (browser_.media->documentHidden() || browser_.media->prefersReducedMotion())) return 0;
  const std::string badge = options.badgeId.empty() ? "badge-" + std::string(view) : options.badgeId;
  auto rect = dom_.boundingClientRect(badge);
  if (!rect || rect->width <= 0 || rect->height <= 0) return 0;
  if (dom_.computedStyle(badge, "display").value_or("none") == "none") return 0;
  if (world && (!std::isfinite(world->x) || !std::isfinite(world->y))) return 0;
  Vec2 point = world ? *world : Vec2{};
  if (!world && host_.playerPosition) {
    point = host_.playerPosition();
    point.y -= 48;
  }
  auto from = host_.worldToClient ? host_.worldToClient(point) : std::nullopt;
  if (!from || !std::isfinite(from->x) || !std::isfinite(from->y)) return 0;
  const Vec2 to{rect->left + rect->width / 2, rect->top + rect->height / 2};

  // std::map references survive insertions, so `list` stays valid while dropOldest looks up the
  // same entry.
  auto& list = flights_[badge];
  const int count = options.burst ? kBurstCount : 1;
  // A burst makes room for itself: with 7 in flight, the 3 oldest go so that 4 + 6 meets the cap.
  // A single icon is refused instead.
  if (options.burst) {
    while (!list.empty() && static_cast<int>(list.size()) + count > kMaxPerBadge) dropOldest(badge);
  } else if (static_cast<int>(list.size()) >= kMaxPerBadge) {
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const std::optional<int> burstIndex = options.burst ? std::optional<int>(i) : std::nullopt;
    const std::string id = "flying-icon-" + std::to_string(++counter_);
    if (!dom_.createElement(Dom::kBody, "div", id)) return i;
    dom_.setAttribute(id, "class", "flying-icon flying-icon--" + std::string(view));
    dom_.setAttribute(id, "aria-hidden", "true");
    DomAnimation a;
    a.keyframesJson = pathKeyframes(*from, to, burstIndex);
    a.durationMs = durationMs(*from, to, burstIndex);
    a.easing = "linear";
    // Holds the last frame until land removes the element, so the icon does not jump back.
    a.fill = "forwards";
    const Dom::AnimationId anim = dom_.animate(id, a, [this, badge, id] { land(badge, id); });
    if (!anim) {
      // Without element animations nothing flies.
      dom_.removeElement(id);
      return i;
    }
    flights_[badge].push_back(Flight{id, anim});
  }
  return count;
}

void FlyingIcons::land(const std::string& badgeId, const std::string& elementId) {
  auto& list = flights_[badgeId];
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Flight& f) { return f.elementId == elementId; }),
             list.end());
  dom_.removeElement(elementId);
  // Burst icons land closer together than a pulse lasts, so the running pulse is replaced rather
  // than stacked.
  if (auto it = pulses_.find(badgeId); it != pulses_.end()) dom_.cancelAnimation(it->second);
  DomAnimation pulse;
  pulse.keyframesJson =
      R"J([{"transform":"scale(1)","offset":0},{"transform":"scale(1.12)","offset":0.45},{"transform":"scale(1)","offset":1}])J";
  pulse.durationMs = 220;
  pulse.easing = "steps(4, end)";
  pulses_[badgeId] = dom_.animate(badgeId, pulse);
}

}  // namespace qwib
