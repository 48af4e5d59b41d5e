#pragma once
// The plain save provider over browser storage: the primary save text lives
// unscoped under its key ("qwib_save"), one namespace for every write.
#include <optional>
#include <string>
#include <string_view>

namespace qwib {

class Storage;

inline constexpr std::string_view kSaveStorageKey = "qwib_save";

class SaveProvider {
 public:
  virtual ~SaveProvider() = default;
  // The stored text; nullopt when there is none. Throws SaveError when the read fails.
  virtual std::optional<std::string> read(std::string_view key) = 0;
  // Throws SaveError when the store refuses the text (quota, no storage).
  virtual void write(std::string_view key, std::string_view text) = 0;
};

class LocalStorageSaveProvider final : public SaveProvider {
 public:
  explicit LocalStorageSaveProvider(Storage& storage) : storage_(storage) {}
  // SaveError "save_read_failed" when the storage cannot be read.
  std::optional<std::string> read(std::string_view key) override;
  // SaveError "save_write_failed" when the storage throws.
  void write(std::string_view key, std::string_view text) override;

 private:
  Storage& storage_;
};

}  // namespace qwib
