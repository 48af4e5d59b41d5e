#include "game/base/json.h"

namespace qwib {

Json readJsonText(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

}  // namespace qwib
