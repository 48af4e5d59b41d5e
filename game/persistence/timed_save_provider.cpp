/*
 * Reads the clock before and after the wrapped write; the attempt is counted first, and a throw is
 * timed before it goes on.
 */
#include "game/persistence/timed_save_provider.h"

namespace qwib {

Pending<Done> TimedSaveProvider::write(std::string_view key, std::string_view text, const WriteContext* context) {
  const double started = clock_();
  ++writes_;
  try {
    Pending<Done> result = inner_.write(key, text, context);
    lastWriteMs_ = clock_() - started;
    return result;
  } catch (...) {
    lastWriteMs_ = clock_() - started;
    throw;
  }
}

}  // namespace qwib
