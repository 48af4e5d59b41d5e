#pragma once
// A parrot record loaded from JSON text and normalised, as a load gives it.
#include <cstdint>
#include <optional>
#include <string>

#include "game/base/random.h"
#include "game/parrot/parrot_state.h"

namespace qwib::parrot_test {

inline constexpr double kNowMs = 1700000000000;

inline ParrotState loadParrot(const std::string& text, uint64_t seed = 7) {
  ParrotState parrot;
  readValue(Json::parse(text), parrot);
  Random random(seed);
  ensureParrotState(parrot, std::nullopt, 0, kNowMs, random);
  return parrot;
}

inline std::string itemJson(const std::string& id, const std::string& name, const std::string& extra = "") {
  return R"({"instanceId": ")" + id + R"(", "name": ")" + name + "\"" + extra + "}";
}

// n records "<prefix>0" .. of one name.
inline std::string itemsJson(const std::string& prefix, const std::string& name, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? "," : "") + itemJson(prefix + std::to_string(i), name);
  return out;
}

inline std::string inventoryJson(const std::string& items, const std::string& extra = "") {
  return R"({"artifactInventory": [)" + items + "]" + extra + "}";
}

}  // namespace qwib::parrot_test
