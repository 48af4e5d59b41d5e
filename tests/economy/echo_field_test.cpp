// The echo field's figures over node sets, the echo pair's placement and overflow,
// and the mushroom collectors' step on a fake host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/echo/echo_field_host.h"
#include "game/economy/echo/echo_rules.h"
#include "game/economy/popcorn/popcorn_system.h"

namespace qwib {
namespace {

using Nodes = std::set<std::string, std::less<>>;

// The returned predicate keeps a reference to the set, so the set must outlive it. Every caller
// passes a named set or a table row. The transparent std::less<> lets count take a string_view
// without building a string.
EchoNodeOwned owning(const Nodes& nodes) {
  return [&nodes](std::string_view id) { return nodes.count(id) > 0; };
}

// A set holding a mistyped id would simply read as not owning that node, so these strings must
// match the ids the rules ask for.
constexpr const char* E0 = "d_archivist_popcorn_echo";
constexpr const char* E2 = "d_archivist_golden_ascension";
constexpr const char* E3 = "d_archivist_echo_chance";
constexpr const char* E4 = "d_archivist_echo_value_milestones";
constexpr const char* R1 = "d_archivist_echo_near_response";
constexpr const char* R2 = "d_archivist_echo_duet";
constexpr const char* R3 = "d_archivist_echo_tuning";
constexpr const char* R5 = "d_archivist_echo_chord";
constexpr const char* R6 = "d_archivist_echo_harvest";
constexpr const char* A1 = "d_archivist_echo_mycelium";
constexpr const char* A2 = "d_archivist_echo_meeting";
constexpr const char* A3 = "d_archivist_echo_network";
constexpr const char* A4 = "d_archivist_echo_roots";
constexpr const char* A5 = "d_archivist_echo_coordination";
constexpr const char* A6 = "d_archivist_echo_route";
constexpr const char* V1 = "d_archivist_echo_flock_memory";
constexpr const char* V3 = "d_archivist_echo_veil";
constexpr const char* V4 = "d_archivist_echo_knowledge";
constexpr const char* V6 = "d_archivist_echo_deep_memory";
constexpr const char* F1 = "d_archivist_echo_resonant_grove";
constexpr const char* F2 = "d_archivist_echo_forever";

// Each of the two nodes adds 0.05 to a base of 0.25, giving 0.35 together. The last row checks
// that other echo nodes leave the chance alone.
TEST(EchoRules, EchoChanceAddsItsTwoNodesUpToThirtyFivePercent) {
  const struct {
    Nodes nodes;
    double chance;
  } cases[] = {{{}, 0.25}, {{E3}, 0.30}, {{R3}, 0.30}, {{E3, R3}, 0.35}, {{E0, R1, R2, A1}, 0.25}};
  for (const auto& c : cases) EXPECT_NEAR(echoChance(owning(c.nodes)), c.chance, 1e-12) << c.nodes.size();
}

// The factors multiply, as the last row shows with every one at once. The milestone node gives one
// factor of 3 per full 25 levels, so level 24 gives none, level 50 gives 3 * 3 = 9, and level 999
// gives 3^39 because 999 / 25 rounds down to 39.
TEST(EchoRules, EchoValueMultiplierChain) {
  const Decimal noFeathers = 0;
  const struct {
    Nodes nodes;
    double level;
    double multiplier;
  } cases[] = {
      {{}, 1, 1},
      {{R2}, 1, 1.2},
      {{R2, R5}, 1, 1.4},  // the chord replaces the duet
      {{R5}, 1, 1.4},
      {{R6}, 1, 1.25},
      {{F1}, 1, 1.35},
      {{F2}, 1, 1.2},
      {{E2}, 1, 2.25},  // no feathers: the floor of the ascension
      {{E4}, 24, 1},
      {{E4}, 25, 3},
      {{E4}, 50, 9},
      {{E4}, 999, std::pow(3.0, 39)},
      {{E2, E4, R2, R5, R6, F1, F2}, 25, 2.25 * 3 * 1.4 * 1.25 * 1.35 * 1.2},
  };
  // The quotient is compared with 1 to make the tolerance relative. At 3^39, about 4e18, an
  // absolute tolerance of 1e-12 would be finer than a double can express.
  for (const auto& c : cases)
    EXPECT_NEAR(echoValueMultiplier(owning(c.nodes), c.level, noFeathers) / c.multiplier, 1, 1e-12)
        << c.nodes.size() << " nodes, level " << c.level;
  // Golden feathers raise the ascension above its floor once x(v)/4 passes 1.25.
  const Nodes e2{E2};
  EXPECT_EQ(echoValueMultiplier(owning(e2), 1, Decimal::pow10(8)), 2.25);  // t = 0.5: 1 + 3/4 stays below the floor
  // Here t = 40 / 16 = 2.5. Past t = 1 the growth is only logarithmic: x = 6 * (1 + ln(2.5) / 10),
  // about 6.55, for a multiplier of about 2.64.
  EXPECT_NEAR(echoValueMultiplier(owning(e2), 1, Decimal::pow10(40)), 1 + 6 * (1 + std::log(2.5) / 10) / 4, 1e-9);
  // Subtracting 1 makes v + 1 exactly 10^16, which puts t right on 1, where x = 6 and the
  // multiplier is 1 + 6 / 4.
  EXPECT_NEAR(echoValueMultiplier(owning(e2), 1, Decimal::pow10(16) - Decimal(1)), 2.5, 1e-9);  // t = 1: x = 6
}

// The rows add one node at a time, so a changed column can be pinned on the node just added. A2
// changes none of the three figures, and A4 changes only the reach.
TEST(EchoRules, MushroomRateReachAndPositions) {
  const struct {
    Nodes nodes;
    double rate;
    size_t mushrooms;
    double reach;
  } cases[] = {
      {{}, 0, 0, 320},
      {{A1}, 1, 1, 320},
      {{A1, A2}, 1, 1, 320},
      {{A1, A2, A3}, 2, 3, 320},
      {{A1, A2, A3, A4}, 2, 3, 400},
      {{A1, A2, A3, A4, A5}, 3, 3, 400},
      {{A1, A2, A3, A4, A5, A6}, 4, 3, 400},
  };
  for (const auto& c : cases) {
    const EchoNodeOwned owns = owning(c.nodes);
    EXPECT_EQ(mushroomPickupRate(owns), c.rate) << c.nodes.size();
    EXPECT_EQ(mushroomPositions(owns).size(), c.mushrooms) << c.nodes.size();
    EXPECT_EQ(mushroomReach(owns), c.reach) << c.nodes.size();
  }
  // The set called three leaves out A2 on purpose: it shows that the three positions depend on A3,
  // while the resonators below also need A2.
  const Nodes one{A1}, three{A1, A3}, meeting{A1, A2, A3};
  EXPECT_EQ(mushroomPositions(owning(one))[0].x, 800);
  EXPECT_EQ(mushroomPositions(owning(one))[0].y, 600);
  // The span is read after the temporary predicate is gone, so the positions must live in storage
  // that does not belong to the call. The three places replace the single central one rather than
  // adding to it.
  const std::span<const PopcornPoint> p = mushroomPositions(owning(three));
  EXPECT_EQ((std::vector<double>{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y}),
            (std::vector<double>{480, 460, 1120, 460, 800, 820}));
  // The meeting points are the mushrooms, only with A2.
  EXPECT_TRUE(echoResonators(owning(three)).empty());
  EXPECT_EQ(echoResonators(owning(meeting)).size(), 3u);
}

// The bonus follows 1 + t / (4 + t) with t = log10(1 + lifetime / 10000). A lifetime of 90000
// gives log10(10) = 1 and so 1.2. Sparrow and dove need only V1, while the parrot row gains its
// bonus once V4 is owned too.
TEST(EchoRules, FlockMemoryAndTheMythicAuraCopy) {
  const Nodes none, v1{V1}, v1v4{V1, V4};
  const Decimal earned = 10000 * (std::pow(10.0, 4) - 1);  // t = 4: 1 + 4/8
  const struct {
    const Nodes* nodes;
    Decimal lifetime;
    const char* kind;
    double multiplier;
  } cases[] = {
      {&none, earned, "sparrow", 1},     {&v1, earned, "sparrow", 1.5}, {&v1, earned, "dove", 1.5},
      {&v1, earned, "parrot", 1},        {&v1v4, earned, "parrot", 1.5}, {&v1, Decimal(0), "sparrow", 1},
      {&v1, Decimal(90000), "dove", 1 + 1.0 / 5},  // t = 1
  };
  for (const auto& c : cases)
    EXPECT_NEAR(getFlockMemoryXpMultiplier(owning(*c.nodes), c.lifetime, c.kind), c.multiplier, 1e-9) << c.kind;
  // Beyond any double the total still gives a factor below 2.
  const double huge = getFlockMemoryXpMultiplier(owning(v1), Decimal::pow10(5000), "sparrow");
  EXPECT_GT(huge, 1.99);
  EXPECT_LT(huge, 2);

  const Nodes v3{V3}, v6{V6}, both{V3, V6};
  EXPECT_EQ(mythicAuraCopyChance(owning(none)), 0);
  EXPECT_EQ(mythicAuraCopyChance(owning(v3)), 0.1);
  EXPECT_EQ(mythicAuraCopyChance(owning(v6)), 0.2);
  // The larger chance replaces the smaller one; added together they would give 0.3.
  EXPECT_EQ(mythicAuraCopyChance(owning(both)), 0.2);
}

// --- the echo pair ---

struct EchoPairRig {
  // Members are initialised in declaration order, so random must stay above system, which is
  // constructed from it. The fixed seed makes the sampled shares below repeatable.
  Random random{11};
  PopcornSystem system{random};
  Popcorn source{0, "plain", 800, 600};
  std::vector<Popcorn> announced;

