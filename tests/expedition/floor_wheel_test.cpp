/*
 * Checks a wheel of floor cards by calling its functions with a hand-made state and explicit times
 * in milliseconds, so no test waits on a clock. The layout function turns a state, a time, a view
 * and the player's facts into cards and buttons, and the hit tests then read that layout together
 * with the state. Times such as 5000 lie far past the opening, so those layouts show the wheel at
 * rest. The last tests cover titles, locks and refused starts.
 */
#include "game/expedition/floor_wheel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qwib {
namespace {

// Builds a wheel whose opening began at startMs. Giving previousMode the same value as mode means
// no day/night blend is under way, so the layout holds the cards of one mode.
FloorWheelState openedAt(double startMs, FloorWheelMode mode = FloorWheelMode::Day) {
  FloorWheelState s;
  s.phase = FloorWheelPhase::Opening;
  s.transitionStartedAtMs = startMs;
  s.mode = mode;
  s.previousMode = mode;
  return s;
}

const FloorWheelFacts kAllOpen{.evolutionCount = 5, .highestFloorReached = 9, .nightUnlocked = true};

TEST(FloorWheel, CardsFlyOutOneByOneAndSettleOnTheEllipse) {
  const FloorWheelState s = openedAt(1000);
  const FloorWheelView view{.centerX = 500, .centerY = 400, .zoom = 1};
  // 100 ms in, card 0 has flown further than card 3, which has not left yet at 28 ms × 3 + 0.
  EXPECT_GT(floorWheelCardProgress(s, 0, 1100, false), floorWheelCardProgress(s, 3, 1100, false));
  EXPECT_EQ(floorWheelCardProgress(s, 8, 1200, false), 0);  // 224 ms delay, then backOut(≈0) clamps to 0
  const FloorWheelLayout settled = layoutFloorWheel(s, 5000, view, kAllOpen);
  ASSERT_EQ(settled.cards.size(), 9u);
  EXPECT_NEAR(settled.cards[0].x, 500, 1e-9);
  EXPECT_NEAR(settled.cards[0].y, 180, 1e-9);  // straight up, 220 px
  // Nine cards split the turn into steps of 40 degrees, beginning straight up at -90. Card 2 is
  // therefore at -10 degrees, which puts it at about x = 500 + 295.4 and y = 400 - 38.2, with y
  // growing downward.
  const double angle = -M_PI / 2 + 2 * M_PI * 2 / 9;
  EXPECT_NEAR(settled.cards[2].x, 500 + 300 * std::cos(angle), 1e-9);
  EXPECT_NEAR(settled.cards[2].y, 400 + 220 * std::sin(angle), 1e-9);
  EXPECT_NEAR(settled.cards[4].width, 132, 1e-9);
  EXPECT_NEAR(settled.cards[4].alpha, 1, 1e-9);
  EXPECT_NEAR(settled.dayButton.x, 444, 1e-9);
  EXPECT_NEAR(settled.nightButton.x, 556, 1e-9);
  EXPECT_NEAR(settled.nightButton.y, 400 + 64 + 36, 1e-9);
}

TEST(FloorWheel, ZoomScalesSizesButNotTheRing) {
  const FloorWheelState s = openedAt(0);
  // k = clamp(zoom, 0.78, 1.18) / zoom.
  struct Case {
    // Layout sizes are multiplied by k so that k times zoom stays within 0.78 to 1.18. At zoom 2,
    // k is 0.59 and a card is 132 * 0.59 = 77.88 wide; the ring's radius takes no k.
    double zoom, k;
  } cases[] = {{1, 1}, {2, 1.18 / 2}, {0.5, 0.78 / 0.5}, {1.1, 1}};
  for (const Case& c : cases) {
    const FloorWheelLayout l = layoutFloorWheel(s, 5000, {.centerX = 0, .centerY = 0, .zoom = c.zoom}, kAllOpen);
    EXPECT_NEAR(l.k, c.k, 1e-9) << c.zoom;
    EXPECT_NEAR(l.cards[0].width, 132 * c.k, 1e-9) << c.zoom;
    EXPECT_NEAR(l.cards[0].y, -220, 1e-9) << c.zoom;
    EXPECT_NEAR(l.nightButton.width, 112 * c.k, 1e-9) << c.zoom;
  }
}

TEST(FloorWheel, HitTestsOnlyWhileOpeningOnSettledCardsLastCardFirst) {
  const FloorWheelView view{.centerX = 500, .centerY = 400, .zoom = 1};
  FloorWheelState s = openedAt(0);
  const FloorWheelLayout l = layoutFloorWheel(s, 5000, view, kAllOpen);
  // Half of the 132 px width is 66, so 60 px beside the centre still hits. Card index 5 carries
  // floor 6.
  auto hit = hitFloorWheelCard(s, l, l.cards[5].x + 60, l.cards[5].y + 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->floor, 6);
  EXPECT_FALSE(hitFloorWheelCard(s, l, 500, 400));  // the portal itself
  EXPECT_EQ(hitFloorWheelModeButton(s, l, 556, 500), FloorWheelMode::Night);
  EXPECT_EQ(hitFloorWheelModeButton(s, l, 444, 500), FloorWheelMode::Day);

  // Overlapping cards (a tiny zoom-out ring is not possible, so stack two by hand): the last wins.
  FloorWheelLayout stacked = l;
  stacked.cards[7].x = stacked.cards[2].x;
  stacked.cards[7].y = stacked.cards[2].y;
  EXPECT_EQ(hitFloorWheelCard(s, stacked, stacked.cards[2].x, stacked.cards[2].y)->floor, 8);

  // Early in the opening, cards still below 0.72 progress do not take the click.
  const FloorWheelLayout early = layoutFloorWheel(s, 60, view, kAllOpen);
  // Guards the case itself: if the easing became fast enough to pass 0.72 within 60 ms, the
  // refusal below would no longer be about unsettled cards.
  ASSERT_LT(early.cards[0].progress, 0.72);
  EXPECT_FALSE(hitFloorWheelCard(s, early, early.cards[0].x, early.cards[0].y));
  EXPECT_FALSE(hitFloorWheelModeButton(s, early, 556, 500));

  // Closing: nothing is hit, though the cards are still out.
  s.phase = FloorWheelPhase::Closing;
  s.transitionStartedAtMs = 5000;
  const FloorWheelLayout closing = layoutFloorWheel(s, 5010, view, kAllOpen);
  // 10 ms into closing, card 0 is still waiting for its turn. Its progress alone would let it take
  // the click, so the refusal has to come from the phase.
  EXPECT_GT(closing.cards[0].progress, 0.72);
  EXPECT_FALSE(hitFloorWheelCard(s, closing, closing.cards[0].x, closing.cards[0].y));
}

TEST(FloorWheel, OpenWindowAndReducedMotion) {
  FloorWheelState s = openedAt(0);
  struct Case {
    FloorWheelPhase phase;
    double sinceStartMs;
    bool reduced;
    bool open;
    // For the 255 ms row: card 0 waits 96 ms and then flies for 160 ms, so 159/160 of its flight
    // is done and 1 - (159/160)^3, about 0.019, is left. At 96 + 160 = 256 ms the wheel counts as
    // closed.
    double progress0;  // card 0
  } cases[] = {
      {FloorWheelPhase::Opening, 0, true, true, 1},       // reduced motion: out at once
      {FloorWheelPhase::Opening, 0, false, true, 0},
      {FloorWheelPhase::Closing, 255, false, true, 1 - std::pow(159.0 / 160, 3)},  // open for 256 ms
      {FloorWheelPhase::Closing, 256, false, false, 0},
      {FloorWheelPhase::Closing, 10, true, false, 0},     // reduced motion: gone at once
      {FloorWheelPhase::Closed, 0, false, false, 0},
  };
  for (const Case& c : cases) {
    s.phase = c.phase;
    EXPECT_EQ(isFloorWheelOpen(s, c.sinceStartMs, c.reduced), c.open) << int(c.phase) << " " << c.sinceStartMs;
    EXPECT_NEAR(floorWheelCardProgress(s, 0, c.sinceStartMs, c.reduced), c.progress0, 1e-9);
  }
  // Closing runs from the last card: card 8 leaves first, card 0 96 ms later.
  s.phase = FloorWheelPhase::Closing;
  // At 100 ms card 8 is 100/160 through its flight and has 1 - 0.625^3, about 0.76, left, while
  // card 0 has flown for 4 ms and is barely below 1.
  EXPECT_LT(floorWheelCardProgress(s, 8, 100, false), floorWheelCardProgress(s, 0, 100, false));
  EXPECT_EQ(floorWheelCardProgress(s, 8, 160, false), 0);
}

TEST(FloorWheel, NightHasOneCardAndTheSwitchBlendsTheRest) {
  const FloorWheelView view{.centerX = 0, .centerY = 0, .zoom = 1};
  FloorWheelState s = openedAt(0);
  // The blend runs for 220 ms from this start time, so 1110 is its midpoint and 1300 lies past its
  // end, when the day cards have left the list.
  switchFloorWheelMode(s, FloorWheelMode::Night, 1000);
  const FloorWheelLayout mid = layoutFloorWheel(s, 1110, view, kAllOpen);
  // The night card, then the day cards 1..8 fading out (card 0 is shared).
  ASSERT_EQ(mid.cards.size(), 9u);
  EXPECT_EQ(mid.cards[0].floorKey, 10);
  EXPECT_TRUE(mid.cards[0].interactive);
  EXPECT_NEAR(mid.cards[0].alpha, 1, 1e-9);
  // Outgoing cards stay in the list to be drawn. If they were interactive, a click during the
  // blend could pick a day floor by night.
  EXPECT_FALSE(mid.cards[1].interactive);
  EXPECT_NEAR(mid.cards[1].alpha, 0.5, 1e-9);  // smoothstep(0.5)
  EXPECT_LT(mid.cards[1].y, layoutFloorWheel(openedAt(0), 5000, view, kAllOpen).cards[1].y);  // rising
  EXPECT_EQ(layoutFloorWheel(s, 1300, view, kAllOpen).cards.size(), 1u);
  // Choosing the shown mode changes nothing.
  const FloorWheelState before = s;
  switchFloorWheelMode(s, FloorWheelMode::Night, 2000);
  EXPECT_EQ(s.modeTransitionStartedAtMs, before.modeTransitionStartedAtMs);
}

TEST(FloorWheel, CardTitlesAndAvailability) {
  const FloorWheelState s = openedAt(0);
  const FloorWheelView view{.centerX = 0, .centerY = 0, .zoom = 1};
  // Evolution 4, highest floor 7: floors 4..9 ask for evolution 5, floors 1..3 may start.
  const FloorWheelLayout evo4 = layoutFloorWheel(s, 5000, view, {.evolutionCount = 4, .highestFloorReached = 7});
  for (const FloorWheelCard& c : evo4.cards) {
    // The evolution demand outranks progress: floors 4 to 7 are within the reached 7, yet they are
    // locked and titled just like 8 and 9.
    EXPECT_EQ(c.available, c.floor <= 3) << c.floor;
    EXPECT_EQ(c.title, c.floor >= 4 ? FloorCardTitle::RequiresEvo : FloorCardTitle::FloorTitle) << c.floor;
  }
  // Evolution 5, highest floor 3: floor 4 keeps its title but is locked.
  const FloorWheelLayout evo5 = layoutFloorWheel(s, 5000, view, {.evolutionCount = 5, .highestFloorReached = 3});
  EXPECT_EQ(evo5.cards[3].title, FloorCardTitle::FloorTitle);
  EXPECT_FALSE(evo5.cards[3].available);
  // A totem on floor 2: every other card says so.
  const FloorWheelLayout totem = layoutFloorWheel(s, 5000, view, {.evolutionCount = 5, .highestFloorReached = 9, .totemFloor = 2});
  EXPECT_EQ(totem.cards[1].title, FloorCardTitle::FloorTitle);
  EXPECT_EQ(totem.cards[0].title, FloorCardTitle::TotemActive);
  EXPECT_FALSE(totem.cards[0].available);
  // By night, locked or titled by the unlock.
  const FloorWheelState night = openedAt(0, FloorWheelMode::Night);
  // Empty facts leave night locked. The night card is still laid out, but it carries the locked
  // title and the night button cannot be used.
  EXPECT_EQ(layoutFloorWheel(night, 5000, view, {}).cards[0].title, FloorCardTitle::NightLocked);
  EXPECT_FALSE(layoutFloorWheel(night, 5000, view, {}).nightButton.usable);
  EXPECT_EQ(layoutFloorWheel(night, 5000, view, kAllOpen).cards[0].title, FloorCardTitle::NightTitle);
}

TEST(FloorWheel, StartRefusals) {
  struct Case {
    // Printed when a row fails. Rows expecting None mark the edge of a rule: the totem's own floor
    // may start, and so may the highest floor reached (3 of 3). Evolution counts from floor 4 on,
    // so floor 3 at evolution 0 is refused for progress alone.
    const char* name;
    int floor;
    bool night;
    bool hub;
    FloorWheelFacts facts;
    FloorStartRefusal expected;
  } cases[] = {
      {"off the hub", 1, false, false, kAllOpen, FloorStartRefusal::NotAvailable},
      {"night locked", 1, true, true, {.evolutionCount = 5, .highestFloorReached = 9}, FloorStartRefusal::NightLocked},
      {"night floor 9", 9, true, true, kAllOpen, FloorStartRefusal::NightFloor},
      {"night floor 1", 1, true, true, kAllOpen, FloorStartRefusal::None},
      {"totem elsewhere", 3, false, true, {.evolutionCount = 5, .highestFloorReached = 9, .totemFloor = 5},
       FloorStartRefusal::TotemGuarded},
      {"totem's own floor", 5, false, true, {.evolutionCount = 5, .highestFloorReached = 9, .totemFloor = 5},
       FloorStartRefusal::None},
      {"evo 4 floor 4", 4, false, true, {.evolutionCount = 4, .highestFloorReached = 7}, FloorStartRefusal::RequiresEvo},
      {"evo 5 floor 4 unreached", 4, false, true, {.evolutionCount = 5, .highestFloorReached = 3},
       FloorStartRefusal::Locked},
      {"evo 0 floor 3 unreached", 3, false, true, {.evolutionCount = 0, .highestFloorReached = 1},
       FloorStartRefusal::Locked},
      {"reached", 3, false, true, {.evolutionCount = 0, .highestFloorReached = 3}, FloorStartRefusal::None},
  };
  for (const Case& c : cases) EXPECT_EQ(floorStartRefusal(c.floor, c.night, c.hub, c.facts), c.expected) << c.name;
}

}  // namespace
}  // namespace qwib
