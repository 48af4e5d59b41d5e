// The market penguins: homes, the clerk's post, collision, clicks and chatter.
#include <gtest/gtest.h>

#include <cmath>

#include "game/base/random.h"
#include "game/fishing/fish_market_penguins.h"

namespace qwib {
namespace {

// A crate the cooler-checker's home lies in.
bool inCrate(double x, double y) { return x > 280 && x < 380 && y > 660 && y < 760; }

// The random source starts from a fixed seed, so each run walks the same way. It is declared
// before penguins because the draw callback reads it, and that callback captures this, so a Crew
// must not be moved.
struct Crew {
  Random random{42};
  FishMarketPenguins penguins{[this] { return random.next(); }, inCrate};
  const FishMarketPenguin& byId(const std::string& id) {
    for (const auto& p : penguins.penguins())
      if (p.id == id) return p;
    throw std::logic_error(id);
  }
  // The index comes from the element's address, so byId has to return a reference into the list
  // and not a copy.
  int indexOf(const std::string& id) { return static_cast<int>(&byId(id) - penguins.penguins().data()); }
};

TEST(FishMarketPenguinsTest, StayInBoundsOutOfCratesAndTheClerkAtItsLedger) {
  Crew crew;
  EXPECT_EQ(crew.penguins.penguins().size(), 7u);
  EXPECT_FALSE(inCrate(crew.byId("cooler-checker").x, crew.byId("cooler-checker").y));  // pushed out at once
  EXPECT_EQ(crew.byId("keeper").x, 540);
  for (int step = 0; step < 20000; ++step) {  // about 26 minutes
    // Mixes 1/60 s frames with a 5 s stall on every seventh step, since a long step is where a
    // penguin could jump over a bound or into a crate.
    crew.penguins.update(step % 7 == 0 ? 5.0 : 1 / 60.0);
    for (const auto& p : crew.penguins.penguins()) {
      ASSERT_GE(p.x, 120);
      ASSERT_LE(p.x, 1504 - 120);
      ASSERT_GE(p.y, 220);
      ASSERT_LE(p.y, 1128 - 160);
      ASSERT_FALSE(inCrate(p.x, p.y)) << p.id << " at step " << step;
    }
  }
  const FishMarketPenguin& clerk = crew.byId("ledger-runner");
  EXPECT_NEAR(std::hypot(clerk.x - 1015, clerk.y - 390), 0, 1e-9);
}

TEST(FishMarketPenguinsTest, LongStepsAreCut) {
  Crew crew;
  std::vector<std::pair<double, double>> before;
  for (int i = 0; i < 200; ++i) crew.penguins.update(1 / 60.0);
  for (const auto& p : crew.penguins.penguins()) before.push_back({p.x, p.y});
  crew.penguins.update(60);
  for (size_t i = 0; i < before.size(); ++i) {
    const auto& p = crew.penguins.penguins()[i];
    // A 60 s update must act like one of 0.08 s: 96 x 0.08 = 7.68, plus 3 of slack, allows at most
    // 10.68 of movement.
    EXPECT_LE(std::hypot(p.x - before[i].first, p.y - before[i].second), 96 * 0.08 + 3) << p.id;
  }
}

TEST(FishMarketPenguinsTest, ClicksHitTheFeetBoxAndSayWhatToOpen) {
  Crew crew;
  const FishMarketPenguin keeper = crew.byId("keeper");
  // The box reaches 35 to each side, 84 up and 14 down from the penguin's position, edges
  // included: 35 hits, 36 misses.
  const std::tuple<double, double, bool> hits[] = {
      {0, 0, true}, {35, 0, true}, {-35, 0, true}, {36, 0, false}, {0, -84, true}, {0, -85, false}, {0, 14, true}, {0, 15, false}};
  for (auto [dx, dy, hit] : hits)
    EXPECT_EQ(crew.penguins.hitTest(keeper.x + dx, keeper.y + dy).has_value(), hit) << dx << "," << dy;

  const std::pair<const char*, FishMarketPenguinAction> actions[] = {
      {"keeper", FishMarketPenguinAction::OpenBaitShop},
      {"ledger-runner", FishMarketPenguinAction::OpenContracts},
      {"ice-sweeper", FishMarketPenguinAction::Speak},
  };
  for (auto [id, action] : actions) {
    const int i = crew.indexOf(id);
    const double x = crew.penguins.penguins()[i].x;
    // Clicked from 200 to the left, so the penguin must turn to face -1.
    const FishMarketPenguinClick click = crew.penguins.click(i, x - 200);
    EXPECT_EQ(click.action, action) << id;
    if (action == FishMarketPenguinAction::Speak)
      EXPECT_TRUE(click.lineKey == "misc.fishMarketPenguinLine1" || click.lineKey == "misc.fishMarketPenguinLine2");
    EXPECT_EQ(crew.penguins.penguins()[i].facing, -1) << id;
    const double y = crew.penguins.penguins()[i].y;
    // After 39 x 0.08 = 3.12 s some turn time is left; the 40th step reaches 3.2 s and must bring
    // the timer to exactly 0, not below.
    for (int s = 0; s < 39; ++s) crew.penguins.update(0.08);  // 3.12 s: still turned, standing
    EXPECT_EQ(crew.penguins.penguins()[i].x, x);
    EXPECT_EQ(crew.penguins.penguins()[i].y, y);
    EXPECT_GT(crew.penguins.penguins()[i].turnTimer, 0);
    crew.penguins.update(0.08);
    EXPECT_EQ(crew.penguins.penguins()[i].turnTimer, 0);
  }
  EXPECT_EQ(FishMarketPenguins::nameKey(crew.byId("keeper")), "fishMarket.penguins.baitMerchant");
  EXPECT_EQ(FishMarketPenguins::nameKey(crew.byId("gate-helper")), "");
}

TEST(FishMarketPenguinsTest, ARowsAnimationTimeRunsAndRestartsWithTheNextRow) {
  Crew crew;
  const auto& list = crew.penguins.penguins();
  // Row 0 and time 0 stand for the state before the first update, so the first step is checked
  // like the others.
  std::vector<int> rows(list.size(), 0);
  std::vector<double> times(list.size(), 0);
  int changes = 0;
  for (int step = 0; step < 4000; ++step) {
    // A step of 0.05 s is under the 0.08 s cut, so all of it must show up in the animation time.
    crew.penguins.update(0.05);
    for (size_t i = 0; i < list.size(); ++i) {
      const int row = static_cast<int>(crew.penguins.spriteRow(static_cast<int>(i)));
      ASSERT_EQ(list[i].shownRow, row) << list[i].id;
      if (row != rows[i]) {
        ++changes;
        EXPECT_EQ(list[i].animationTime, 0) << list[i].id << " at step " << step;
      } else {
        EXPECT_NEAR(list[i].animationTime, times[i] + 0.05, 1e-9) << list[i].id << " at step " << step;
      }
      rows[i] = row;
      times[i] = list[i].animationTime;
    }
  }
  EXPECT_GT(changes, 10) << "walks, pauses and chatter change the rows";
}

TEST(FishMarketPenguinsTest, NeighboursChatterFacingEachOtherThenWait) {
  // Held at 0.5 while the penguins are built, which fixes the first chatter wait. The callback
  // reads next by reference, so setting it to 0 afterwards changes the later draws.
  double next = 0.5;
  FishMarketPenguins penguins([&] { return next; }, nullptr);
  next = 0;  // every draw now: chatter at once once the cooldown ran out
  auto chatters = [&] {
    for (const auto& p : penguins.penguins())
      if (p.mode == FishMarketPenguinMode::Chatter) return true;
    return false;
  };
  int steps = 0;
  // At 0.08 s a step, 11 s takes 138 steps; the limit of 200 ends the loop if nobody starts to
  // chatter.
  for (; steps < 200 && !chatters(); ++steps) penguins.update(0.08);
  EXPECT_GE(steps * 0.08, 11 - 1e-9);  // the first wait: 8 + 6 x 0.5 s
  int chatting = 0;
  for (const auto& p : penguins.penguins()) {
    if (p.mode != FishMarketPenguinMode::Chatter) continue;
    ++chatting;
    const auto& q = penguins.penguins()[p.partner];
    // The pairing must hold both ways: each partner's index leads back to the other.
    EXPECT_EQ(q.partner, &p - penguins.penguins().data());
    EXPECT_LE(std::hypot(p.x - q.x, p.y - q.y), 360);
    EXPECT_EQ(p.facing, q.x >= p.x ? 1 : -1);
  }
  EXPECT_EQ(chatting, 2);
  EXPECT_GE(penguins.socialCooldown(), 8);
}

}  // namespace
}  // namespace qwib