  // The default chance of 1 makes the pair certain, so a test that is not about the roll can count
  // on both kernels. The callback records whichever kernel is announced.
  void spawn(bool nearResponse, double chance = 1) {
    system.spawnEchoPopcorn(source, 1600, 1200, chance,
                            [this](const Popcorn& p) { announced.push_back(p); }, nearResponse);
  }
  const std::vector<Popcorn>& field() { return system.getPopcorns(kEchoFieldMap); }
};

// The bounds leave 220 pixels at the left and right of a 1600 by 1200 field and 180 at the top and
// bottom. They are inclusive because a clamped kernel may sit exactly on the edge.
bool inEchoBounds(const Popcorn& p) { return p.x >= 220 && p.x <= 1380 && p.y >= 180 && p.y <= 1020; }

TEST(EchoPair, TheEchoKernelComesFirstAndBothWaitTheirDelay) {
  EchoPairRig r;
  // A chance of 0 must place nothing, so the two kernels counted below come from the second call
  // alone.
  r.spawn(false, 0);
  EXPECT_TRUE(r.field().empty());
  r.spawn(false);
  ASSERT_EQ(r.field().size(), 2u);
  EXPECT_EQ(r.field()[0].type, "echo");
  EXPECT_EQ(r.field()[1].type, "plain");
  for (const Popcorn& p : r.field()) {
    EXPECT_TRUE(p.spawnedByEcho);
    EXPECT_EQ(p.pickupDelay, 0.35);
    EXPECT_EQ(p.value, 1);
    EXPECT_TRUE(inEchoBounds(p)) << p.x << "," << p.y;
  }
  // Two kernels were placed but only the echo one is announced.
  ASSERT_EQ(r.announced.size(), 1u);
  EXPECT_EQ(r.announced[0].id, r.field()[0].id);
}

TEST(EchoPair, NearResponsePlacesThreeInFourWithinNinetyToOneEightyPixels) {
  for (bool near : {false, true}) {
    EchoPairRig r;
    // The room for 40 and the clear after each round keep the cap from holding kernels back, so
    // each of the 400 rounds contributes two to the sample.
    r.system.echoCapacity = 40;
    int close = 0, total = 0;
    for (int i = 0; i < 400; ++i) {
      r.spawn(near);
      for (const Popcorn& p : r.field()) {
        EXPECT_TRUE(inEchoBounds(p));
        const double d = std::hypot(p.x - r.source.x, p.y - r.source.y);
        // The slack of 1e-9 keeps a kernel placed exactly on either radius from being lost to
        // rounding in hypot.
        close += d >= 90 - 1e-9 && d <= 180 + 1e-9;
        ++total;
      }
      r.system.clear(kEchoFieldMap);
    }
    const double share = static_cast<double>(close) / total;
    if (near) {
      // The ring covers pi * (180^2 - 90^2), about 76300, of the 1160 * 840 = 974400 square pixels
      // in bounds, or roughly 8 %. A quarter of the kernels land uniformly, so the expected share
      // is 0.77.
      EXPECT_NEAR(share, 0.75 + 0.25 * 0.08, 0.04);  // plus the uniform ones that land there by chance
    } else {
      EXPECT_LT(share, 0.12);
    }
  }
  // Near an edge the placement is clamped into the bounds.
  EchoPairRig edge;
  // The source sits only 10 pixels inside the left and top bounds, so a distance of 90 or more
  // towards either side would leave them without the clamp.
  edge.source = {0, "plain", 230, 190};
  edge.system.echoCapacity = 40;
  for (int i = 0; i < 50; ++i) edge.spawn(true);
  for (const Popcorn& p : edge.field()) EXPECT_TRUE(inEchoBounds(p)) << p.x << "," << p.y;
}

// The echo kernel has first claim on a free slot: with one left it is placed and the plain one
// waits. In each row the placed and pending counts add up to the pair, so no kernel is lost.
TEST(EchoPair, WhatDoesNotFitUnderTheCapWaitsAsPending) {
  const struct {
    int alreadyThere;
    int placed;
    int pendingEcho;
    int pendingPlain;
  } cases[] = {{0, 2, 0, 0}, {1, 1, 0, 1}, {2, 0, 1, 1}};
  for (const auto& c : cases) {
    EchoPairRig r;
    r.system.echoCapacity = 2;
    // Filling the field directly avoids the pair logic, so the pending counters start at zero.
    // Taking ids from nextPopcornId keeps them distinct from those of the pair.
    for (int i = 0; i < c.alreadyThere; ++i)
      r.system.insertPopcorn({r.system.nextPopcornId++, "plain", 600, 600}, kEchoFieldMap);
    r.spawn(false);
    EXPECT_EQ(static_cast<int>(r.field().size()), c.alreadyThere + c.placed) << c.alreadyThere;
    EXPECT_EQ(r.system.echoPending.echo, c.pendingEcho) << c.alreadyThere;
    EXPECT_EQ(r.system.echoPending.plain, c.pendingPlain) << c.alreadyThere;
    // A pending echo kernel is not announced: it has no place yet.
    EXPECT_EQ(r.announced.size(), c.pendingEcho ? 0u : 1u) << c.alreadyThere;
  }
}

TEST(EchoPair, MeetingPointsDrawHalfTheNormalSpawnsNearAMushroom) {
  Random random(5);
  PopcornSystem system(random);
  PopcornSpawnContext context;
  context.echoFieldOwned = true;
  context.echoResonators = {{480, 460}};
  int near = 0;
  constexpr int kSpawns = 2000;
  for (int i = 0; i < kSpawns; ++i) {
    const std::optional<Popcorn> p = system.spawnPopcorn(1600, 1200, context, 40, kEchoFieldMap);
    ASSERT_TRUE(p);
    EXPECT_TRUE(inEchoBounds(*p));
    // The disc of radius 240 around (480, 460) lies wholly within the bounds, so its uniform share
    // is its full area, about 181000 of 974400.
    near += std::hypot(p->x - 480, p->y - 460) <= 240;
  }
  // Uniform alone puts about 19 % there (the disc's share of the bounds); half of all spawns go near.
  EXPECT_NEAR(static_cast<double>(near) / kSpawns, 0.5 + 0.5 * 0.19, 0.04);
}

// --- the collector step ---

class FakeEchoHost : public EchoFieldHost {
 public:
  // By default the field is unlocked and has one mushroom, so it is active even with the player
  // elsewhere.
  Nodes nodes{E0, A1};
  bool onField = false, held = false, arrival = false, modal = false;
  // CollectorRig::step advances this; the field uses it to tell whether its remembered modal
  // answer is still current.
  long frame = 0;
  int modalQueries = 0, migrations = 0, saves = 0, hudRefreshes = 0, badgeRefreshes = 0;
  bool migrationDue = false;
  std::vector<Popcorn> kernels;
  std::vector<int> collected;
  std::vector<std::string> floats;
  double floatY = 0;
  std::string floatColor;
  Decimal value = 1, earned = 0;
  std::vector<std::pair<double, bool>> pairs;  // chance, near response

