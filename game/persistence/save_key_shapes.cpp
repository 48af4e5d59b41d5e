/*
 * Matches storage keys by taking known pieces off the front of a string_view, one after another,
 * and giving up at the first piece that does not fit. The matchers share two helpers, one for
 * fixed words and one for runs of a character class, and copy the parts they return, so a result
 * does not depend on the key's storage.
 */
#include "game/persistence/save_key_shapes.h"

#include <cstddef>

namespace qwib {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isKeyDigit(char c) { return c >= '0' && c <= '9'; }
bool isKeyHex(char c) {
  c = lowerAscii(c);
  return isKeyDigit(c) || (c >= 'a' && c <= 'f');
}

// Takes `word` (lower case) off the front of `text` when it is there in any case.
bool takeWord(std::string_view& text, std::string_view word) {
  // `text` is shortened only on a full match, so a caller may try another word after a failure.
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lowerAscii(text[i]) != word[i]) return false;
  }
  text.remove_prefix(word.size());
  return true;
}

// The length of the run at the front of `text` whose characters pass `is`.
template <typename Is>
std::size_t runOf(std::string_view text, Is is) {
  std::size_t n = 0;
  while (n < text.size() && is(text[n])) ++n;
  return n;
}

}  // namespace

bool isSaveKeyUuid(std::string_view text) {
  static constexpr std::size_t kGroups[] = {8, 4, 4, 4, 12};
  if (text.size() != 36) return false;
  std::size_t at = 0;
  for (std::size_t g = 0; g < 5; ++g) {
    // The dashes stand at 8, 13, 18 and 23; at++ steps over each before its group is read.
    if (g > 0 && text[at++] != '-') return false;
    for (std::size_t i = 0; i < kGroups[g]; ++i) {
      if (!isKeyHex(text[at + i])) return false;
    }
    at += kGroups[g];
  }
  // Index 14 opens the third group and index 19 the fourth.
  const char version = text[14];
  const char variant = lowerAscii(text[19]);
  return version >= '1' && version <= '8' && (variant == '8' || variant == '9' || variant == 'a' || variant == 'b');
}

std::optional<UuidSlotKey> matchUuidSlotKey(std::string_view key, std::string_view prefix) {
  // After the prefix come 36 characters of id, then 6 of "_slot_" and one digit. The exact length
  // keeps key[0] below in range and rules out trailing text.
  if (!takeWord(key, prefix) || key.size() != 36 + 7) return std::nullopt;
  std::string_view uuid = key.substr(0, 36);
  key.remove_prefix(36);
  if (!isSaveKeyUuid(uuid) || !takeWord(key, "_slot_") || key[0] < '1' || key[0] > '3') return std::nullopt;
  return UuidSlotKey{std::string(uuid), key[0] - '0'};
}

std::optional<ArchiveKey> matchArchiveKey(std::string_view rest) {
  const std::string_view whole = rest;
  if (!takeWord(rest, "before_")) return std::nullopt;
  // The reason runs to the first character that is no letter nor "_"; its last "_" is the separator.
  const std::size_t reason = runOf(rest, [](char c) {
    c = lowerAscii(c);
    return (c >= 'a' && c <= 'z') || c == '_';
  });
  // At least one character must come before the separator, hence 2.
  if (reason < 2 || rest[reason - 1] != '_') return std::nullopt;
  // 7 is the length of "before_". For "before_reset_17_ab" the run "reset_" is 6 long, so the
  // group is the first 12 characters, "before_reset", and the time is "17".
  const std::string_view group = whole.substr(0, 7 + reason - 1);
  rest.remove_prefix(reason);
  const std::size_t digits = runOf(rest, isKeyDigit);
  if (digits == 0 || digits >= rest.size() || rest[digits] != '_') return std::nullopt;
  const std::string_view time = rest.substr(0, digits);
  rest.remove_prefix(digits + 1);
  if (rest.empty() || runOf(rest, [](char c) { return isKeyHex(c) || c == '-'; }) != rest.size()) return std::nullopt;
  return ArchiveKey{std::string(group), std::string(time)};
}

std::optional<std::string> matchConflictKey(std::string_view rest) {
  if (!takeWord(rest, "conflict_")) return std::nullopt;
  const std::size_t digits = runOf(rest, isKeyDigit);
  if (digits == 0 || digits >= rest.size() || rest[digits] != '-') return std::nullopt;
  const std::string time(rest.substr(0, digits));
  rest.remove_prefix(digits + 1);
  const std::size_t id = runOf(rest, [](char c) { return isKeyHex(c) || c == '-'; });
  if (id == 0) return std::nullopt;
  rest.remove_prefix(id);
  if (!takeWord(rest, "_")) return std::nullopt;
  std::string_view side = rest;
  // The side must be the whole remainder, so "local2" fails.
  if ((takeWord(side, "local") || takeWord(side, "remote")) && side.empty()) return time;
  return std::nullopt;
}

}  // namespace qwib
