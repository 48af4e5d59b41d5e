#pragma once
// Where the save manager's primary save text goes. The plain provider answers at once; the persistence
// controller answers later (IndexedDB, the writer lock), so reads and writes may be pending.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/pending.h"

namespace qwib {

inline constexpr std::string_view kSaveStorageKey = "qwib_save";

// Scopes a save by identity and character slot. The save manager reads only `namespaceKey`.
struct WriteContext {
  std::optional<std::string> accountType;  // "guest", "registered", or none
  std::string namespaceKey;                // e.g. "local:slot:1"
  bool remoteEligible = false;
  int slot = 1;
  std::string storageKey;
  std::optional<std::string> userId;
};

// A read answers a text, nothing stored, or a result that comes later.
struct SaveRead {
  std::optional<std::string> text;
  std::optional<Pending<std::optional<std::string>>> pending;

  static SaveRead stored(std::optional<std::string> text) { return {std::move(text), std::nullopt}; }
  static SaveRead later(Pending<std::optional<std::string>> pending) { return {std::nullopt, std::move(pending)}; }
  bool isPending() const { return pending.has_value(); }
};

class SaveProvider {
 public:
  virtual ~SaveProvider() = default;
  // Throws SaveError when the store cannot be read at all.
  virtual SaveRead read(std::string_view key, const WriteContext* context) = 0;
  // Throws, or rejects the result, when the store refuses the text.
  virtual Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) = 0;

  // The context of a key; none means the namespace "qwib_save".
  virtual std::optional<WriteContext> captureWriteContext(std::string_view /*key*/) { return std::nullopt; }
  // The identity- and slot-scoped variant of a backup key.
  virtual std::string getRecoveryKey(std::string_view baseKey, const WriteContext* /*context*/) {
    return std::string(baseKey);
  }
  // Pushes the provider's own queues.
  virtual Pending<Done> flush(std::string_view /*mode*/) { return Pending<Done>::resolved({}); }
  // Called when this page may no longer write.
  virtual void onWriteInvalidated(std::function<void()> /*listener*/) {}
};

}  // namespace qwib
