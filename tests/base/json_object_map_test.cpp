// The Json object type: insertion order and lookups as an ordered map gives, through
// every mutation, with or without its hash index (small objects have none).
#include "game/base/json_object_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/json.h"
#include "game/base/random.h"

namespace qwib {
namespace {

using Model = std::vector<std::pair<std::string, int>>;

Model::const_iterator findIn(const Model& model, const std::string& key) {
  return std::find_if(model.begin(), model.end(), [&](const auto& m) { return m.first == key; });
}

void expectSame(const Json& object, const Model& model, const std::string& step) {
  ASSERT_EQ(object.size(), model.size()) << step;
  size_t i = 0;
  for (auto it = object.begin(); it != object.end(); ++it, ++i) {
    ASSERT_EQ(it.key(), model[i].first) << step << " at " << i;
    ASSERT_EQ(it.value(), model[i].second) << step << " at " << i;
  }
  // Every member is found where it is, by each key type basic_json passes on.
  for (const auto& [key, value] : model) {
    ASSERT_EQ(object.at(key), value) << step << " " << key;
    ASSERT_EQ(object.find(std::string_view(key))->get<int>(), value) << step << " " << key;
  }
}

// Random inserts, overwrites, erases (by key, by iterator, by range) and clears on an
// object that grows past the index threshold and shrinks below it, against a plain list.
TEST(JsonObjectMap, KeepsOrderAndFindsEveryKeyThroughEveryMutation) {
  for (const uint64_t seed : {1u, 2u, 3u}) {
    Random random(seed);
    Json object = Json::object();
    Model model;
    for (int step = 0; step < 3000; ++step) {
      const std::string key = "k" + std::to_string(static_cast<int>(random.next() * 300));
      const double roll = random.next();
      const std::string what = "seed " + std::to_string(seed) + " step " + std::to_string(step);
      if (roll < 0.55) {
        object[key] = step;
        if (auto it = findIn(model, key); it != model.end()) {
          model[static_cast<size_t>(it - model.begin())].second = step;
        } else {
          model.emplace_back(key, step);
        }
      } else if (roll < 0.8) {
        const bool had = findIn(model, key) != model.end();
        ASSERT_EQ(object.erase(key), had ? 1u : 0u) << what;
        if (had) model.erase(findIn(model, key));
      } else if (roll < 0.9 && !model.empty()) {
        const auto at = static_cast<std::ptrdiff_t>(random.next() * static_cast<double>(model.size()));
        auto& members = object.get_ref<Json::object_t&>();
        members.erase(members.begin() + at);
        model.erase(model.begin() + at);
      } else if (roll < 0.995 && model.size() > 4) {
        auto& members = object.get_ref<Json::object_t&>();
        members.erase(members.begin() + 1, members.begin() + 4);
        model.erase(model.begin() + 1, model.begin() + 4);
      } else {
        object.clear();
        model.clear();
      }
      ASSERT_EQ(object.contains("absent"), false);
      if (step % 50 == 0 || model.size() == Json::object_t::kIndexedFrom) {
        expectSame(object, model, what);
      }
    }
    expectSame(object, model, "end");
    // A copy is the same object and keeps working on its own.
    Json copy = object;
    EXPECT_EQ(copy, object);
    copy["k-new"] = 1;
    EXPECT_TRUE(copy.contains("k-new"));
    EXPECT_FALSE(object.contains("k-new"));
  }
}

TEST(JsonObjectMap, ReadsABigObjectAsJsonParseDoes) {
  std::string text = "{";
  for (int i = 0; i < 500; ++i) text += "\"id" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  // A repeated key keeps its first place and takes the last value, as JSON.parse does.
  text += "\"id7\":\"again\",\"last\":true}";
  const Json read = Json::parse(text);
  ASSERT_EQ(read.size(), 501u);
  EXPECT_EQ(read.begin().key(), "id0");
  EXPECT_EQ(std::next(read.begin(), 7).key(), "id7");
  EXPECT_EQ(read["id7"], "again");
  EXPECT_EQ(read["id499"], 499);
  EXPECT_EQ(read["last"], true);
  EXPECT_EQ(read.dump(), Json::parse(read.dump()).dump());
}

}  // namespace
}  // namespace qwib
