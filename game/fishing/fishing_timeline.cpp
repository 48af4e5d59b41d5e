/*
 * Steps a cast through its phases using two flags, isCasting and isFishing, and their timers,
 * which the caller advances with updateFishing. Everything about the world, from velocity to the
 * catch itself, comes through optional host callbacks, so each is checked before use. startFishing
 * opens a cast, finishReel turns a completed reel into a catch, a cooldown and a popup, and
 * updateAutoFishing merely calls startFishing again when conditions allow.
 */
#include "game/fishing/fishing_timeline.h"

#include <algorithm>
#include <cmath>

namespace qwib {

namespace {

constexpr const char* kFishingCancelColor = "#ff6b6b";
constexpr const char* kCriticalCastColor = "#ff0055";

// Covers both an absent callback and one that returns NaN or infinity, so no timer is set to a
// non-finite value by the host.
double callOr(const std::function<double()>& f, double fallback) {
  const double v = f ? f() : fallback;
  return std::isfinite(v) ? v : fallback;
}

}  // namespace

bool FishingTimeline::moving() const {
  return std::abs(callOr(host_.velocityX, 0)) > kMoveCancelSpeed ||
         std::abs(callOr(host_.velocityY, 0)) > kMoveCancelSpeed;
}

// Weights and record flags keep their old values; the emptied ids and lowered show flags are what
// end the popup.
void FishingTimeline::clearCatchPopup() {
  showFishCatchUI = false;
  showDoubleCatchUI = false;
  fishCatchUITimer = 0;
  caughtFish.clear();
  caughtFish2.clear();
}

bool FishingTimeline::startFishing() {
  // Without a canFish callback no cast can start; busy() comes first, so the host is not asked
  // during a cast or reel.
  if (busy() || !host_.canFish || !host_.canFish()) return false;
  isCasting = true;
  castingTimer = kCastSeconds;
  castingProgress = 0;
  if (host_.playSound) host_.playSound(FishingSound::Woosh, 0);
  return true;
}

void FishingTimeline::cancelFishing(bool applyCooldown) {
  isCasting = false;
  isFishing = false;
  castingTimer = 0;
  castingProgress = 0;
  fishingTimer = 0;
  // The cooldown is replaced, not extended: a full 3 s becomes 2 s, and auto fishing or
  // applyCooldown false sets it to 0.
  fishingCooldown = applyCooldown && !isAutoFishing ? callOr(host_.cooldownDuration, 0) / kCancelCooldownDivisor : 0;
}

void FishingTimeline::finishReel() {
  isFishing = false;
  fishingCooldown = callOr(host_.cooldownDuration, 0);
  // The previous popup goes before the new catch is known, so a reel that lands nothing does not
  // leave the old fish on screen.
  clearCatchPopup();
  if (host_.playSound) host_.playSound(FishingSound::Splash, 0);
  if (!host_.catchFish) return;
  const FishCatchResult result = host_.catchFish(isAutoFishing);
  if (result.count <= 0) return;
  // A positive count must come with at least one id, weight and record flag, and a second id with
  // a second weight and flag.
  caughtFish = result.inventoryIds[0];
  lastCaughtFishWeight = result.weights[0];
  lastCaughtFishIsRecord = result.records[0];
  const bool twice = result.inventoryIds.size() >= 2;
  if (twice) {
    caughtFish2 = result.inventoryIds[1];
    lastCaughtFishWeight2 = result.weights[1];
    lastCaughtFishIsRecord2 = result.records[1];
  }
  // A hidden popup affects only the display: the caught fields above are already filled and landed
  // still runs.
  if (!(host_.catchPopupHidden && host_.catchPopupHidden())) {
    (twice ? showDoubleCatchUI : showFishCatchUI) = true;
    fishCatchUITimer = kCatchPopupSeconds;
  }
  if (host_.landed) host_.landed(result);
}

void FishingTimeline::updateFishing(double dt) {
  // Runs in every phase and is not clamped, so the value goes below zero while nothing restarts
  // it.
  fishingCooldown -= dt;
  if (fishCatchUITimer > 0) {
    fishCatchUITimer -= dt;
    if (fishCatchUITimer <= 0) clearCatchPopup();
  }
  if (isCasting) {
    if (moving()) {
      isCasting = false;
      castingProgress = 0;
      if (host_.floatAtPlayer) host_.floatAtPlayer("fishing.castCancelled", kFishingCancelColor);
      return;
    }
    castingTimer -= dt;
    // With 0.2 s of the 0.5 s cast gone, progress is 0.4.
    castingProgress = std::clamp(1 - castingTimer / kCastSeconds, 0.0, 1.0);
    if (castingTimer > 0) return;
    isCasting = false;
    isFishing = true;
    fishingTotalDuration = fishingTimer = callOr(host_.reelingDuration, 4);
    // Without a random source the fallback of 1 fails the test, so no critical happens. A critical
    // only empties the timer: the reel still ends in the next step, where moving is checked first
    // and can cancel it.
    if (host_.criticalReel && host_.criticalReel() && callOr(host_.random, 1) < kCriticalCastChance) {
      fishingTimer = 0;
      if (host_.floatAtPlayer) host_.floatAtPlayer("fishing.criticalCast", kCriticalCastColor);
    }
    if (host_.playSound) host_.playSound(FishingSound::Reel, fishingTimer);
    if (host_.reelStarted) host_.reelStarted();
    return;
  }
  if (!isFishing) return;
  if (moving()) {
    cancelFishing(true);
    if (host_.floatAtPlayer) host_.floatAtPlayer("fishing.fishingCancelled", kFishingCancelColor);
    return;
  }
  fishingTimer -= dt;
  if (fishingTimer <= 0) finishReel();
}

void FishingTimeline::updateAutoFishing() {
  if (!(host_.autoFishingUnlocked && host_.autoFishingUnlocked())) {
    // Runs on each call while the gate is locked, so the host's callback has to tolerate repeats.
    if (host_.switchAutoFishingOff) host_.switchAutoFishingOff();
    isAutoFishing = false;
    return;
  }
  if (!isAutoFishing || moving()) return;
  if (host_.atFishingPlace && !host_.atFishingPlace()) return;
  // No busy check is needed here, because startFishing refuses while a cast or reel is running.
  startFishing();
}

}  // namespace qwib
