#pragma once
// The Steam app id: the first "steam_appid.txt" that holds one, else the built-in id.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "src/steam_requests/steam_state.h"

namespace qwib::host {

// Trimmed of Unicode white space: an optional "+" and ASCII digits up to 4294967295.
// Invalid UTF-8 is no number.
std::optional<uint32_t> parseSteamAppId(std::string_view fileText);

// In order: the current directory, its parent, the executable's directory, its
// parent; each joined with "steam_appid.txt". Unknown directories are skipped.
std::vector<std::filesystem::path> steamAppIdCandidates(const std::optional<std::filesystem::path>& currentDir,
                                                        const std::optional<std::filesystem::path>& executable);

struct SteamAppIdChoice {
  uint32_t id = 0;
  std::optional<std::filesystem::path> file;  // absent: the built-in id
};

// An app id file is a few digits; anything larger is not one.
inline constexpr long kSteamAppIdFileLimit = 64 * 1024;

// Each candidate must be a readable regular file within the limit that holds a
// number; anything else (missing, a directory, a FIFO, unreadable) passes the turn on.
SteamAppIdChoice chooseSteamAppId(const std::vector<std::filesystem::path>& candidates, uint32_t builtIn);

// The lookup of this process (its current directory and executable), printing the
// "Using App ID" line when a file wins.
uint32_t resolve_steam_app_id(uint32_t builtIn, const ErrorSink& writeOut);

}  // namespace qwib::host