  bool owns(std::string_view node) const override { return nodes.count(node) > 0; }
  bool playerOnField() const override { return onField; }
  double playerX() const override { return 800; }
  double playerY() const override { return 600; }
  bool fieldHeld() const override { return held; }
  bool fieldArrivalActive() const override { return arrival; }
  // Counting the calls lets a test prove that the answer is remembered within a frame.
  bool modalOverlayOpen() override {
    ++modalQueries;
    return modal;
  }
  long logicFrame() const override { return frame; }
  // Reports a migration once and then clears the flag, so a second step must not save again.
  bool migrateGrove() override {
    const bool ran = migrationDue;
    migrationDue = false;
    migrations += ran;
    return ran;
  }
  Decimal echoValue() override { return value; }
  void earnEchoPopcorn(const Decimal& amount) override { earned = earned + amount; }
  void reportGain(std::string_view, const Decimal&) override {}
  const std::vector<Popcorn>& fieldKernels() override { return kernels; }
  // Erasing keeps the order of the remaining kernels, which matters because the collector picks by
  // list order. An id that is no longer there returns false.
  bool collectForEcho(int id) override {
    for (size_t i = 0; i < kernels.size(); ++i)
      if (kernels[i].id == id) {
        kernels.erase(kernels.begin() + static_cast<std::ptrdiff_t>(i));
        collected.push_back(id);
        return true;
      }
    return false;
  }
  // Only the request is recorded. No kernel is added, so the list holds just what a test put
  // there.
  void spawnEchoPair(const Popcorn&, double chance, bool nearResponse) override {
    pairs.emplace_back(chance, nearResponse);
  }
  void floatText(std::string_view text, double, double y, std::string_view color) override {
    floats.emplace_back(text);
    floatY = y;
    floatColor = color;
  }
  void refreshCurrencyHud() override { ++hudRefreshes; }
  void refreshTabBadges() override { ++badgeRefreshes; }
  void requestSave() override { ++saves; }
};

struct CollectorRig {
  FakeEchoHost host;
  EchoField field{host};
  int nextId = 1;

