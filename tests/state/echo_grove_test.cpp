// The echo grove's record through the load sequence: the migration to version 2
// (the retired nodes' price paid back once), later versions left alone, and hostile
// values taking their fallbacks.
#include <gtest/gtest.h>

#include <string>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/random.h"
#include "game/state/echo_grove_records.h"
#include "game/state/state_load.h"

namespace qwib {
namespace {

constexpr double kGroveNow = 1700000000000;

struct Loaded {
  Json state;
  bool saveRequested;
};

Loaded loadWithGrove(const Json& save) {
  Random random(4);
  LoadOptions options;
  options.env.nowMs = kGroveNow;
  options.env.random = &random;
  options.hooks.normalizeEchoField = [](GameState& state) { return normalizeEchoGroveIn(state); };
  LoadReport report;
  const Json state = stateToJson(loadSavedState(save, options, &report));
  return {state, report.saveRequested};
}

Json parse(const char* text) { return Json::parse(text); }

constexpr const char* kRetiredOwned = R"({
  "resources": {"echoPopcorn": 1000},
  "sunflowerUpgrades": {"d_archivist_popcorn_echo": 1, "d_archivist_echo_refrain": 1,
                        "d_archivist_echo_voices": 1, "d_archivist_echo_last_verse": 0},
  "echoGrove": {"version": 1, "lifetimeEarned": 5000, "zzKept": [1]}
})";

TEST(EchoGroveLoad, MigrationPaysTheRetiredNodesOnceAndLaterVersionsKeepThem) {
  const struct {
    const char* what;
    const char* save;
    double echoPopcorn;
    double lifetime;
    double version;
    bool retiredRemain;
  } cases[] = {
      // Owned refrain and voices are refunded; last verse was never owned: removed, nothing paid.
      {"version 1", kRetiredOwned, 1000 + 4000 + 300000, 5000, 2, false},
      {"no record", R"({"resources": {"echoPopcorn": 700}, "sunflowerUpgrades": {"d_archivist_echo_harmony": 1}})",
       700 + 3000000, 700, 2, false},
      {"version 3", R"({"resources": {"echoPopcorn": 10},
                        "sunflowerUpgrades": {"d_archivist_echo_festival": 1},
                        "echoGrove": {"version": 3, "lifetimeEarned": 99}})",
       10, 99, 3, true},
      {"version 2", R"({"resources": {"echoPopcorn": 10}, "echoGrove": {"version": 2, "lifetimeEarned": 12}})", 10,
       12, 2, false},
  };
  for (const auto& c : cases) {
    const Loaded first = loadWithGrove(parse(c.save));
    EXPECT_EQ(first.state["resources"]["echoPopcorn"], c.echoPopcorn) << c.what;
    EXPECT_EQ(first.state["echoGrove"]["lifetimeEarned"], c.lifetime) << c.what;
    EXPECT_EQ(first.state["echoGrove"]["version"], c.version) << c.what;
    bool anyRetired = false;
    for (const RetiredEchoNode& node : kRetiredEchoNodes)
      anyRetired = anyRetired || first.state["sunflowerUpgrades"].contains(node.id);
    EXPECT_EQ(anyRetired, c.retiredRemain) << c.what;
    // The written save loads again without a second refund.
    const Loaded second = loadWithGrove(first.state);
    EXPECT_EQ(second.state["resources"]["echoPopcorn"], c.echoPopcorn) << c.what;
    EXPECT_EQ(second.state["echoGrove"], first.state["echoGrove"]) << c.what;
    EXPECT_FALSE(second.saveRequested) << c.what;
  }
  EXPECT_EQ(loadWithGrove(parse(kRetiredOwned)).state["echoGrove"]["zzKept"], parse("[1]"));
  EXPECT_TRUE(loadWithGrove(parse(kRetiredOwned)).state["sunflowerUpgrades"].contains("d_archivist_popcorn_echo"));
}

TEST(EchoGroveLoad, HostileRecordsTakeTheirFallbacks) {
  // Each save holds 300 echo popcorn and an owned retired node (refrain, 4000).
  const struct {
    const char* grove;
    double echoPopcorn;
    double lifetime;
  } cases[] = {
      {R"([1, 2])", 4300, 300},                                  // wrong type: as if absent
      {R"("grove")", 4300, 300},                                 //
      {R"(7)", 4300, 300},                                       //
      {R"({"version": "x", "lifetimeEarned": 50})", 4300, 50},   // version not a number
      {R"({"version": -1, "lifetimeEarned": 50})", 4300, 50},    // below 2
      {R"({"version": null})", 4300, 300},                       // no total: the echo popcorn held
      {R"({"version": 2, "lifetimeEarned": "NaN"})", 300, 300},  // unreadable total, no migration
      {R"({"version": 2, "lifetimeEarned": "abc"})", 300, 300},  //
      {R"({"version": 2, "lifetimeEarned": {}})", 300, 300},     //
      {R"({"version": 2, "lifetimeEarned": -40})", 300, 0},      // never below 0
      {R"({"version": 2, "lifetimeEarned": "1e400"})", 300, -1}, // a big total stays a text
  };
  for (const auto& c : cases) {
    Json save = parse(R"({"resources": {"echoPopcorn": 300}, "sunflowerUpgrades": {"d_archivist_echo_refrain": 1}})");
    save["echoGrove"] = parse(c.grove);
    const Json state = loadWithGrove(save).state;
    EXPECT_EQ(state["resources"]["echoPopcorn"], c.echoPopcorn) << c.grove;
    if (c.lifetime >= 0) {
      EXPECT_EQ(state["echoGrove"]["lifetimeEarned"], c.lifetime) << c.grove;
    } else {
      EXPECT_EQ(state["echoGrove"]["lifetimeEarned"], "1e+400") << c.grove;
    }
    EXPECT_GE(state["echoGrove"]["version"].get<double>(), 2) << c.grove;
  }
}

TEST(EchoGroveLoad, TheRecordKeepsItsKeysAndIsAbsentWithoutTheHook) {
  Random random(4);
  LoadOptions options;
  options.env.nowMs = kGroveNow;
  options.env.random = &random;
  const Json state = stateToJson(loadSavedState(parse(R"({"resources": {}})"), options));
  EXPECT_FALSE(state.contains("echoGrove"));
  // A version 2 record round-trips key for key; a big total stays a stored text.
  Json grove = parse(R"({"zz": 1, "lifetimeEarned": null, "version": 2})");
  grove["lifetimeEarned"] = toStoredAmount(Decimal::pow10(30) * Decimal(1.5));
  ASSERT_TRUE(grove["lifetimeEarned"].is_string());
  Json save = Json::object();
  save["echoGrove"] = grove;
  EXPECT_EQ(js::stringify(loadWithGrove(save).state["echoGrove"]), js::stringify(grove));
}

}  // namespace
}  // namespace qwib
