#pragma once
// A save provider that times every write of the provider it wraps, so the save
// path can report how long the store took (the profiler's save record).
#include <functional>
#include <string_view>

#include "game/persistence/save_provider.h"

namespace qwib {

class TimedSaveProvider final : public SaveProvider {
 public:
  using Clock = std::function<double()>;  // milliseconds

  TimedSaveProvider(SaveProvider& inner, Clock clock) : inner_(inner), clock_(std::move(clock)) {}

  SaveRead read(std::string_view key, const WriteContext* context) override { return inner_.read(key, context); }
  // Timed also when the store refuses the text (the time was spent all the same); a write that answers
  // later counts the time until it was handed over.
  Pending<Done> write(std::string_view key, std::string_view text, const WriteContext* context) override;
  // The rest passes through, so the wrapped provider's contexts and keys still scope every save.
  std::optional<WriteContext> captureWriteContext(std::string_view key) override {
    return inner_.captureWriteContext(key);
  }
  std::string getRecoveryKey(std::string_view baseKey, const WriteContext* context) override {
    return inner_.getRecoveryKey(baseKey, context);
  }
  Pending<Done> flush(std::string_view mode) override { return inner_.flush(mode); }
  void onWriteInvalidated(std::function<void()> listener) override { inner_.onWriteInvalidated(std::move(listener)); }

  // Writes attempted so far, and the duration of the last one.
  int writes() const { return writes_; }
  double lastWriteMs() const { return lastWriteMs_; }

 private:
  SaveProvider& inner_;
  Clock clock_;
  int writes_ = 0;
  double lastWriteMs_ = 0;
};

}  // namespace qwib
