/*
 * Computes the floor wheel's look and answers clicks from the state, the time and the player's
 * progress. layoutFloorWheel places the cards and the two mode buttons, taking their motion from
 * floorWheelCardProgress and the day/night fade from floorWheelModeBlend. The hit tests read that
 * finished layout, so one must be laid out before a click can be tested. Only switchFloorWheelMode
 * writes the state here, and it leaves the phase and its start time alone. floorStartRefusal
 * judges a start by the same facts that title the cards.
 */
#include "game/expedition/floor_wheel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace qwib {

namespace {

constexpr std::array<FloorColors, 9> kWheelFloorColors = {{
    {"#6da03f", "#a8d66d", "#17220f", "#223317"},
    {"#813fa0", "#c77be5", "#25152d", "#351d40"},
    {"#edbe52", "#f3cf76", "#2b2414", "#3a3018"},
    {"#d6ba95", "#efd6b5", "#2a241e", "#3a3127"},
    {"#95b4d6", "#bdd9f1", "#172431", "#203448"},
    {"#d5edff", "#eaf6ff", "#17242f", "#223746"},
    {"#6da03f", "#b1cf78", "#222814", "#30391d"},
    {"#867031", "#d3bd63", "#29230f", "#3a3216"},
    {"#d87431", "#f5a35b", "#321718", "#492024"},
}};

double wheelClamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double wheelSmoothstep(double x) {
  const double t = wheelClamp01(x);
  return t * t * (3 - 2 * t);
}

int wheelCardCount(FloorWheelMode mode) { return mode == FloorWheelMode::Night ? 1 : kFloorWheelDayCards; }

bool pointInCentredBox(double px, double py, double cx, double cy, double w, double h) {
  return std::abs(px - cx) <= w / 2 && std::abs(py - cy) <= h / 2;
}

}  // namespace

std::string_view floorWheelPhaseName(FloorWheelPhase phase) {
  switch (phase) {
    case FloorWheelPhase::Opening: return "opening";
    case FloorWheelPhase::Closing: return "closing";
    case FloorWheelPhase::Closed: break;
  }
  return "closed";
}

std::string_view floorWheelModeName(FloorWheelMode mode) { return mode == FloorWheelMode::Night ? "night" : "day"; }

const FloorColors& expeditionFloorColors(int floor) {
  if (floor < 1 || floor > 9) floor = 1;
  return kWheelFloorColors[static_cast<std::size_t>(floor - 1)];
}

int highestStartableFloor(const FloorWheelFacts& facts) {
  // The cap is at least 3, so the clamp's bounds stay in order. With 4 evolutions and floor 6
  // reached the answer is 3; with 5 evolutions it is 6.
  const int cap = std::min(9, facts.evolutionCount >= 5 ? 9 : 3);
  return std::clamp(facts.highestFloorReached, 1, cap);
}

int floorWheelEvolutionRequired(int floor) { return floor >= 4 ? 5 : 0; }

// Gives 0 at x = 0 and 1 at x = 1, but passes 1 near x = 0.45 and peaks near 1.06 in between.
// Below 0 it falls steeply negative, so a caller that needs 0..1 must clamp.
double floorWheelBackOut(double x) {
  const double d = x - 1;
  return 1 + 2.24 * d * d * d + 1.24 * d * d;
}

double floorWheelCardProgress(const FloorWheelState& state, int index, double nowMs, bool reducedMotion) {
  switch (state.phase) {
    case FloorWheelPhase::Closed: return 0;
    case FloorWheelPhase::Opening:
      if (reducedMotion) return 1;
      // Each card starts 28 ms after the one before it, card 8 after 224 ms; until then the curve
      // is negative and clamps to 0. The clamp also cuts off the overshoot, so a card is fully out
      // about 116 ms into its 260.
      return wheelClamp01(floorWheelBackOut((nowMs - state.transitionStartedAtMs - 28.0 * index) / 260));
    case FloorWheelPhase::Closing: {
      if (reducedMotion) return 0;
      // The order reverses: card 8 leaves at once and card 0 waits 96 ms, so the last card is home
      // at 96 + 160 = 256 ms, the value of kFloorWheelCloseGraceMs. Change these times and the
      // grace together. While a card waits, x is negative and the result clamps to 1, which holds
      // it out.
      const double x = (nowMs - state.transitionStartedAtMs - 12.0 * (8 - index)) / 160;
      return wheelClamp01(1 - x * x * x);
    }
  }
  return 0;
}

