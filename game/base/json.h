#pragma once
// The one JSON value type of the project. Ordered, because object key order is
// observable in saves (JSON.stringify keeps insertion order).
#include <nlohmann/json.hpp>

namespace qwib {
using Json = nlohmann::ordered_json;
}  // namespace qwib
