#pragma once
// Operations on translation tables: trees of records whose leaves are texts or
// lists of texts, addressed by dotted keys ("misc.loading").
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/json.h"

namespace qwib {

// (dotted path, value) pairs, applied in order.
using TranslationPairs = std::vector<std::pair<std::string, Json>>;

// The sections whose entries a pack may lack (filled from English when it is
// built) and may add to (kept).
inline constexpr std::array<std::string_view, 5> COMPLETED_SECTIONS{"fish", "baits", "junk", "upgrades",
                                                                    "sunflowerUpgrades"};

// A deep copy of the table with each pair set in order. A missing segment is
// created as a list when the next segment is all digits, else as a record;
// walking through anything else throws std::runtime_error
// "Translation supplement path does not exist: " + path.
Json applyTranslationSupplements(const Json& table, const TranslationPairs& pairs);

// The node at the key, or nullptr when a segment is missing or its parent is not a record.
const Json* findTranslation(const Json& table, std::string_view key);

// A text, or a non-empty list of texts.
bool isTranslationLeaf(const Json& value);

// Lays the overlay over the base: records merge key by key, lists and texts replace.
void overlayTranslations(Json& base, const Json& overlay);

// For each completed section, every entry id of English is present in the pack:
// the pack's entry laid over the English one, or a copy of the English one.
void completeFromEnglish(Json& pack, const Json& english);

// The distinct placeholder names ("amount" for "{amount}") of a text, in order of appearance.
std::vector<std::string> placeholderNames(std::string_view text);

}  // namespace qwib
