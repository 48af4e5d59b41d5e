/*
 * Reads progress numbers out of stored save texts and ranks two copies by them. Both readers go
 * through parseRecord, which turns any parse error into nullopt, so a broken copy loses to a
 * readable one instead of throwing.
 */
#include "game/persistence/save_summary.h"

#include <cmath>

#include "game/base/json.h"
#include "game/persistence/save_text.h"

namespace qwib {

namespace {

std::optional<Json> parseRecord(std::string_view text) {
  if (text.empty()) return std::nullopt;
  try {
    Json value = parseSaveJson(text);
    if (!value.is_object()) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;
  }
}

// Missing, non-numeric, negative and non-finite values count as 0, which keeps NaN out of the
// comparison.
double nonNegative(const Json& record, const char* name) {
  auto it = record.find(name);
  if (it == record.end() || !it->is_number()) return 0;
  double v = it->get<double>();
  return std::isfinite(v) && v >= 0 ? v : 0;
}

}  // namespace

std::optional<SaveSummary> readSaveSummary(std::string_view storedText) {
  std::optional<Json> record = parseRecord(storedText);
  if (!record) return std::nullopt;
  return SaveSummary{std::floor(nonNegative(*record, "evolutionCount")), nonNegative(*record, "lastActiveAt"),
                     nonNegative(*record, "playTime")};
}

double readSaveLastActiveAt(std::string_view storedText) {
  std::optional<Json> record = parseRecord(storedText);
  if (!record) return 0;
  auto it = record->find("lastActiveAt");
  if (it == record->end() || !it->is_number()) return 0;
  double v = it->get<double>();
  // Unlike in the summary, a negative number is returned as it is.
  return std::isfinite(v) ? v : 0;
}

double compareSaveCandidates(std::string_view a, std::string_view b) {
  std::optional<SaveSummary> sa = readSaveSummary(a);
  std::optional<SaveSummary> sb = readSaveSummary(b);
  if (!sa) return sb ? -1 : 0;
  if (!sb) return 1;
  // The first field that differs decides alone: playTime 120 against 100 gives 20, whatever the
  // other two say.
  if (sa->playTime != sb->playTime) return sa->playTime - sb->playTime;
  if (sa->evolutionCount != sb->evolutionCount) return sa->evolutionCount - sb->evolutionCount;
  return sa->lastActiveAt - sb->lastActiveAt;
}

}  // namespace qwib
