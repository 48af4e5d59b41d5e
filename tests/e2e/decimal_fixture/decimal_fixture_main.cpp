// The Decimal fixture of the browser tests: runs one Decimal operation over arrays of
// operands handed in from the page, so the page can set the results beside the peer
// library's. Never shipped.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <vector>

#include "game/base/decimal.h"
#include "game/base/js_text.h"
#include "tests/base/decimal_plain_text_check.h"

namespace {

using emscripten::val;
using qwib::Decimal;

std::vector<Decimal> decimals(const val& mantissas, const val& exponents) {
  const std::vector<double> m = emscripten::vecFromJSArray<double>(mantissas);
  const std::vector<double> e = emscripten::vecFromJSArray<double>(exponents);
  std::vector<Decimal> out;
  out.reserve(m.size());
  for (size_t i = 0; i < m.size(); ++i) out.push_back(Decimal::fromMantissaExponent(m[i], e[i]));
  return out;
}

// op(a[i], b[i]) for add, mul, cmp; a[i].pow(b[i]'s mantissa) for pow; a[i].log10();
// a[i].toString(). Numbers come back as a flat array of mantissa, exponent pairs (log10
// and cmp: the value twice), texts as an array of strings.
val compute(const std::string& op, val aMantissas, val aExponents, val bMantissas, val bExponents) {
  const std::vector<Decimal> a = decimals(aMantissas, aExponents);
  const std::vector<double> bm = emscripten::vecFromJSArray<double>(bMantissas);
  const std::vector<Decimal> b = decimals(bMantissas, bExponents);
  if (op == "toString") {
    val out = val::array();
    for (size_t i = 0; i < a.size(); ++i) out.set(i, a[i].toString());
    return out;
  }
  std::vector<double> flat;
  flat.reserve(a.size() * 2);
  auto put = [&](const Decimal& d) {
    flat.push_back(d.mantissa());
    flat.push_back(static_cast<double>(d.exponent()));
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (op == "add") put(a[i].add(b[i]));
    if (op == "sub") put(a[i].sub(b[i]));
    if (op == "mul") put(a[i].mul(b[i]));
    if (op == "div") put(a[i].div(b[i]));
    if (op == "pow") put(a[i].pow(bm[i]));
    if (op == "log10" || op == "cmp") {
      const double v = op == "log10" ? a[i].log10() : a[i].cmp(b[i]);
      flat.push_back(v);
      flat.push_back(v);
    }
  }
  return val(emscripten::typed_memory_view(flat.size(), flat.data())).call<val>("slice");
}

// `count` random values in the plain range (the native test's generator) as
// {texts: their toString(), numbers: their toNumber()}, for the page to set beside
// the engine's own String().
val plainTexts(double seed, int count) {
  std::mt19937_64 rng(static_cast<uint64_t>(seed));
  val texts = val::array();
  std::vector<double> numbers;
  for (int i = 0; i < count; ++i) {
    const Decimal value = qwib::decimal_check::randomPlainRangeDecimal(rng);
    if (value.exponent() < -6 || value.exponent() > 15 || value.sign() == 0) continue;
    texts.set(numbers.size(), value.toString());
    numbers.push_back(value.toNumber());
  }
  val out = val::object();
  out.set("texts", texts);
  out.set("numbers", val(emscripten::typed_memory_view(numbers.size(), numbers.data())).call<val>("slice"));
  return out;
}

// String(x) by js_text for each double, as the WebAssembly build writes it.
val numberTexts(val doubles) {
  const std::vector<double> x = emscripten::vecFromJSArray<double>(doubles);
  val out = val::array();
  for (size_t i = 0; i < x.size(); ++i) out.set(i, qwib::js::numberToString(x[i]));
  return out;
}

}  // namespace

EMSCRIPTEN_BINDINGS(qwib_decimal_fixture) {
  emscripten::function("compute", &compute);
  emscripten::function("plainTexts", &plainTexts);
  emscripten::function("numberTexts", &numberTexts);
}

int main() { return 0; }
