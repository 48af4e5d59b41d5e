// The save encoder writes a typed state straight to text. Its text, save text and
// audit must be exactly what the tree path gives (the state to a Json tree, audited,
// then JSON.stringify'd), for every save fixture and for the late-game state.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/json_text_writer.h"
#include "game/base/random.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_audit.h"
#include "game/persistence/save_snapshot.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_worker_protocol.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"
#include "tests/bench/late_game_state.h"

namespace qwib {
namespace {

constexpr double kSaveTextNow = 1700000000000;

struct Sample {
  std::string name;
  Json json;
};

std::vector<Sample> fixtureSamples() {
  std::vector<Sample> samples;
  for (const char* dir : {"/tests/fixtures/saves", "/tests/persistence/fixtures/migrations"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QWIB_SOURCE_DIR) + dir)) {
      if (entry.path().extension() != ".json") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      Json json = Json::parse(text.str(), nullptr, false);
      if (json.is_object()) samples.push_back({entry.path().filename().string(), std::move(json)});
    }
  }
  return samples;
}

// Keys an old or edited save may hold that the code does not know, some of them
// array indexes (JSON.stringify writes those first), next to numbers the audit reports.
const char* const kOddState = R"({
  "saveVersion": 14, "9": "nine", "zeta": [1, {"2": 2, "1": 1}], "0": true,
  "playTime": 1e300, "resources": {"popcorn": "1e90", "5": 5, "twigs": 3, "04": 4},
  "upgrades": {"b": 2, "10": 1, "a": 1, "2": 3},
  "lastActiveAt": 9007199254740993, "name": "\ud83d\ude00 \u0001 \"q\""
})";

GameState normalised(const Json& json) {
  Random random(7);
  LoadOptions options;
  options.env.nowMs = kSaveTextNow;
  options.env.random = &random;
  return loadSavedState(json, options);
}

// The tree path the encoder replaced.
SerializedSave treePath(const Json& tree) {
  SerializedSave out;
  out.unsafePaths = auditSaveNumbers(tree);
  out.json = js::stringify(tree);
  out.encoded = encodeSaveText(out.json);
  return out;
}

void expectSameSave(const SerializedSave& direct, const SerializedSave& tree, const std::string& what) {
  EXPECT_EQ(direct.json, tree.json) << what;
  EXPECT_EQ(direct.encoded, tree.encoded) << what;
  EXPECT_EQ(direct.unsafePaths, tree.unsafePaths) << what;
}

void expectDirectMatchesTree(const GameState& state, const std::string& what) {
  const SerializedSave direct = serializeSaveSnapshotFrom([&state](JsonTextWriter& w) { writeStateText(w, state); });
  const Json tree = stateToJson(state);
  const SerializedSave reference = treePath(tree);
  expectSameSave(direct, reference, what + " (typed)");
  expectSameSave(serializeSaveSnapshot(tree), reference, what + " (tree)");
  EXPECT_EQ(stateToText(state), reference.json) << what;
  // What the save manager hands the encoder: the persistable form with its backup, as a tree,
  // straight from the typed state, and through the save worker's tape.
  const Json persistable = withExpeditionBackup(createPersistableState(tree));
  const SerializedSave persistableReference = treePath(persistable);
  expectSameSave(serializeSaveSnapshot(persistable), persistableReference, what + " (persistable)");
  const SaveValueWriter straight = [&state](JsonTextWriter& w) { writePersistableStateText(w, state); };
  expectSameSave(serializeSaveSnapshotFrom(straight), persistableReference, what + " (persistable, typed)");
  const auto reply = readSaveWorkerReply(handleSaveWorkerMessage(encodeSaveWorkerRequest(straight)));
  ASSERT_TRUE(reply && !reply->error) << what << ": " << (reply ? reply->error.value_or("") : "no reply");
  expectSameSave(reply->save, persistableReference, what + " (persistable, in the worker)");
}

TEST(StateSaveText, EveryFixtureWritesAsTheTreePathDoes) {
  const std::vector<Sample> samples = fixtureSamples();
  ASSERT_FALSE(samples.empty());
  for (const Sample& s : samples) {
    expectDirectMatchesTree(stateFromJson(s.json), s.name + " as read");
    expectDirectMatchesTree(normalised(s.json), s.name + " normalised");
  }
}

TEST(StateSaveText, TheLateGameStateWritesAsTheTreePathDoes) {
  const Json late = bench::lateGameState();
  expectDirectMatchesTree(stateFromJson(late), "late game as read");
  expectDirectMatchesTree(normalised(late), "late game normalised");
}

// States whose persistable form moves or adds members: the version and the resources
// missing or not first, an expedition run to fold in, a stale backup member where it stood.
TEST(StateSaveText, ThePersistableFormWritesAsTheTreePathDoes) {
  const char* const cases[] = {
      R"({"playTime": 5, "resources": {"popcorn": 12, "twigs": "1e30"}})",
      R"({"resources": {"popcorn": 1}, "saveVersion": 9, "playTime": 2})",
      R"({"saveVersion": 14, "__expeditionPersistent": {"old": true}, "expedition": {
          "highestFloorReached": 12, "forgottenWorld": {"x": 1},
          "enemyRespawnCooldowns": {"forgotten:a": 1, "b": 2},
          "totalResourcesCollected": {"twigs": 10, "commonChests": 3},
          "equipmentChests": {"rareArtifactChest": 2},
          "sacrifice": {"skillPointsSacrificed": 150, "multiplierBonus": 4.5},
          "activeRun": {"collectedResources": {"twigs": 5, "chests": 1},
                        "equipmentChestsCollected": {"rare": 1}}}, "playTime": 1e300})",
      R"({"expedition": {"highestFloorReached": 0}, "4": "index key", "playTime": NaN})",
  };
  for (const char* text : cases) {
    std::string json(text);
    // NaN is no JSON: put it in after parsing.
    const bool nan = json.find("NaN") != std::string::npos;
    if (nan) json.replace(json.find("NaN"), 3, "0");
    Json parsed = Json::parse(json);
    if (nan) parsed["playTime"] = std::numeric_limits<double>::quiet_NaN();
    expectDirectMatchesTree(stateFromJson(parsed), std::string("as read: ") + text);
    expectDirectMatchesTree(normalised(parsed), std::string("normalised: ") + text);
  }
}

TEST(StateSaveText, UnknownAndIndexKeysAndUnsafeNumbersWriteAsTheTreePathDoes) {
  const Json odd = Json::parse(kOddState);
  const GameState read = stateFromJson(odd);
  expectDirectMatchesTree(read, "odd state as read");
  expectDirectMatchesTree(normalised(odd), "odd state normalised");
  const std::string text = stateToText(read);
  EXPECT_EQ(text.rfind(R"({"0":true,"9":"nine","saveVersion":14,"zeta":[1,{"1":1,"2":2}],)", 0), 0u) << text;
  EXPECT_NE(text.find(R"("upgrades":{"2":3,"10":1,"b":2,"a":1})"), std::string::npos) << text;
  const SerializedSave save = serializeSaveSnapshotFrom([&read](JsonTextWriter& w) { writeStateText(w, read); });
  EXPECT_EQ(save.unsafePaths,
            (std::vector<std::string>{"state.playTime (1e+300)", "state.lastActiveAt (9007199254740992)"}));
}

}  // namespace
}  // namespace qwib
