/*
 * Decides on each step whether the echo field runs, then turns elapsed time into mushroom pickups
 * through a credit counter. A pickup goes to the host by kernel id. Echo kernel pay collects in
 * the shared runtime until run() shows it as one float text.
 */
#include "game/economy/echo/echo_field.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/base/amounts.h"
#include "game/economy/echo/echo_field_host.h"

namespace qwib {

EchoField::EchoField(EchoFieldHost& host) : host_(host) {}

EchoNodeOwned EchoField::owned() const {
  return [this](std::string_view id) { return host_.owns(id); };
}

bool EchoField::isEchoGrovePaused() {
  const long frame = host_.logicFrame();
  // The first call in a logic frame fixes the answer for the rest of it; starting at -1 makes
  // frame 0 look it up too.
  if (frame != pauseFrame_) {
    pauseFrame_ = frame;
    paused_ = host_.fieldArrivalActive() || host_.tutorialActive() || host_.modalOverlayOpen();
  }
  return paused_;
}

bool EchoField::isEchoFieldActive() {
  const EchoNodeOwned owns = owned();
  if (!(host_.playerOnField() || mushroomPickupRate(owns) > 0)) return false;
  if (!owns(echo_node::kPopcornEcho) || host_.fieldHeld()) return false;
  return !isEchoGrovePaused();
}

const Popcorn* EchoField::kernelInReach() {
  const EchoNodeOwned owns = owned();
  const std::span<const PopcornPoint> mushrooms = mushroomPositions(owns);
  const double reach = mushroomReach(owns);
  for (const Popcorn& p : host_.fieldKernels()) {
    // Takes the first ready kernel in list order, not the nearest; a distance equal to the reach
    // counts.
    if (p.pickupDelay > 0) continue;
    for (const PopcornPoint& m : mushrooms) {
      const double dx = p.x - m.x, dy = p.y - m.y;
      if (dx * dx + dy * dy <= reach * reach) return &p;
    }
  }
  return nullptr;
}

bool EchoField::run(double dt) {
  if (!isEchoFieldActive()) {
    // Unshown pay is dropped from the text only, since payEchoKernel has already credited it.
    runtime_.collectorCredit = 0;
    runtime_.floatAmount = 0;
    runtime_.active = false;
    return true;
  }
  if (host_.migrateGrove()) {
    host_.requestSave();
    host_.refreshCurrencyHud();
  }
  const bool wasActive = runtime_.active;
  runtime_.active = true;
  // The step that activates the field earns no credit.
  if (!wasActive) return true;
  const double slice = std::min(kMaxSlice, std::isfinite(dt) ? std::max(0.0, dt) : 0);
  // At most 4 pickups/s * 0.1 s = 0.4 is added, so one pickup per step keeps up.
  runtime_.collectorCredit += mushroomPickupRate(owned()) * slice;
  if (runtime_.collectorCredit >= 1) {
    if (const Popcorn* kernel = kernelInReach()) {
      const int id = kernel->id;
      runtime_.collectorCredit -= 1;
      host_.collectForEcho(id);
    } else {
      // Nothing in reach: the credit waits for the next kernel instead of banking.
      runtime_.collectorCredit = 1;
    }
  }
  runtime_.textClock += slice;
  if (runtime_.textClock >= kFloatInterval && runtime_.floatAmount > Decimal(0)) {
    if (host_.playerOnField())
      host_.floatText("+" + formatNumber(runtime_.floatAmount), host_.playerX(), host_.playerY() - 30, kFloatColor);
    runtime_.textClock = 0;
    runtime_.floatAmount = 0;
    host_.refreshCurrencyHud();
    host_.refreshTabBadges();
  }
  return true;
}

void EchoField::onPlainKernelEaten(const Popcorn& kernel) {
  const EchoNodeOwned owns = owned();
  host_.spawnEchoPair(kernel, echoChance(owns), owns(echo_node::kNearResponse));
}

void EchoField::payEchoKernel() {
  // Migration comes before the pay because it may seed the lifetime total from the held amount.
  if (host_.migrateGrove()) host_.requestSave();  // the grove's first use
  const Decimal value = host_.echoValue();
  if (!(value > Decimal(0))) return;
  host_.earnEchoPopcorn(value);
  host_.reportGain("echopopcorn", value);
  runtime_.floatAmount = runtime_.floatAmount + value;
}

}  // namespace qwib
