#pragma once
// The shapes of the keys the save records live under, matched by hand: a handful of fixed
// patterns, ASCII letters compared without case. (A regular expression engine brought its
// own engine and the whole locale machinery into the page's module for these few.)
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

// A player id: 8-4-4-4-12 hexadecimal digits, version 1 to 8, variant 8, 9, a or b.
bool isSaveKeyUuid(std::string_view text);

// `key` is `prefix`, a player id, "_slot_" and 1, 2 or 3.
struct UuidSlotKey {
  std::string uuid;
  int slot = 0;
};
std::optional<UuidSlotKey> matchUuidSlotKey(std::string_view key, std::string_view prefix);

// An archive's key after its slot key and "_": "before_<reason>_<time>_<id>", the reason of
// letters and "_", the time of digits, the id of hexadecimal digits and "-".
struct ArchiveKey {
  std::string group;  // "before_<reason>"
  std::string time;
};
std::optional<ArchiveKey> matchArchiveKey(std::string_view rest);

// A conflict copy's key after its slot key and "_": "conflict_<time>-<id>_local" or "_remote";
// answers the time's digits.
std::optional<std::string> matchConflictKey(std::string_view rest);

}  // namespace qwib