  // Ids count up from 1 in call order, so the ids expected in the tests are the positions of the
  // kernel calls.
  void kernel(double x, double y, double delay = 0) { host.kernels.push_back({nextId++, "plain", x, y, 1, delay}); }
  // The frame must advance before run, or the field would reuse the modal answer of the previous
  // step and miss a change made between steps.
  void step(double dt) {
    ++host.frame;
    field.run(dt);
  }
};

TEST(EchoCollector, OneMushroomPicksAtMostOneKernelPerSecondWithinItsReach) {
  constexpr double kTick = 0.0625;  // sums to whole seconds exactly
  CollectorRig r;
  r.kernel(800 + 330, 600);  // beyond 320
  r.kernel(800, 600, 0.5);   // still delayed
  // This kernel, id 3, is farther from the mushroom than id 4 but comes earlier in the list, so
  // picking it first rules out a nearest-first choice.
  r.kernel(800 + 300, 600);
  r.kernel(800 - 100, 600);
  r.step(kTick);  // the field becomes active: no credit on its first step
  EXPECT_EQ(r.field.runtime().collectorCredit, 0);
  // Fifteen ticks give 15 * 0.0625 = 0.9375 credit, just short of a pick.
  for (int i = 0; i < 15; ++i) r.step(kTick);
  EXPECT_TRUE(r.host.collected.empty());
  r.step(kTick);  // credit reaches 1: the first kernel in list order that is ready and in reach
  ASSERT_EQ(r.host.collected.size(), 1u);
  EXPECT_EQ(r.host.collected[0], 3);
  // A long step still counts at most 0.1 s.
  r.step(5);
  EXPECT_NEAR(r.field.runtime().collectorCredit, 0.1, 1e-9);
  // The credit goes from 0.1 to 0.1 + 0.9375 = 1.0375, enough for one pick, and 0.0375 is carried
  // over.
  for (int i = 0; i < 15; ++i) r.step(kTick);
  ASSERT_EQ(r.host.collected.size(), 2u);
  EXPECT_EQ(r.host.collected[1], 4);
  // The delayed kernel (its delay never runs down here) and the one beyond reach stay.
  EXPECT_EQ(r.host.kernels.size(), 2u);
  // Long Roots reach 400.
  r.host.nodes.insert(A4);
  for (int i = 0; i < 16; ++i) r.step(kTick);
  ASSERT_EQ(r.host.collected.size(), 3u);
  EXPECT_EQ(r.host.collected[2], 1);
}

TEST(EchoCollector, ACollectorWithNothingInReachHoldsOneCredit) {
  CollectorRig r;
  // A6 gives the rate of 4 without A5, so the rate nodes are not simply summed.
  r.host.nodes = {E0, A1, A3, A6};  // 4 per second
  r.step(0.1);
  // Thirty steps at 0.4 would bank 12 credits if nothing capped them.
  for (int i = 0; i < 30; ++i) r.step(0.1);
  EXPECT_EQ(r.field.runtime().collectorCredit, 1);
  // The next kernel in reach of any mushroom goes at once; the credit does not bank.
  r.kernel(1600, 1200);  // beyond every mushroom
  r.kernel(1120, 460 + 300);
  r.step(0.1);
  EXPECT_EQ(r.host.collected, std::vector<int>{2});
  // The held credit and this step's 0.4 make 1.4, and the pick takes 1. The cap therefore applies
  // after the search for a kernel; capping first would leave 0.
  EXPECT_NEAR(r.field.runtime().collectorCredit, 0.4, 1e-9);
  r.step(0.1);
  EXPECT_EQ(r.host.collected.size(), 1u);
}

TEST(EchoCollector, ActivityNeedsTheNodeAMushroomOrThePlayerAndNoHoldOrPause) {
  const struct {
    const char* what;
    Nodes nodes;
    bool onField, held, arrival, modal;
    bool active;
  } cases[] = {
      {"mushroom elsewhere", {E0, A1}, false, false, false, false, true},
      {"no mushroom, elsewhere", {E0}, false, false, false, false, false},
      {"no mushroom, on the field", {E0}, true, false, false, false, true},
      {"without E0", {A1}, true, false, false, false, false},
      {"held", {E0, A1}, false, true, false, false, false},
      {"field arrival", {E0, A1}, true, false, true, false, false},
      {"modal", {E0, A1}, false, false, false, true, false},
  };
  for (const auto& c : cases) {
    CollectorRig r;
    r.host.nodes = c.nodes;
    r.host.onField = c.onField;
    r.host.held = c.held;
    r.host.arrival = c.arrival;
    r.host.modal = c.modal;
    // Activity is asked directly here, without step, so the frame is moved on by hand.
    ++r.host.frame;
    EXPECT_EQ(r.field.isEchoFieldActive(), c.active) << c.what;
  }
}

TEST(EchoCollector, AModalPausesTheMushroomsAndClearsTheirCredit) {
  CollectorRig r;
  r.step(0.1);
  for (int i = 0; i < 5; ++i) r.step(0.1);
  EXPECT_NEAR(r.field.runtime().collectorCredit, 0.5, 1e-9);
  // Leaves an unshown amount in the batch, so the check for zero below has something to clear.
  r.field.payEchoKernel();
  r.host.modal = true;
  r.kernel(800, 600);
  // Two seconds would be enough for two picks, and the kernel lies right at the mushroom, so only
  // the pause can explain an empty list.
  for (int i = 0; i < 20; ++i) r.step(0.1);
  EXPECT_TRUE(r.host.collected.empty());
  EXPECT_EQ(r.field.runtime().collectorCredit, 0);
  EXPECT_EQ(r.field.runtime().floatAmount, 0);
  EXPECT_FALSE(r.field.runtime().active);
  // The pause is looked up once per logic frame, however often activity is asked.
  const int queries = r.host.modalQueries;
  // The frame does not move between these calls, so they must all reuse the remembered answer.
  for (int i = 0; i < 5; ++i) r.field.isEchoFieldActive();
  EXPECT_EQ(r.host.modalQueries, queries);
  // Closed again: one step to wake, then a second of credit.
  r.host.modal = false;
  for (int i = 0; i < 17; ++i) r.step(0.0625);
  EXPECT_EQ(r.host.collected.size(), 1u);
}

TEST(EchoCollector, EchoPayIsBatchedIntoOneFloatTextEveryThreeTenths) {
  CollectorRig r;
  r.host.onField = true;
  r.host.value = Decimal(1.5);
  r.step(0.1);  // wakes
  r.field.payEchoKernel();
  r.field.payEchoKernel();
  r.step(0.1);
  r.step(0.1);
  EXPECT_TRUE(r.host.floats.empty());
  r.field.payEchoKernel();
  // Taken after the payments, so the difference counts only the refresh that comes with the text.
  const int hud = r.host.hudRefreshes;
  r.step(0.1);  // 0.3 s
  // Three payments of 1.5 add up to one text, including the one made just before the step that
  // shows it.
  ASSERT_EQ(r.host.floats, std::vector<std::string>{"+4.5"});
  EXPECT_EQ(r.host.floatY, 600 - 30);
  EXPECT_EQ(r.host.floatColor, "#d3a1eb");
  EXPECT_EQ(r.host.hudRefreshes, hud + 1);
  EXPECT_EQ(r.host.badgeRefreshes, 1);
  EXPECT_EQ(r.host.earned, Decimal(4.5));
  // Nothing earned: no text, and the clock keeps running, so the next pay shows on the next step.
  for (int i = 0; i < 5; ++i) r.step(0.1);
  EXPECT_EQ(r.host.floats.size(), 1u);
  r.field.payEchoKernel();
  r.step(0.1);
  EXPECT_EQ(r.host.floats.size(), 2u);
  // Elsewhere the amount is batched and cleared without a text.
  r.host.onField = false;
  // The default mushroom keeps the field active with the player away, so the batch clock still
  // runs and the amount is cleared after 0.3 s.
  r.field.payEchoKernel();
  for (int i = 0; i < 3; ++i) r.step(0.1);
  EXPECT_EQ(r.host.floats.size(), 2u);
  EXPECT_EQ(r.field.runtime().floatAmount, 0);
}

TEST(EchoCollector, TheStepMigratesTheGroveAndAPlainKernelAsksForItsPair) {
  CollectorRig r;
  r.host.migrationDue = true;
  r.step(0.1);
  EXPECT_EQ(r.host.migrations, 1);
  EXPECT_EQ(r.host.saves, 1);
  EXPECT_EQ(r.host.hudRefreshes, 1);
  r.step(0.1);
  EXPECT_EQ(r.host.saves, 1);

  r.host.nodes = {E0, R1, E3};
  // The chance and the near flag are read from the nodes owned at the moment of eating. The roll
  // itself is left to the host, which is why both calls record a pair although the chances are
  // below 1.
  r.field.onPlainKernelEaten({1, "plain", 700, 500});
  r.host.nodes = {E0};
  r.field.onPlainKernelEaten({2, "plain", 700, 500});
  ASSERT_EQ(r.host.pairs.size(), 2u);
  EXPECT_NEAR(r.host.pairs[0].first, 0.30, 1e-12);
  EXPECT_TRUE(r.host.pairs[0].second);
  EXPECT_NEAR(r.host.pairs[1].first, 0.25, 1e-12);
  EXPECT_FALSE(r.host.pairs[1].second);
}

}  // namespace
}  // namespace qwib
