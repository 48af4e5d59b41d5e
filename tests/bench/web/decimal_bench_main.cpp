// The WebAssembly half of the page benchmark: Decimal operations and number text over a
// data set handed in from JavaScript, timed inside the module (ns per operation). The
// page calls each timing many times, so V8 has optimised the loops before the rounds
// that count; each call accumulates into a local and stores it once, as the peer's does.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/js_text.h"

namespace {

volatile double g_sink = 0;
std::vector<qwib::Decimal> g_values;
std::vector<double> g_doubles;

void setData(emscripten::val mantissas, emscripten::val exponents) {
  std::vector<double> m = emscripten::vecFromJSArray<double>(mantissas);
  std::vector<double> e = emscripten::vecFromJSArray<double>(exponents);
  g_values.clear();
  for (size_t i = 0; i < m.size(); ++i) g_values.push_back(qwib::Decimal::fromMantissaExponent(m[i], e[i]));
}

void setDoubles(emscripten::val doubles) { g_doubles = emscripten::vecFromJSArray<double>(doubles); }

// Each loop walks two cursors that wrap (value i and value i + 7), as the page's loops do:
// a remainder per step would be a real division here but a mask in V8.
template <class Body>
double timed(int iterations, int n, Body body) {
  const double t0 = emscripten_get_now();
  double sink = 0;
  int a = 0, b = 7 % n;
  for (int i = 0; i < iterations; ++i) {
    sink += body(a, b, i);
    if (++a == n) a = 0;
    if (++b == n) b = 0;
  }
  const double elapsed = emscripten_get_now() - t0;
  g_sink = sink;
  return elapsed * 1e6 / iterations;
}

double benchDecimal(const std::string& op, int iterations) {
  const std::vector<qwib::Decimal>& v = g_values;
  const int n = static_cast<int>(v.size());
  if (op == "add") return timed(iterations, n, [&](int a, int b, int) { return v[a].add(v[b]).mantissa(); });
  if (op == "mul") return timed(iterations, n, [&](int a, int b, int) { return v[a].mul(v[b]).mantissa(); });
  if (op == "pow") return timed(iterations, n, [&](int a, int, int i) { return v[a].pow(1.5 + (i & 7)).mantissa(); });
  // The floors of pow and log10: the C library's function of the mantissa alone, which
  // each needs and keeps to for its last bit.
  if (op == "mantissaPow") {
    return timed(iterations, n, [&](int a, int, int i) { return std::pow(std::fabs(v[a].mantissa()), 1.5 + (i & 7)); });
  }
  if (op == "mantissaLog10") {
    return timed(iterations, n, [&](int a, int, int) { return std::log10(std::fabs(v[a].mantissa())); });
  }
  // The loop's own floor: one double add on the same Decimals' mantissas.
  if (op == "mantissaAdd") {
    return timed(iterations, n, [&](int a, int b, int) { return v[a].mantissa() + v[b].mantissa(); });
  }
  if (op == "log10") return timed(iterations, n, [&](int a, int, int) { return v[a].log10(); });
  if (op == "cmp") return timed(iterations, n, [&](int a, int b, int) { return static_cast<double>(v[a].cmp(v[b])); });
  if (op == "toString") {
    return timed(iterations, n, [&](int a, int, int) { return static_cast<double>(v[a].toString().size()); });
  }
  if (op == "toFixed") {
    return timed(iterations, n, [&](int a, int, int) { return static_cast<double>(v[a].toFixed(2).size()); });
  }
  if (op == "toExponential") {
    return timed(iterations, n, [&](int a, int, int) { return static_cast<double>(v[a].toExponential(3).size()); });
  }
  if (op == "numberToString") {
    return timed(iterations, static_cast<int>(g_doubles.size()), [&](int a, int, int) {
      return static_cast<double>(qwib::js::numberToString(g_doubles[static_cast<size_t>(a)]).size());
    });
  }
  return -1;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_decimal_bench) {
  emscripten::function("setData", &setData);
  emscripten::function("setDoubles", &setDoubles);
  emscripten::function("benchDecimal", &benchDecimal);
}

int main() { return 0; }
