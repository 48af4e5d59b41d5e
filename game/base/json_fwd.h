#pragma once
// The project's Json type declared, for headers that only name it (see json.h).
#include <nlohmann/json_fwd.hpp>

namespace qwib {
template <class Key, class T, class IgnoredLess, class Allocator>
class JsonObjectMap;
using Json = nlohmann::basic_json<JsonObjectMap>;
}  // namespace qwib
