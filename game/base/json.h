#pragma once
// The one JSON value type of the project. Ordered, because object key order is
// observable in saves (JSON.stringify keeps insertion order); indexed, because saves
// hold objects of hundreds of keys (game/base/json_object_map.h).
#include <nlohmann/json.hpp>

#include "game/base/json_object_map.h"

namespace qwib {
using Json = nlohmann::basic_json<JsonObjectMap>;
}  // namespace qwib
