#pragma once
// Writing an exported save into the user's download directory under a name that
// never replaces an existing file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/save_text.h"
#include "src/main/host_result.h"

namespace qwib::host {

namespace export_error {
inline constexpr const char* kNotAllowed = "save_export_not_allowed";
inline constexpr const char* kInvalidName = "invalid_save_export_name";
inline constexpr const char* kInvalid = "invalid_save_export";
inline constexpr const char* kDirectoryUnavailable = "save_export_directory_unavailable";
inline constexpr const char* kWriteFailed = "save_export_write_failed";
inline constexpr const char* kNameUnavailable = "save_export_name_unavailable";
inline constexpr const char* kFailed = "save_export_failed";
}  // namespace export_error

// The save-text limit (game/persistence/save_text.h): a larger payload is no save, and nothing the game
// loads or imports writes one.
inline constexpr std::size_t kSaveExportPayloadLimit = kMaxSaveTextBytes;

// The stem of a valid export name (fileName without ".qwib"), or the error code.
HostResult<std::string> checkSaveExport(std::string_view fileName, std::string_view payload);

// The XDG download directory: XDG_DOWNLOAD_DIR of user-dirs.dirs (in $XDG_CONFIG_HOME,
// else ~/.config), else ~/Downloads. Nullopt when no home directory is known.
std::optional<std::filesystem::path> downloadDirectory();
std::optional<std::filesystem::path> downloadDirectoryFor(const char* home, const char* xdgConfigHome);

// Creates the directory, then the first free name of stem.qwib, stem_1.qwib ..
// stem_99.qwib; writes, flushes and closes it. Answers the path or the error code;
// a partly written file is removed.
HostResult<std::string> write_save_export(const std::filesystem::path& directory, const std::string& stem,
                                          std::string_view payload);

}  // namespace qwib::host
