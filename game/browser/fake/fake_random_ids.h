#pragma once
// Predictable UUIDs (a counter in the last group), or none as in a browser without crypto.randomUUID.
#include <cstdio>

#include "game/browser/random_ids.h"

namespace qwib {

class FakeRandomIds final : public RandomIds {
 public:
  explicit FakeRandomIds(int first = 1) : next_(first) {}
  std::optional<std::string> randomUuid() override {
    if (absent_) return std::nullopt;
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", next_++);
    return std::string(text);
  }
  void setAbsent(bool on) { absent_ = on; }

 private:
  int next_;
  bool absent_ = false;
};

}  // namespace qwib
