#pragma once
// A save provider that times every write of the provider it wraps, so the save
// path can report how long the store took (the profiler's save record).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/persistence/local_storage_save_provider.h"

namespace qwib {

class TimedSaveProvider final : public SaveProvider {
 public:
  using Clock = std::function<double()>;  // milliseconds

  TimedSaveProvider(SaveProvider& inner, Clock clock) : inner_(inner), clock_(std::move(clock)) {}

  std::optional<std::string> read(std::string_view key) override { return inner_.read(key); }
  // Timed also when the store refuses the text (the time was spent all the same).
  void write(std::string_view key, std::string_view text) override;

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
