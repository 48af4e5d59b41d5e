/*
 * Turns join codes, room codes, multipliers and server rows into short texts and bounded numbers.
 * Counts are parsed to a double first, with NaN for unusable input, and the shown text, the fill
 * and the full flag are each derived from that number, so a capped text does not change the flag.
 */
#include "game/ui/settings/room_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "game/base/ascii.h"

namespace qwib {
namespace {

// A count from a row: a finite number, or a text that reads as one; anything else is NaN.
double roomCount(const Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return NAN;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > 12) return NAN;
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  // The whole text must be consumed: "8" gives 8, while "8 players" gives NaN.
  return end && *end == '\0' ? parsed : NAN;
}

std::string roomCountText(double count) {
  // NaN, infinities and negatives show as "0"; 12.7 becomes "12" and 20000 becomes "9999".
  if (!std::isfinite(count) || count < 0) return "0";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.0f", std::min(std::floor(count), 9999.0));
  return buffer;
}

}  // namespace

std::string normalizeJoinCode(std::string_view code) {
  std::size_t begin = 0, end = code.size();
  while (begin < end && isAsciiSpace(code[begin])) ++begin;
  while (end > begin && isAsciiSpace(code[end - 1])) --end;
  std::string out(code.substr(begin, end - begin));
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string publicLobbyNumber(std::string_view code) {
  std::size_t digits = code.size();
  while (digits > 0 && code[digits - 1] >= '0' && code[digits - 1] <= '9') --digits;
  // "P_7" gives "07" and "P_123" gives "123"; "P_AB" has no trailing digit and gives "AB" below.
  if (digits < code.size()) {
    std::string number(code.substr(digits));
    if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
    return number;
  }
  if (code.rfind("P_", 0) == 0) return std::string(code.substr(2));
  if (code.rfind("P", 0) == 0) return std::string(code.substr(1));
  return std::string(code);
}

std::string formatRoomMultiplier(double multiplier) {
  const double value = std::isfinite(multiplier) ? std::max(1.0, multiplier) : 1.0;
  char buffer[48];
  // 1.5 prints as "1.50" and is cut to "1.5"; 1 prints as "1.00" and loses both zeros, then the
  // bare point.
  std::snprintf(buffer, sizeof buffer, "%.2f", std::min(value, 1e12));
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return "x" + text;
}

PublicRoomRow readPublicRoomRow(const Json& row) {
  PublicRoomRow out;
  if (!row.is_object()) return out;
  auto code = row.find("code");
  if (code == row.end() || !code->is_string() || code->get_ref<const std::string&>().empty()) return out;
  out.valid = true;
  // A code longer than any room code is cut: the row stays one line.
  std::string text = code->get<std::string>();
  if (text.size() > 24) {
    // Byte 24 may lie inside a UTF-8 character, so the cut steps back over continuation bytes to a
    // character's start.
    std::size_t cut = 24;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  out.code = std::move(text);
  const double players = roomCount(row.value("playerCount", Json()));
  const double maxPlayers = roomCount(row.value("maxPlayers", Json()));
  out.players = roomCountText(players);
  out.maxPlayers = roomCountText(maxPlayers);
  // A maximum that is zero, negative or NaN gives fill 0 and not full. 3 of 4 gives 0.75; 5 of 4
  // is clamped to 1 and is full.
  const double fill = maxPlayers > 0 && std::isfinite(players) ? players / maxPlayers : 0;
  out.fill = std::isfinite(fill) ? std::clamp(fill, 0.0, 1.0) : 0;
  out.full = maxPlayers > 0 && std::isfinite(players) && players >= maxPlayers;
  return out;
}

}  // namespace qwib
