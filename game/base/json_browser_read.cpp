#include "game/base/json_browser_read.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace qwib {

namespace {

constexpr std::size_t kMaxOverflowRewriteGrowth = 8 * 1024 * 1024;

bool isNumberTokenChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Only an exponent or more than 308 digits can take a literal past the largest double.
bool overflowsDouble(std::string_view token) {
  if (token.size() < 309 && token.find_first_of("eE") == std::string_view::npos) return false;
  return std::isinf(std::strtod(std::string(token).c_str(), nullptr));
}

// The library's own tree builder, except that the two stand-in literals are the infinities.
class OverflowReadingSax : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  OverflowReadingSax(Json& root, const std::string& positive, const std::string& negative)
      : json_sax_dom_parser(root, false), positive_(positive), negative_(negative) {}

  bool number_float(double value, const std::string& token) {
    if (token == positive_) value = INFINITY;
    if (token == negative_) value = -INFINITY;
    return json_sax_dom_parser::number_float(value, token);
  }

 private:
  const std::string& positive_;
  const std::string& negative_;
};

struct OverflowingLiteral {
  std::size_t at;
  std::size_t size;
};

}  // namespace

Json parseJsonReadingOverflow(std::string_view text) {
  Json value = readJsonText(text);
  if (!value.is_discarded()) return value;

  std::vector<OverflowingLiteral> overflows;
  std::size_t longest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
      continue;
    }
    if (!isNumberTokenChar(c)) continue;
    std::size_t end = i + 1;
    while (end < text.size() && isNumberTokenChar(text[end])) ++end;
    const std::string_view token = text.substr(i, end - i);
    longest = std::max(longest, token.size());
    if (overflowsDouble(token)) overflows.push_back({i, token.size()});
    i = end - 1;
  }
  if (overflows.empty()) return value;
  // Each stand-in is as long as the longest literal: a long literal beside many overflowing ones would
  // grow the text past any save's size. Such a text stays refused, as the library refuses it.
  if (overflows.size() * (longest + 3) > kMaxOverflowRewriteGrowth) return value;

  // Stand-ins longer than every literal of the text: none of its own numbers reads as one.
  const std::string positive = "0e" + std::string(longest, '0');
  const std::string negative = "-" + positive;
  std::string rewritten;
  rewritten.reserve(text.size() + overflows.size() * (negative.size()));
  std::size_t from = 0;
  for (const OverflowingLiteral& o : overflows) {
    rewritten.append(text.substr(from, o.at - from));
    rewritten.append(text[o.at] == '-' ? negative : positive);
    from = o.at + o.size;
  }
  rewritten.append(text.substr(from));

  Json out;
  OverflowReadingSax sax(out, positive, negative);
  // Read through the same input type as readJsonText, so the two share the library's lexer.
  const std::string_view rewrittenText = rewritten;
  if (!Json::sax_parse(rewrittenText.begin(), rewrittenText.end(), &sax) || sax.is_errored())
    return Json(Json::value_t::discarded);
  return out;
}

}  // namespace qwib
