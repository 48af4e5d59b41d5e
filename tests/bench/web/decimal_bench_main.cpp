// The WebAssembly half of the page benchmark: Decimal operations over a data set
// handed in from JavaScript, timed inside the module (ns per operation).
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "game/base/decimal.h"

namespace {

volatile double g_sink = 0;

double benchDecimal(const std::string& op, emscripten::val mantissas, emscripten::val exponents, int iterations) {
  std::vector<double> m = emscripten::vecFromJSArray<double>(mantissas);
  std::vector<double> e = emscripten::vecFromJSArray<double>(exponents);
  std::vector<qwib::Decimal> values;
  for (size_t i = 0; i < m.size(); ++i) values.push_back(qwib::Decimal::fromMantissaExponent(m[i], e[i]));
  const size_t n = values.size();
  double sink = 0;
  double t0 = emscripten_get_now();
  if (op == "add") {
    for (int i = 0; i < iterations; ++i) sink += values[i % n].add(values[(i + 7) % n]).mantissa();
  } else if (op == "mul") {
    for (int i = 0; i < iterations; ++i) sink += values[i % n].mul(values[(i + 7) % n]).mantissa();
  } else if (op == "pow") {
    for (int i = 0; i < iterations; ++i) sink += values[i % n].pow(1.5 + (i & 7)).mantissa();
  } else if (op == "log10") {
    for (int i = 0; i < iterations; ++i) sink += values[i % n].log10();
  }
  double elapsed = emscripten_get_now() - t0;
  g_sink = sink;
  return elapsed * 1e6 / iterations;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_decimal_bench) { emscripten::function("benchDecimal", &benchDecimal); }

int main() { return 0; }
