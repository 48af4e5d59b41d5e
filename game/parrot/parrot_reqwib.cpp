/*
 * Decides when the parrot may perform its next Reqwib, plays the ritual cinematic and resets the
 * parrot record at its end. A click on the room button either floats a refusal text or has start()
 * fill cinematic_. From then on update() adds time, and advanceParrotReqwibCinematic derives
 * phase, player position, whiteness and glow from the total elapsed time; the orb and shake
 * functions only read that struct. On the step that enters the flash the condition is checked
 * again, then apply() resets the record and begins the hub transition. The cinematic stays in its
 * flash phase until finish() clears it.
 */
#include "game/parrot/parrot_reqwib.h"

#include <algorithm>
#include <cmath>

#include "game/data/artifact_catalogue.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_reqwib_host.h"
#include "game/parrot/parrot_state.h"

namespace qwib {

namespace {

constexpr double kReqwibTwoPi = 6.283185307179586;
// Shorter than the shortest phase, the reduced-motion approach of 0.18 s, so one long frame cannot
// jump over a phase.
constexpr double kReqwibMaxStep = 0.15;
constexpr double kReqwibShakeSeconds = 0.38;
constexpr int kReqwibMaxOrbs = 54;
constexpr int kReqwibReducedMaxOrbs = 18;

// Fast start, slow end: 0.5 gives 1 - 0.125 = 0.875. The clamp lets callers pass progress outside
// 0..1.
double reqwibEaseOutCubic(double t) {
  const double u = 1 - std::clamp(t, 0.0, 1.0);
  return 1 - u * u * u;
}

double reqwibEaseInOutCubic(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

double reqwibEaseInOutQuad(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

double reqwibLerp(double a, double b, double t) { return a + (b - a) * t; }

constexpr const char* kReqwibTitleKeys[3] = {"misc.parrotReqwibTitleOne", "misc.parrotReqwibTitleTwo",
                                             "misc.parrotReqwibTitleThree"};
constexpr const char* kReqwibUnlockKeys[3] = {"misc.parrotReqwibUnlockOne", "misc.parrotReqwibUnlockTwo",
                                              "misc.parrotReqwibUnlockThree"};

}  // namespace

int normalizeParrotReqwibCount(double stored) {
  // Positive infinity counts as the maximum; NaN, negative infinity, zero and negatives count as
  // 0. The cast below therefore sees only finite positive values, and 2.9 becomes 2.
  if (!std::isfinite(stored) || stored <= 0) return std::isinf(stored) && stored > 0 ? PARROT_REQWIB_MAX : 0;
  return static_cast<int>(std::min<double>(PARROT_REQWIB_MAX, std::floor(stored)));
}

int parrotReqwibFloor(const ParrotReqwibFacts& facts) {
  // A non-finite floor, even positive infinity, reads as 1 and so unlocks nothing. The upper clamp
  // keeps the cast to int in range.
  const double floor = std::isfinite(facts.highestFloorReached) ? std::floor(facts.highestFloorReached) : 1;
  return static_cast<int>(std::clamp(floor, 1.0, 1e6));
}

bool canPerformParrotReqwibTarget(const ParrotReqwibFacts& facts, int target) {
  const int count = normalizeParrotReqwibCount(facts.reqwibCount);
  // Each target needs the count to be exactly one less, so at most one target holds at a time and
  // none can be skipped or repeated.
  switch (target) {
    case 1: return count == 0 && facts.evolutionCount >= 4 && parrotReqwibFloor(facts) >= 3;
    case 2: return count == 1 && parrotReqwibFloor(facts) >= 7;
    case 3: return count == 2 && facts.archivistEncounterVersion >= 1 && facts.archivistDefeated;
    default: return false;
  }
}

int dueParrotReqwibTarget(const ParrotReqwibFacts& facts) {
  for (int target = 1; target <= PARROT_REQWIB_MAX; ++target)
    if (canPerformParrotReqwibTarget(facts, target)) return target;
  return 0;
}

ParrotReqwibRefusal parrotReqwibRefusal(const ParrotReqwibFacts& facts) {
  const int count = normalizeParrotReqwibCount(facts.reqwibCount);
  // Tests run in the order the player meets the obstacles. What passes them all is count 0 with
  // enough evolutions, or count 1, which is why the last line has only floors 3 and 7 to choose
  // from.
  if (count == 0 && !(facts.evolutionCount >= 4)) return {"misc.parrotReqwibRequiresEvolution4", 0};
  if (count >= PARROT_REQWIB_MAX) return {"misc.parrotReqwibMaxed", 0};
  if (count == 2) return {"misc.parrotReqwibNeedArchivist", 0};
  return {"misc.parrotReqwibReachFloor", count == 0 ? 3 : 7};
}

std::string parrotReqwibTitleKey(int target) { return kReqwibTitleKeys[std::clamp(target, 1, 3) - 1]; }

std::string parrotReqwibUnlockKey(int target) { return kReqwibUnlockKeys[std::clamp(target, 1, 3) - 1]; }

// --- the cinematic ---

int parrotReqwibOrbCount(double p, bool reducedMotion) {
  int count = 0;
  if (std::isnan(p) || p <= 0) {
    count = 0;
  } else if (!std::isfinite(p) || p >= 9007199254740991.0) {
    count = kReqwibMaxOrbs;
  } else {
    // 99 points give 30 + floor(6 * 2) = 42 orbs; the cap of 54 is reached at 9999 points.
    const double n = 30 + std::floor(6 * std::log10(p + 1));
    count = static_cast<int>(std::min<double>(kReqwibMaxOrbs, std::max(30.0, n)));
  }
  // A positive amount gives at least 30 before this cap, so reduced motion shows either 0 or 18
  // orbs.
  return reducedMotion ? std::min(count, kReqwibReducedMaxOrbs) : count;
}

std::vector<ParrotReqwibOrb> buildParrotReqwibOrbs(double skillPoints, bool reducedMotion) {
  const int n = parrotReqwibOrbCount(skillPoints, reducedMotion);
  std::vector<ParrotReqwibOrb> orbs;
  if (n <= 0) return orbs;
  // The last wave takes the remainder, so the sizes add up to n: 48 orbs split into 10, 13 and 25.
  const int first = std::max(1, static_cast<int>(std::floor(0.22 * n)));
  const int second = std::max(1, static_cast<int>(std::floor(0.28 * n)));
  const int sizes[3] = {first, second, std::max(1, n - first - second)};
  static constexpr double kBase[3] = {78, 108, 142};
  static constexpr int kSpread[3] = {46, 66, 92};
  for (int w = 0; w < 3; ++w) {
    const int nw = sizes[w];
    for (int i = 0; i < nw; ++i) {
      ParrotReqwibOrb o;
      o.wave = w;
      // Even spacing around the circle, plus a shift of under 0.16 turn per orb and 0.09 turn per
      // wave. The modulo patterns here and below stand in for random numbers, so the same points
      // give the same layout.
      o.angle = (static_cast<double>(i) / nw + 0.16 * ((7 * i + 3 * w) % nw) / nw + 0.09 * w) * kReqwibTwoPi;
      o.burstDistance = kBase[w] + (17 * i + 11 * w) % kSpread[w];
      o.delay = reducedMotion ? 0 : (i % 7) * 0.012;
      // Delay plus duration must stay below the wave length, or orbs would vanish in mid-flight
      // when the next wave starts. The longest is 0.072 + 1.492 = 1.564 s against 1.7 s, or 0.27 s
      // against 0.34 s with reduced motion.
      o.duration = reducedMotion ? 0.27 : 1.42 + ((11 * i + 5 * w) % 5) * 0.018;
      o.arcHeight = 50 + 13 * w + (19 * i) % 68;
      o.lateralBend = std::sin(o.angle) * (32 + 10 * w + (7 * i) % 36);
      o.frameOffset = (i + w) % 4;
      orbs.push_back(o);
    }
  }
  return orbs;
}

ParrotReqwibTimings parrotReqwibTimings(bool reducedMotion) {
  return reducedMotion ? ParrotReqwibTimings{0.18, 0.28, 0.34} : ParrotReqwibTimings{};
}

ParrotReqwibCinematic startParrotReqwibCinematic(int target, Vec2 player, double skillPoints, bool reducedMotion) {
  ParrotReqwibCinematic c;
  c.targetReqwibCount = std::clamp(target, 1, PARROT_REQWIB_MAX);
  c.title = parrotReqwibTitleKey(c.targetReqwibCount);
  c.unlockText = parrotReqwibUnlockKey(c.targetReqwibCount);
  c.playerStartX = c.playerX = player.x;
  c.playerStartY = c.playerY = player.y;
  c.reducedMotion = reducedMotion;
  c.orbs = buildParrotReqwibOrbs(skillPoints, reducedMotion);
  const ParrotReqwibTimings t = parrotReqwibTimings(reducedMotion);
  c.phaseDuration = t.approach;
  c.ritualWaveDuration = t.wave;
  return c;
}

bool advanceParrotReqwibCinematic(ParrotReqwibCinematic& c, double dt) {
  // Time is the only input that accumulates; the rest is worked out from it below. With full
  // motion the peck starts at 1.15 s, the release at 2.95 s and the flash at 8.05 s.
  c.elapsed += std::isfinite(dt) && dt > 0 ? std::min(dt, kReqwibMaxStep) : 0;
  const ParrotReqwibTimings t = parrotReqwibTimings(c.reducedMotion);
  const double peckStart = t.approach;
  const double releaseStart = peckStart + t.peck;
  const double flashStart = releaseStart + 3 * t.wave;
  const double time = c.elapsed;
  c.ritualWaveDuration = t.wave;

  // Computed in every phase: past the approach the easing stays at 1, which pins the player to the
  // ritual spot.
  const double k = reqwibEaseInOutCubic(t.approach > 0 ? time / t.approach : 1);
  c.playerX = reqwibLerp(c.playerStartX, kParrotReqwibPlayerSpot.x, k);
  c.playerY = reqwibLerp(c.playerStartY, kParrotReqwibPlayerSpot.y, k);

  if (time < peckStart) {
    c.phase = ParrotReqwibPhase::Approach;
    c.phaseElapsed = time;
    c.phaseDuration = t.approach;
    c.parrotWhiteness = 0;
    c.arrivalGlow = 0;
  } else if (time < releaseStart) {
    c.phase = ParrotReqwibPhase::Peck;
    c.phaseElapsed = time - peckStart;
    c.phaseDuration = t.peck;
    c.parrotWhiteness = 0.35 * reqwibEaseOutCubic(c.phaseElapsed / t.peck);
    c.arrivalGlow = 0;
  } else if (time < flashStart) {
    static constexpr double kFrom[3] = {0.35, 0.58, 0.78};
    static constexpr double kTo[3] = {0.58, 0.78, 1};
    c.phase = ParrotReqwibPhase::Release;
    c.phaseElapsed = time - releaseStart;
    c.phaseDuration = 3 * t.wave;
    // At 5.0 s with full motion, 2.05 s of release have passed, so this is wave 1 with 0.35 s
    // elapsed in it. The min keeps rounding at the very end from indexing past the third wave.
    c.ritualWave = std::min(2, static_cast<int>(std::floor(c.phaseElapsed / t.wave)));
    c.ritualWaveElapsed = c.phaseElapsed - c.ritualWave * t.wave;
    const double progress = c.ritualWaveElapsed / t.wave;
    // Whiteness climbs during the first fifth of a wave and then holds. Each wave starts from the
    // value the previous one ended on, and the first from the peck's 0.35, so there is no visible
    // jump.
    c.parrotWhiteness = reqwibLerp(kFrom[c.ritualWave], kTo[c.ritualWave], std::clamp(progress / 0.2, 0.0, 1.0));
    // The glow rises between 68% and 90% of the wave, about when its orbs reach the target.
    c.arrivalGlow = reqwibEaseOutCubic((progress - 0.68) / 0.22);
    if (progress < 0.68) c.arrivalGlow = 0;
  } else {
    c.phase = ParrotReqwibPhase::Flash;
    c.phaseElapsed = time - flashStart;
    c.phaseDuration = 0.45;
    c.ritualWave = 2;
    c.ritualWaveElapsed = t.wave;
    c.parrotWhiteness = 1;
    c.arrivalGlow = 1;
    // The flag makes the true result a one-time signal; the caller performs the reset on it, so a
    // second true would try to reset again.
    if (!c.flashTriggered) {
      c.flashTriggered = true;
      return true;
    }
  }
  return false;
}

std::optional<ParrotReqwibOrbSprite> parrotReqwibOrbSprite(const ParrotReqwibCinematic& c,
                                                           const ParrotReqwibOrb& orb) {
  if (c.phase != ParrotReqwibPhase::Release || orb.wave != c.ritualWave || !(orb.duration > 0)) return std::nullopt;
  const double time = c.ritualWaveElapsed - orb.delay;
  if (time < 0) return std::nullopt;
  const double r = time / orb.duration;
  if (r >= 1) return std::nullopt;
  const Vec2 origin = kParrotReqwibOrbOrigin;
  // The vertical part is squashed to 0.82, making the burst an ellipse.
  const Vec2 burst{origin.x + std::cos(orb.angle) * orb.burstDistance,
                   origin.y + std::sin(orb.angle) * orb.burstDistance * 0.82};
  ParrotReqwibOrbSprite s;
  if (r <= 0.27) {
    const double e = reqwibEaseOutCubic(r / 0.27);
    s.x = reqwibLerp(origin.x, burst.x, e);
    s.y = reqwibLerp(origin.y, burst.y, e);
  } else if (r <= 0.43) {
    s.x = burst.x;
    // Half a sine wave lifts the hovering orb by up to 3 pixels and brings it back to the burst
    // point, where the next stage begins.
    s.y = burst.y - (c.reducedMotion ? 0 : 3 * std::sin((r - 0.27) / 0.16 * kReqwibTwoPi / 2));
  } else {
    const Vec2 end = kParrotReqwibOrbTarget;
    const double u = reqwibEaseInOutQuad((r - 0.43) / 0.57);
    // Control point of a quadratic curve from the burst point to the target: pushed sideways by
    // the bend and raised above the higher end, since y grows downwards.
    const double cx = (burst.x + end.x) / 2 + orb.lateralBend;
    const double cy = std::min(burst.y, end.y) - orb.arcHeight;
    const double a = (1 - u) * (1 - u), b = 2 * (1 - u) * u, d = u * u;
    s.x = a * burst.x + b * cx + d * end.x;
    s.y = a * burst.y + b * cy + d * end.y;
  }
  // Fades out over the last 12% of the flight: at r = 0.94 the opacity is 0.5.
  s.alpha = r > 0.88 ? std::max(0.0, (1 - r) / 0.12) : 1;
  s.size = reqwibLerp(21, 17, r);
  s.frame = (static_cast<int>(std::floor(time / 0.08)) + orb.frameOffset) % 4;
  return s;
}

Vec2 parrotReqwibRitualShake(const ParrotReqwibCinematic& c, double zoom) {
  if (c.phase != ParrotReqwibPhase::Release || c.ritualWaveElapsed >= kReqwibShakeSeconds) return {};
  static constexpr double kAmplitude[3] = {4.5, 7.5, 12};
  const int w = std::clamp(c.ritualWave, 0, 2);
  const double eased = reqwibEaseOutCubic(c.ritualWaveElapsed / kReqwibShakeSeconds);
  const double z = std::isfinite(zoom) && zoom > 0 ? zoom : 1;
  // The decay is steep: halfway through, at 0.19 s, 1 - eased is 0.125, and the third wave's 12
  // has dropped to about 0.43. Dividing by zoom keeps the shake the same size on screen.
  const double amplitude = kAmplitude[w] * std::pow(1 - eased, 1.6) / z;
  const double t = c.elapsed;
  return {std::sin(83 * t + 1.7 * w) * amplitude, std::cos(107 * t + 2.3 * w) * amplitude * 0.72};
}

// --- the reset ---

void applyParrotReqwibReset(ParrotState& p, int target, double& goldOre, std::string_view strangeKeyName) {
  // Must come before the inventory is replaced below, while the records to fold are still there.
  // The caller has to store the changed goldOre itself.
  foldGoldOreRecords(&p, goldOre);

  std::vector<ParrotItem> kept;
  std::optional<ParrotItem> key;
  double keys = 0;
  for (const ParrotItem& item : p.artifactInventory) {
    // These flags are tested before the name, so a flagged record is not kept whatever it is
    // called.
    if (item.unreadable || item.unknownName) continue;
    if (canonicalArtifactName(item.name) == ARCHIVIST_BOOK_NAME) {
      kept.push_back(item);
    } else if (isStrangeKeyName(item.name, strangeKeyName)) {
      keys += item.countOrOne();
      // The first key record serves as the template for the merged one: records of 2 and 3 keys
      // end as one record with a count of 5, placed after the books.
      if (!key) key = item;
    }
  }
  if (key) {
    key->count = keys;
    kept.push_back(std::move(*key));
  }

  p.reqwibCount = std::clamp(target, 1, PARROT_REQWIB_MAX);
  p.level = 1;
  p.xp = 0;
  // Points spent on skills are dropped along with the unspent ones; unlike resetParrotSkills,
  // nothing is refunded.
  p.skillPoints = 0;
  p.skills.hp = p.skills.lifeRegen = p.skills.damage = 0;
  p.artifactInventory = std::move(kept);
  p.artifactInventoryLayout.clear();
  p.materialInventoryLayout.clear();
  p.autoDiscardArtifactRarities.clear();
  p.autoDiscardDuplicateArtifacts = false;
  AuraConversion& a = p.autoAuraConversion;
  a.spirit_trash = a.uncommon_spirit_trash = a.rare_spirit_trash = a.epic_spirit_trash = a.legendary_spirit_trash =
      false;
  // The slot count is read from the record after its new Reqwib count and level are set, so this
  // has to stay below those lines.
  p.equippedArtifacts.assign(static_cast<size_t>(parrotArtifactSlotCount(p)), IdRef());
  p.potionSlot = IdRef();
  p.relicSlot = IdRef();
  // Runs after the inventory and the slots are cleared, so that what it sets up is not wiped
  // again.
  resetParrotStarterEquipment(p);
  for (EquipmentUpgrade* u : {&p.equipmentUpgrades.beak, &p.equipmentUpgrades.armor, &p.equipmentUpgrades.aura}) {
    u->rarity = "common";
    u->level = 1;
  }
  p.rangeControlMultiplier.reset();
}

// --- the room ---

bool ParrotReqwib::isInRoom() const { return host_.inRoom(); }

bool ParrotReqwib::canPerformOne() const { return canPerformParrotReqwibTarget(host_.facts(), 1); }

bool ParrotReqwib::canPerform() const { return canPerformParrotReqwib(host_.facts()); }

bool ParrotReqwib::isPointInsideTable(double x, double y) {
  // The anchor is the bottom centre, so the box spans x 448..608 and y 61..221, edges included.
  const double half = kParrotReqwibTableSize / 2;
  return x >= kParrotReqwibTableAnchor.x - half && x <= kParrotReqwibTableAnchor.x + half &&
         y >= kParrotReqwibTableAnchor.y - kParrotReqwibTableSize && y <= kParrotReqwibTableAnchor.y;
}

bool ParrotReqwib::isPointInsideButton(double x, double y) {
  return x >= kParrotReqwibButtonX && x <= kParrotReqwibButtonX + kParrotReqwibButtonW && y >= kParrotReqwibButtonY &&
         y <= kParrotReqwibButtonY + kParrotReqwibButtonH;
}

bool ParrotReqwib::isPointInsideCanvasInteractable(double x, double y) const {
  // False during the cinematic, although tryHandleCanvasInteraction still consumes clicks then.
  return isInRoom() && !cinematic_ && (isPointInsideTable(x, y) || isPointInsideButton(x, y));
}

bool ParrotReqwib::tryHandleCanvasInteraction(double x, double y) {
  if (!isInRoom()) return false;
  if (cinematic_) return true;
  if (isPointInsideButton(x, y)) {
    host_.playClick();
    // One snapshot serves both the decision and the refusal, so the text matches the reason the
    // press failed.
    const ParrotReqwibFacts facts = host_.facts();
    if (const int target = dueParrotReqwibTarget(facts)) {
      start(target);
    } else {
      const ParrotReqwibRefusal refusal = parrotReqwibRefusal(facts);
      host_.floatText(host_.text(refusal.key, refusal.floor), 64, "#f8d66d");
    }
    return true;
  }
  if (isPointInsideTable(x, y)) {
    host_.floatText(host_.text("misc.parrotReqwibUseButton"), 64, "#7dd3fc");
    return true;
  }
  return false;
}

bool ParrotReqwib::start(int target) {
  if (cinematic_ || !canPerformParrotReqwibTarget(host_.facts(), target)) return false;
  const Vec2 player = host_.playerPosition();
  // Stops the player where they stand, so leftover movement does not compete with the approach
  // that starts from this position.
  host_.holdPlayer(player, false);
  cinematic_ = startParrotReqwibCinematic(target, player, host_.spendableSkillPoints(), host_.reducedMotion());
  return true;
}

void ParrotReqwib::update(double dt) {
  if (!cinematic_) return;
  // Once applied the run is gone: the cinematic waits for the transition, wherever it is.
  if (!cinematic_->flashTriggered && !isInRoom()) {
    cinematic_.reset();
    return;
  }
  if (advanceParrotReqwibCinematic(*cinematic_, dt)) {
    // The facts are live and may have changed since start(). If the condition no longer holds, the
    // cinematic ends without touching the record.
    if (!canPerformParrotReqwibTarget(host_.facts(), cinematic_->targetReqwibCount)) {
      cinematic_.reset();
      return;
    }
    host_.playEvolution();
    apply();
    // apply() clears the cinematic when there is no parrot record, and the hub transition may do
    // so through finish(). Going on would read an empty optional.
    if (!cinematic_) return;
  }
  // Repeated on each step, the flash included, so the player cannot walk off while the transition
  // is pending.
  host_.holdPlayer({cinematic_->playerX, cinematic_->playerY}, cinematic_->phase == ParrotReqwibPhase::Peck);
}

void ParrotReqwib::apply() {
  ParrotState* parrot = host_.parrot();
  if (!parrot) {
    cinematic_.reset();
    return;
  }
  const int target = cinematic_->targetReqwibCount;
  double gold = host_.goldOre();
  applyParrotReqwibReset(*parrot, target, gold, host_.strangeKeyName());
  // Stored before afterParrotReset, which requests a save; in the other order the save could hold
  // the old amount.
  host_.setGoldOre(gold);
  host_.afterParrotReset(target);
  // Reads the cinematic, so afterParrotReset must not end it. The hub transition comes last
  // because it leads to finish().
  host_.floatText(host_.text(cinematic_->title), 56, "#f1c40f");
  host_.floatText(host_.text(cinematic_->unlockText), 76, "#7dd3fc");
  host_.beginHubTransition();
}

}  // namespace qwib
