#pragma once
// What a stored save text says of its progress, for choosing between two copies of one save.
#include <optional>
#include <string_view>

namespace qwib {

struct SaveSummary {
  double evolutionCount = 0;  // rounded down
  double lastActiveAt = 0;
  double playTime = 0;
};

// None for an empty text or one that does not parse as a save record.
std::optional<SaveSummary> readSaveSummary(std::string_view storedText);
// lastActiveAt when it is a finite number, else 0.
double readSaveLastActiveAt(std::string_view storedText);
// Positive when a is further on: playTime, then evolutionCount, then lastActiveAt.
double compareSaveCandidates(std::string_view a, std::string_view b);

}  // namespace qwib