double floorWheelModeBlend(const FloorWheelState& state, double nowMs) {
  const double raw = state.modeTransitionFrom + (nowMs - state.modeTransitionStartedAtMs) / kFloorWheelModeBlendMs;
  return wheelSmoothstep(raw);
}

bool isFloorWheelOpen(const FloorWheelState& state, double nowMs, bool reducedMotion) {
  if (state.phase == FloorWheelPhase::Opening) return true;
  if (state.phase != FloorWheelPhase::Closing || reducedMotion) return false;
  return nowMs - state.transitionStartedAtMs < kFloorWheelCloseGraceMs;
}

namespace {

void fillWheelCardTitle(FloorWheelCard& card, const FloorWheelFacts& facts) {
  const int highest = highestStartableFloor(facts);
  const bool totemElsewhere = facts.totemFloor > 0 && facts.totemFloor != card.floor;
  if (card.mode == FloorWheelMode::Night) {
    card.available = facts.nightUnlocked && !totemElsewhere;
    card.title = totemElsewhere        ? FloorCardTitle::TotemActive
                 : facts.nightUnlocked ? FloorCardTitle::NightTitle
                                       : FloorCardTitle::NightLocked;
    return;
  }
  // The title does not tell the whole of availability: with 5 evolutions and floor 4 reached, card
  // 7 has the plain FloorTitle and still may not start.
  card.available = card.floor <= highest && !totemElsewhere;
  card.requiredEvolution = floorWheelEvolutionRequired(card.floor);
  if (totemElsewhere) {
    card.title = FloorCardTitle::TotemActive;
  } else if (facts.evolutionCount < card.requiredEvolution) {
    card.title = FloorCardTitle::RequiresEvo;
  } else {
    card.title = FloorCardTitle::FloorTitle;
  }
}

void addWheelCards(FloorWheelLayout& out, FloorWheelMode mode, const FloorWheelState& state, double nowMs,
                   const FloorWheelView& view, const FloorWheelFacts& facts, double modeFactor, double riseSign,
                   bool interactive, bool skipShared) {
  const int n = wheelCardCount(mode);
  // The incoming pass already adds the shared card 0, so the outgoing pass starts at 1; an
  // outgoing night wheel, which has one card, then adds nothing.
  for (int i = skipShared ? 1 : 0; i < n; ++i) {
    FloorWheelCard card;
    card.index = i;
    card.mode = mode;
    card.floor = mode == FloorWheelMode::Night ? 1 : i + 1;
    card.floorKey = mode == FloorWheelMode::Night ? 10 : card.floor;
    card.interactive = interactive;
    card.progress = floorWheelCardProgress(state, i, nowMs, view.reducedMotion);
    // Starting at −90° puts card 0 at the top; the nine day cards follow 40° apart on an ellipse
    // of 300 by 220 px.
    const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * i / n;
    // Card 0 is shared by both modes: it neither fades nor moves with the switch.
    const double factor = i == 0 ? 1 : modeFactor;
    const double rise = i == 0 ? 0 : riseSign * 10 * (1 - factor);
    card.x = view.centerX + 300 * std::cos(angle) * card.progress;
    card.y = view.centerY + 220 * std::sin(angle) * card.progress + rise;
    const double scale = 0.58 + 0.42 * card.progress;
    card.width = kFloorWheelCardWidth * out.k * scale;
    card.height = kFloorWheelCardHeight * out.k * scale;
    card.alpha = card.progress * factor;
    fillWheelCardTitle(card, facts);
    out.cards.push_back(card);
  }
}

}  // namespace

