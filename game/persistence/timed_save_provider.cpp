#include "game/persistence/timed_save_provider.h"

namespace qwib {

void TimedSaveProvider::write(std::string_view key, std::string_view text) {
  const double started = clock_();
  ++writes_;
  try {
    inner_.write(key, text);
  } catch (...) {
    lastWriteMs_ = clock_() - started;
    throw;
  }
  lastWriteMs_ = clock_() - started;
}

}  // namespace qwib
