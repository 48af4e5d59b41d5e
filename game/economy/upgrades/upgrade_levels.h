#pragma once
// Stored levels as a loaded save may hold them (NaN, negative, fractional, huge,
// above the maximum), brought into the range the catalogue allows. Ids outside the
// catalogue are not ours to judge: they are kept as they are and never bought.
#include <optional>
#include <string_view>

namespace qwib {

// nullopt: an id outside the catalogue. Before the echo rows' one-time migration
// their stored levels count from 0.
std::optional<double> normalizeShopLevel(std::string_view id, double stored, bool echoMigrated);
std::optional<double> normalizeSunflowerLevel(std::string_view id, double stored);

}  // namespace qwib