FloorWheelLayout layoutFloorWheel(const FloorWheelState& state, double nowMs, const FloorWheelView& view,
                                  const FloorWheelFacts& facts) {
  FloorWheelLayout out;
  const double zoom = view.zoom > 0 ? view.zoom : 1;
  // Dividing by zoom undoes the camera's scaling outside 0.78..1.18: at zoom 0.5, k is 1.56 and a
  // full card is 132 · 1.56 · 0.5 ≈ 103 px wide on screen. Card sizes use k, their distances from
  // the portal do not.
  out.k = std::clamp(zoom, 0.78, 1.18) / zoom;
  const bool switching = state.previousMode != state.mode && floorWheelModeBlend(state, nowMs) < 1;
  const double blend = switching ? floorWheelModeBlend(state, nowMs) : 1;
  // Incoming cards come up from 10 px below; outgoing ones rise 10 px as they fade.
  addWheelCards(out, state.mode, state, nowMs, view, facts, blend, 1, true, false);
  if (switching) addWheelCards(out, state.previousMode, state, nowMs, view, facts, 1 - blend, -1, false, true);

  const double buttonProgress = floorWheelCardProgress(state, 0, nowMs, view.reducedMotion);
  const double by = view.centerY + 64 + 36 * out.k;
  for (FloorWheelButton* b : {&out.dayButton, &out.nightButton}) {
    const bool night = b == &out.nightButton;
    b->mode = night ? FloorWheelMode::Night : FloorWheelMode::Day;
    // 56 is half of kFloorWheelButtonWidth, so the two buttons meet at the portal's centre line.
    b->x = view.centerX + (night ? 56 : -56) * out.k;
    b->y = by;
    b->width = kFloorWheelButtonWidth * out.k;
    b->height = kFloorWheelButtonHeight * out.k;
    b->progress = buttonProgress;
    b->selected = state.mode == b->mode;
    b->usable = !night || facts.nightUnlocked;
  }
  return out;
}

std::optional<FloorWheelCard> hitFloorWheelCard(const FloorWheelState& state, const FloorWheelLayout& layout,
                                                double worldX, double worldY) {
  if (state.phase != FloorWheelPhase::Opening) return std::nullopt;
  for (auto it = layout.cards.rbegin(); it != layout.cards.rend(); ++it) {
    // Cards fading out are skipped, but an unavailable card is still answered; floorStartRefusal
    // tells why it may not start.
    if (!it->interactive || it->progress < kFloorWheelHitProgress) continue;
    if (pointInCentredBox(worldX, worldY, it->x, it->y, it->width, it->height)) return *it;
  }
  return std::nullopt;
}

std::optional<FloorWheelMode> hitFloorWheelModeButton(const FloorWheelState& state, const FloorWheelLayout& layout,
                                                      double worldX, double worldY) {
  if (state.phase != FloorWheelPhase::Opening) return std::nullopt;
  // The buttons share an edge that the inclusive box test counts for both, and night, tested
  // first, wins it. usable is not looked at, so a locked night button is answered too.
  for (const FloorWheelButton* b : {&layout.nightButton, &layout.dayButton}) {
    if (b->progress < kFloorWheelHitProgress) continue;
    if (pointInCentredBox(worldX, worldY, b->x, b->y, b->width, b->height)) return b->mode;
  }
  return std::nullopt;
}

FloorStartRefusal floorStartRefusal(int floor, bool night, bool hubWithActivePortal, const FloorWheelFacts& facts) {
  if (!hubWithActivePortal) return FloorStartRefusal::NotAvailable;
  if (night && !facts.nightUnlocked) return FloorStartRefusal::NightLocked;
  if (night && floor != 1) return FloorStartRefusal::NightFloor;
  if (facts.totemFloor > 0 && facts.totemFloor != floor) return FloorStartRefusal::TotemGuarded;
  if (floor < 1 || floor > 9) return FloorStartRefusal::Locked;
  // The night floor needs no progress beyond its unlock. By day, floor 5 with 2 evolutions gives
  // RequiresEvo, while floor 7 with 6 evolutions and floor 4 reached gives Locked.
  if (!night && floor > highestStartableFloor(facts)) {
    return facts.evolutionCount < floorWheelEvolutionRequired(floor) ? FloorStartRefusal::RequiresEvo
                                                                      : FloorStartRefusal::Locked;
  }
  return FloorStartRefusal::None;
}

void switchFloorWheelMode(FloorWheelState& state, FloorWheelMode mode, double nowMs) {
  // Going on with the same mode would make previousMode equal to mode, and the layout would drop a
  // running fade at once.
  if (state.mode == mode) return;
  // A switch back mid-blend starts from where the cards now stand.
  const bool midSwitch = state.previousMode != state.mode && floorWheelModeBlend(state, nowMs) < 1;
  const double reached = midSwitch ? floorWheelModeBlend(state, nowMs) : 1;
  state.modeTransitionFrom = midSwitch ? 1 - reached : 0;
  state.modeTransitionStartedAtMs = nowMs;
  state.previousMode = state.mode;
  state.mode = mode;
}

}  // namespace qwib
