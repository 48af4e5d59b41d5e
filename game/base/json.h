#pragma once
// The one JSON value type of the project. Ordered, because object key order is
// observable in saves (JSON.stringify keeps insertion order); indexed, because saves
// hold objects of hundreds of keys (game/base/json_object_map.h).
#include <string_view>

#include <nlohmann/json.hpp>

#include "game/base/json_object_map.h"

namespace qwib {
using Json = nlohmann::basic_json<JsonObjectMap>;

// The text read as JSON; a discarded value for a text that is not JSON (never throws). Every reader of
// a text calls this one: each input type handed to the library is a parser and lexer of its own in
// the page, ~10 KB apiece.
Json readJsonText(std::string_view text);
}  // namespace qwib
