// Decimal arithmetic per operation over a fixed spread of magnitudes.
//   decimal_bench [benchmark flags]
//   decimal_bench --write_data=FILE   writes the data set as JSON and exits
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/json.h"

namespace {

constexpr uint64_t kSeed = 0x5157494244454331ULL;
constexpr size_t kCount = 1024;

// splitmix64: tiny, and easy to write again in another language.
uint64_t nextRandom(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Amount texts "d.ddde<exponent>": 1 to 17 random significant digits; one in
// twenty has an exponent from 1000 up to 10^15, the rest from -10 to 300.
std::vector<std::string> decimalBenchTexts(size_t count = kCount, uint64_t seed = kSeed) {
  uint64_t state = seed;
  std::vector<std::string> texts;
  texts.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    int64_t exponent;
    if (nextRandom(state) % 20 == 0) {
      uint64_t digits = 4 + nextRandom(state) % 12;  // 10^3 .. 10^15
      uint64_t top = 1;
      for (uint64_t d = 0; d < digits; ++d) top *= 10;
      exponent = 1000 + static_cast<int64_t>(nextRandom(state) % top);
    } else {
      exponent = -10 + static_cast<int64_t>(nextRandom(state) % 311);
    }
    size_t digits = 1 + nextRandom(state) % 17;
    std::string text(1, static_cast<char>('1' + nextRandom(state) % 9));
    if (digits > 1) {
      text += '.';
      for (size_t d = 1; d < digits; ++d) text += static_cast<char>('0' + nextRandom(state) % 10);
    }
    text += 'e';
    text += std::to_string(exponent);
    texts.push_back(std::move(text));
  }
  return texts;
}

const std::vector<qwib::Decimal>& values() {
  static const std::vector<qwib::Decimal> parsed = [] {
    std::vector<qwib::Decimal> out;
    for (const std::string& text : decimalBenchTexts()) out.emplace_back(text);
    return out;
  }();
  return parsed;
}

void BM_DecimalAdd(benchmark::State& state) {
  const auto& v = values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v[i] + v[(i + 1) % kCount]);
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalAdd);

void BM_DecimalMul(benchmark::State& state) {
  const auto& v = values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v[i] * v[(i + 1) % kCount]);
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalMul);

void BM_DecimalPow(benchmark::State& state) {
  // Powers as upgrade costs use them: small ratios raised to counts, and roots.
  static constexpr double kPowers[] = {0.5, 1.15, 2, 25, 150, 1e4};
  const auto& v = values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v[i].pow(kPowers[i % std::size(kPowers)]));
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalPow);

void BM_DecimalLog10(benchmark::State& state) {
  const auto& v = values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v[i].log10());
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalLog10);

// Every stored amount below 2^53 goes through it.
void BM_DecimalToNumber(benchmark::State& state) {
  const auto& v = values();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v[i].toNumber());
    i = (i + 1) % kCount;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecimalToNumber);

int writeData(const char* path) {
  // The seed as text: JSON readers in JavaScript would round a 64-bit number.
  qwib::Json data = {
      {"generator", "splitmix64"}, {"seed", "0x5157494244454331"}, {"count", kCount}, {"values", decimalBenchTexts()}};
  std::ofstream out(path);
  out << data.dump(1) << '\n';
  if (!out) {
    std::cerr << "could not write " << path << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  constexpr const char* kWriteData = "--write_data=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kWriteData, std::strlen(kWriteData)) == 0) {
      return writeData(argv[i] + std::strlen(kWriteData));
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
