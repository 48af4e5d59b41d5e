// libFuzzer target: any stored text through the save store's load, the whole load
// sequence, the write and the read back (the checks: load_checks.h).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/load_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto fault = qwib::fuzz::checkStoredInput(input)) {
    std::fprintf(stderr, "load fuzzer: %s\n%s\n", fault->what.c_str(), fault->detail.substr(0, 4000).c_str());
    std::abort();
  }
  return 0;
}
