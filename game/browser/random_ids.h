#pragma once
// crypto.randomUUID.
#include <optional>
#include <string>

namespace qwib {

class RandomIds {
 public:
  virtual ~RandomIds() = default;
  // A random version-4 UUID; none when the platform has no crypto.randomUUID.
  virtual std::optional<std::string> randomUuid() = 0;
};

}  // namespace qwib
