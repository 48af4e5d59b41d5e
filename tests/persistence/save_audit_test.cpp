#include "game/persistence/save_audit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/persistence/save_error.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"

namespace qwib {
namespace {

constexpr double kTwo53 = 9007199254740992.0;
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A state with one number placed at a JSON pointer; "/N" segments stand for
// array elements (padded with nulls), any other segment for an object member.
Json stateWith(const std::string& pointer, Json value) {
  Json state = Json::object();
  Json* at = &state;
  std::size_t pos = 1;
  while (pos <= pointer.size()) {
    const auto end = std::min(pointer.find('/', pos), pointer.size());
    const std::string token = pointer.substr(pos, end - pos);
    const bool index = pointer.compare(pos - 1, 2, "/N") == 0 && token.size() > 1;
    if (index) {
      const auto i = std::stoul(token.substr(1));
      if (!at->is_array()) *at = Json::array();
      while (at->size() <= i) at->push_back(nullptr);
      at = &(*at)[i];
    } else {
      at = &(*at)[token];
    }
    pos = end + 1;
  }
  *at = std::move(value);
  return state;
}

TEST(SaveAudit, ReportsNumbersJsonCannotKeep) {
  struct Case {
    const char* pointer;
    Json value;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"/resources/popcorn", kTwo53, {}},
      {"/playTime", kTwo53, {"state.playTime (9007199254740992)"}},
      {"/playTime", -kTwo53, {"state.playTime (-9007199254740992)"}},
      {"/playTime", 9007199254740991.0, {}},
      {"/totalPopcornCollected", kNaN, {"state.totalPopcornCollected (non-finite)"}},
      {"/resources/popcorn", kInf, {"state.resources.popcorn (non-finite)"}},
      {"/playTime", -kInf, {"state.playTime (non-finite)"}},
      {"/playTime", 0.1, {}},
      {"/playTime", 2.5, {}},
      {"/lastActiveAt", 1e300, {"state.lastActiveAt (1e+300)"}},
      {"/mine/campaign/coffer/income", 1e300, {}},
      {"/lastActiveAt", 1e21, {"state.lastActiveAt (1e+21)"}},
      {"/lastActiveAt", 1e20, {"state.lastActiveAt (100000000000000000000)"}},
      // Integers as the parser keeps them are judged as the double a browser reads.
      {"/lastActiveAt", Json(int64_t{9007199254740993}), {"state.lastActiveAt (9007199254740992)"}},
      {"/lastActiveAt", Json(uint64_t{18446744073709551615u}), {"state.lastActiveAt (18446744073709552000)"}},
      {"/lastActiveAt", Json(int64_t{-9007199254740991}), {}},
      // The rework's backup of the expedition is judged as the expedition.
      {"/__expeditionPersistent/progress/xp", 1e30, {}},
      {"/__expeditionPersistent/equipmentChests/legendary", 1e30, {}},
      {"/__expeditionPersistent/activeRun/hp", 1e30, {"state.__expeditionPersistent.activeRun.hp (1e+30)"}},
      {"/expedition/progress/level", 1e30, {"state.expedition.progress.level (1e+30)"}},
      // Indexed fields.
      {"/fishInventory/N3/count", 1e30, {}},
      {"/fishInventory/N3/weight", 1e30, {"state.fishInventory[3].weight (1e+30)"}},
      {"/fishing/baitInventory/N0/count", 1e30, {}},
      {"/mine/campaign/areaDamage/12", 1e30, {}},
      {"/mine/campaign/areaDamage/x", 1e30, {"state.mine.campaign.areaDamage.x (1e+30)"}},
      {"/resources/popcornX", 1e30, {"state.resources.popcornX (1e+30)"}},
      {"/resources/popcorn/N0", 1e30, {"state.resources.popcorn[0] (1e+30)"}},
  };
  for (const auto& c : cases) {
    const Json state = stateWith(c.pointer, c.value);
    EXPECT_EQ(auditSaveNumbers(state), c.expected) << c.pointer << " = " << c.value;
    // The encoder audits while it writes, and must find the same.
    EXPECT_EQ(serializeSaveSnapshot(state).unsafePaths, c.expected) << c.pointer << " = " << c.value;
  }
}

TEST(SaveAudit, PathsFollowTheWritersKeyOrder) {
  Json state = Json::parse(R"({"b":1,"2":2,"a":{"x":[0,1,2]},"1":3})");
  state["b"] = kNaN;
  state["2"] = kNaN;
  state["a"]["x"][2] = kNaN;
  state["1"] = kNaN;
  const std::vector<std::string> expected{"state.1 (non-finite)", "state.2 (non-finite)", "state.b (non-finite)",
                                          "state.a.x[2] (non-finite)"};
  EXPECT_EQ(auditSaveNumbers(state), expected);
  const SerializedSave save = serializeSaveSnapshot(state);
  EXPECT_EQ(save.unsafePaths, expected);
  EXPECT_EQ(save.json, R"({"1":null,"2":null,"b":null,"a":{"x":[0,1,null]}})");
}

Json nested(int depth) {
  Json v = kNaN;
  for (int i = 0; i < depth; ++i) v = Json::array({std::move(v)});
  return v;
}

TEST(SaveAudit, ATreeWithNoEndCountsAsCircular) {
  // A Json tree cannot hold itself; past the reader's depth limit it is treated
  // as the endless walk a cycle would give.
  EXPECT_EQ(auditSaveNumbers(nested(kMaxSaveDepth)).size(), 1u);
  EXPECT_EQ(serializeSaveSnapshot(nested(kMaxSaveDepth)).unsafePaths.size(), 1u);
  const auto throwsCircular = [](auto&& walk) {
    try {
      walk(nested(kMaxSaveDepth + 1));
    } catch (const SaveError& e) {
      return std::string(e.what()) == "save_contains_circular_reference";
    }
    return false;
  };
  EXPECT_TRUE(throwsCircular([](const Json& s) { auditSaveNumbers(s); }));
  EXPECT_TRUE(throwsCircular([](const Json& s) { serializeSaveSnapshot(s); }));
  // The same part reached by two paths is walked twice and is no cycle.
  Json shared = {{"count", kNaN}};
  Json state = {{"left", shared}, {"right", shared}};
  EXPECT_EQ(auditSaveNumbers(state),
            (std::vector<std::string>{"state.left.count (non-finite)", "state.right.count (non-finite)"}));
}

}  // namespace
}  // namespace qwib
