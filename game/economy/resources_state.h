#pragma once
// `state.resources`: the eight unbounded currencies as stored amounts (a number
// below 2^53 - 1, else a decimal text). Other keys of the record are bounded
// resources and stay as they were loaded.
#include <string_view>

#include "game/base/json.h"
#include "game/base/state_record.h"

namespace qwib {

struct ResourcesState {
  Json popcorn = 0;
  Json goldenPopcorn = 0;
  Json echoPopcorn = 0;
  Json goldenFeathers = 0;
  Json sunflowerSeeds = 0;
  Json monetariaMoneta = 0;
  Json twigs = 0;
  Json bruteOre = 0;
  RecordKeys keys;

  // The stored value of any key (big or bounded); null when absent.
  Json* find(std::string_view key);
  const Json* find(std::string_view key) const;
  void set(std::string_view key, Json value);
};

bool readValue(const Json& in, ResourcesState& out);
Json toJson(const ResourcesState& value);
void writeJsonText(JsonTextWriter& w, const ResourcesState& value);

// A value re-stored through the amount rules; a text the decimal type cannot read is 0.
Json restoreAmount(const Json& value);

}  // namespace qwib
