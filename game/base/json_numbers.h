#pragma once
// Reading one number out of a JSON object, shared by the readers that look into
// records they do not own. A missing key, another type or a value that is not
// finite counts as the fallback.
#include <cmath>

#include "game/base/json.h"

namespace qwib {

inline double numberAt(const Json& object, const char* key, double fallback = 0) {
  if (!object.is_object()) return fallback;
  auto it = object.find(key);
  return it != object.end() && it->is_number() && std::isfinite(it->get<double>()) ? it->get<double>() : fallback;
}

}  // namespace qwib
