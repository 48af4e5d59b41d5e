#include "game/base/json.h"

namespace qwib {

// The library's tree builder run straight: its parse() also holds the builder of its callback form
// (~12 KB in the page), which no reader of the game uses.
Json readJsonText(std::string_view text) {
  Json result;
  nlohmann::detail::json_sax_dom_parser<Json> builder(result, false);
  if (!Json::sax_parse(text.begin(), text.end(), &builder) || builder.is_errored()) return Json(Json::value_t::discarded);
  return result;
}

}  // namespace qwib
