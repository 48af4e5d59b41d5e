/*
 * Converts amounts between doubles, Decimals and texts, calculates with them, keeps them in
 * resource records and formats them for display. Arguments of the arithmetic become Operands: when
 * these are plain the work is done on doubles, otherwise on Decimals, and storedFromNumber or
 * storedFromDecimal gives the result its saved form. The resource functions read through
 * readResource and write through writeResource, so values are normalized at both ends. The
 * notation flag and the locale formatter persist between calls and steer formatNumber. A text that
 * cannot be parsed throws DecimalParseError, except from readAmount and isReadableAmount.
 */
#include "game/base/amounts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>

#include "game/base/ascii.h"
#include "game/base/js_text.h"
#include "game/base/json.h"

namespace qwib {
namespace {

// Keys listed here may grow past 2^53 - 1 and then turn into texts; a key left out is capped there
// and stays a number.
constexpr std::string_view kBigResourceKeys[] = {
    "popcorn",        "goldenPopcorn",   "echoPopcorn", "goldenFeathers",
    "sunflowerSeeds", "monetariaMoneta", "twigs",       "bruteOre",
};
// Wood is big only in the nest's record; under state.resources the same key is capped.
constexpr std::string_view kBigNestResourceKeys[] = {"twigs", "wood"};

// Where the saved state ends: far enough to read back as a huge number, short to write.
constexpr const char* kInfiniteAmountText = "1e1000";

// The index k stands for 10^(3k): "M" at 2 is 10^6 and "DTg" at 33 is 10^99. The first two entries
// hold their places so that this stays true.
constexpr const char* kSuffixes[] = {
    "",    "K",    "M",    "B",    "T",    "Qa",   "Qi",   "Sx",   "Sp",   "Oc",  "No",  "Dc",
    "UDc", "DDc",  "TDc",  "QaDc", "QiDc", "SxDc", "SpDc", "OcDc", "NoDc", "Vg",  "UVg", "DVg",
    "TVg", "QaVg", "QiVg", "SxVg", "SpVg", "OcVg", "NoVg", "Tg",   "UTg",  "DTg",
};
constexpr int64_t kSuffixCount = static_cast<int64_t>(std::size(kSuffixes));

// The smallest number whose locale text (at most three fraction digits) reads as a million.
constexpr double kLocaleMillion = 999999.9995;

bool scientificNotation = false;

// Like toDecimal, but keeps numeric infinities and NaN, which the storage and
// clamping rules classify rather than zero.
Decimal classifiedDecimal(const AmountArg& value) {
  if (value.kind() == AmountArg::Kind::Number) return Decimal(value.number());
  return toDecimal(value);
}

// An operand of the arithmetic: its decimal, and its double when that holds it
// exactly enough (below 2^53), so that such amounts add and subtract without
// the mantissa's rounding (1000000000000005 - 1e15 is 5).
struct Operand {
  Decimal decimal;  // unset for a number argument until decimalOf asks
  double number = 0;
  bool plain = false;
  bool fromNumber = false;
};

// A number argument is plain at any size, with NaN and the infinities counted as 0; a Decimal or
// text is plain only up to MAX_SAFE_AMOUNT in magnitude.
Operand operand(const AmountArg& value) {
  Operand o;
  if (value.kind() == AmountArg::Kind::Number) {
    o.number = std::isfinite(value.number()) ? value.number() : 0;
    o.plain = true;
    o.fromNumber = true;
    return o;
  }
  o.decimal = toDecimal(value);
  // The cap, about 9.007e15, has exponent 15, so anything with a larger exponent is ruled out
  // before the conversion; 9.5e15 passes here and fails the magnitude test.
  if (o.decimal.isFinite() && o.decimal.exponent() <= 15) {
    o.number = o.decimal.toNumber();
    o.plain = std::fabs(o.number) <= MAX_SAFE_AMOUNT;
  }
  return o;
}

// Builds a number's Decimal on first use and clears the flag so that later calls reuse it; plain
// arithmetic thus never pays for one. The reference points into `o`.
const Decimal& decimalOf(Operand& o) {
  if (o.fromNumber) {
    o.decimal = Decimal(o.number);
    o.fromNumber = false;
  }
  return o.decimal;
}

// Stored amounts are never negative: NaN, zero, negatives and negative infinity end as 0 here,
// which leaves only positive values for the infinity text below.
Json storedFromDecimal(const Decimal& d) {
  if (d.isNaN() || d.sign() <= 0) return 0.0;
  if (!d.isFinite() || static_cast<double>(d.exponent()) >= Decimal::EXP_LIMIT) {
    return kInfiniteAmountText;
  }
  if (d.exponent() <= 15) {
    double n = d.toNumber();
    // The comparison is strict, so the cap itself is already written as text. Numbers below it
    // keep their fraction, while the text form is floored.
    if (n < MAX_SAFE_AMOUNT) return n;
  }
  return d.floor().toString();
}

Json storedFromNumber(double x) {
  // Written as a negation so that NaN, which fails every comparison, also becomes 0.
  if (!(x > 0)) return 0.0;
  if (x < MAX_SAFE_AMOUNT) return x;
  return storedFromDecimal(Decimal(x));
}

// 1e20 becomes a text under a big key and 9007199254740991 under any other.
Json normalizeResource(bool big, const AmountArg& value) {
  if (big) return toStoredAmount(value);
  return toClampedNumber(value, MAX_SAFE_AMOUNT);
}

// Normalizes on reading too, so a negative or null entry comes out as 0, as does a missing key or
// a record that is not an object.
template <class IsBig>
Json readResource(const Json& resources, std::string_view key, IsBig isBig) {
  if (resources.is_object()) {
    auto it = resources.find(key);
    if (it != resources.end()) return normalizeResource(isBig(key), *it);
  }
  return normalizeResource(isBig(key), 0.0);
}

// Normalizes before touching the record, because `value` may view a text held inside it. Returns
// what was stored, which can be less than what was passed.
template <class IsBig>
Json writeResource(Json& resources, std::string_view key, const AmountArg& value, IsBig isBig) {
  Json normalized = normalizeResource(isBig(key), value);
  resources[std::string(key)] = normalized;
  return normalized;
}

bool isBigNestResource(std::string_view key) {
  return std::find(std::begin(kBigNestResourceKeys), std::end(kBigNestResourceKeys), key) !=
         std::end(kBigNestResourceKeys);
}

// en-US Number.prototype.toLocaleString(): the shortest digits of the number,
// rounded half away from zero to three fraction digits, grouped by thousands.
std::string formatEnUs(double x) {
  if (std::isnan(x)) return "NaN";
  bool negative = std::signbit(x);
  if (std::isinf(x)) return negative ? "-\u221e" : "\u221e";

  // The text may be in exponent form, such as "1.5e-7"; its digits are then "15" and the decimal
  // point moves from 1 to -6.
  std::string text = js::numberToString(std::fabs(x));
  size_t at = text.find('e');
  int64_t exponent = at == std::string::npos ? 0 : std::stoll(text.substr(at + 1));
  std::string mantissa = text.substr(0, at);
  std::string digits;
  int64_t point = -1;  // integer digits of the mantissa
  for (char c : mantissa) {
    if (c == '.') {
      point = static_cast<int64_t>(digits.size());
    } else {
      digits += c;
    }
  }
  if (point < 0) point = static_cast<int64_t>(digits.size());
  point += exponent;
  // The value is 0.digits * 10^point.
  size_t lead = digits.find_first_not_of('0');
  // Zero is left without digits and gets its "0" from the padding of the whole part. For 0.05 two
  // leading zeros go, leaving "5" with point -1.
  if (lead == std::string::npos) {
    digits.clear();
  } else {
    digits.erase(0, lead);
    point -= static_cast<int64_t>(lead);
  }

  constexpr int64_t kFractionDigits = 3;
  // For 1234.5678 the point is 4 and `keep` 7: the digit 8 rounds "1234567" up to "1234568", shown
  // as 1,234.568. A negative `keep` means a value below 0.0001, too small to round up.
  int64_t keep = point + kFractionDigits;  // digits left of the rounding place
  if (keep < static_cast<int64_t>(digits.size())) {
    bool up = keep >= 0 && digits[static_cast<size_t>(keep)] >= '5';
    digits.resize(static_cast<size_t>(std::max<int64_t>(keep, 0)));
    if (up) {
      // Nines turn to zeros until a digit can take the carry. If none can, a new leading 1 moves
      // the point: 999.9996 becomes 1,000, and 0.0005, with no digits kept, becomes 0.001.
      size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i > 0) {
        ++digits[i - 1];
      } else {
        digits.insert(digits.begin(), '1');
        ++point;
      }
    }
  }

  std::string whole;
  std::string fraction;
  for (int64_t i = 0; i < point; ++i) {
    whole += i < static_cast<int64_t>(digits.size()) ? digits[static_cast<size_t>(i)] : '0';
  }
  // A negative point yields the zeros that follow the decimal point, so "1" with point -2 gives
  // "001".
  for (int64_t i = point; i < static_cast<int64_t>(digits.size()); ++i) {
    fraction += i < 0 ? '0' : digits[static_cast<size_t>(i)];
  }
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (whole.empty()) whole = "0";

  std::string out = negative ? "-" : "";
  for (size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when a multiple of three digits remains, itself included: in
    // 1234567 before the 2 and the 5.
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

// The static inside the function is built on first use, so the formatter is ready whichever caller
// comes first. The reference lets the setter replace it.
LocaleNumberFormatter& localeFormatter() {
  static LocaleNumberFormatter formatter = formatEnUs;
  return formatter;
}

// The suffix index is a third of the decimal logarithm, rounded down: 2.5e7 gives 7.4 / 3, so 2,
// and with three digits "25.000M". Past the last suffix the exponent form takes over.
std::string suffixForm(const Decimal& value, int digits) {
  auto scaled = [&](int64_t k) { return (value / Decimal::pow10(static_cast<double>(3 * k))).toFixed(digits); };
  // From M up: what comes here below a million rounds up to one.
  int64_t k = std::max<int64_t>(2, static_cast<int64_t>(std::floor(value.abs().log10() / 3)));
  if (k < kSuffixCount) {
    std::string text = scaled(k);
    // Rounding can carry the scaled value up to 1000: that is one more suffix.
    if (std::fabs(js::stringToNumber(text)) >= 1000) {
      // 999999999.9 scaled to M reads "1000.000" and becomes "1.000B". This also corrects a
      // logarithm that lands just under a whole suffix; after the last suffix it leads to the
      // exponent form.
      ++k;
      if (k < kSuffixCount) text = scaled(k);
    }
    if (k < kSuffixCount) return text + kSuffixes[k];
  }
  return value.toExponential(digits);
}

}  // namespace

// Booleans, null, arrays and objects stay Kind::Other and count as 0. A text is only viewed, so
// the JSON value must stay alive and unchanged meanwhile.
AmountArg::AmountArg(const Json& value) : kind_(Kind::Other) {
  if (value.is_number()) {
    kind_ = Kind::Number;
    number_ = value.get<double>();
  } else if (value.is_string()) {
    kind_ = Kind::Text;
    text_ = value.get_ref<const std::string&>();
  }
}

// A non-finite number counts as 0, but a Decimal passes through as it is, even when infinite. A
// blank text is 0 rather than a parse error.
Decimal toDecimal(const AmountArg& value) {
  switch (value.kind()) {
    case AmountArg::Kind::Decimal:
      return value.decimal();
    case AmountArg::Kind::Number:
      return std::isfinite(value.number()) ? Decimal(value.number()) : Decimal();
    case AmountArg::Kind::Text: {
      std::string_view text = trimAsciiSpace(value.text());
      return text.empty() ? Decimal() : Decimal::parse(text);
    }
    case AmountArg::Kind::Other:
      break;
  }
  return Decimal();
}

Decimal readAmount(const AmountArg& value) {
  try {
    return toDecimal(value);
  } catch (const DecimalParseError&) {
    return Decimal();
  }
}

bool isReadableAmount(const AmountArg& value) {
  if (value.kind() != AmountArg::Kind::Text) return true;
  try {
    toDecimal(value);
    return true;
  } catch (const DecimalParseError&) {
    return false;
  }
}

// Numbers are handled apart because toDecimal would turn a numeric infinity into 0, while here a
// positive one is stored as the infinity text.
Json toStoredAmount(const AmountArg& value) {
  if (value.kind() == AmountArg::Kind::Number) {
    double x = value.number();
    if (std::isinf(x)) return x > 0 ? Json(kInfiniteAmountText) : Json(0.0);
    return storedFromNumber(x);
  }
  return storedFromDecimal(toDecimal(value));
}

double toClampedNumber(const AmountArg& value, double cap) {
  // A cap that is NaN, infinite, zero or negative is replaced by the default one.
  if (!(std::isfinite(cap) && cap > 0)) cap = MAX_SAFE_AMOUNT;
  if (value.kind() == AmountArg::Kind::Number) {
    double x = value.number();
    if (!(x > 0)) return 0;
    return x >= cap ? cap : x;
  }
  Decimal d = toDecimal(value);
  if (d.isNaN() || d.sign() <= 0) return 0;
  // Comparing as Decimals first means a huge amount is never converted to a double; the min below
  // then holds the cap even if the conversion rounds up.
  if (d >= Decimal(cap)) return cap;
  return std::min(d.toNumber(), cap);
}

double toSafeNumber(const AmountArg& value) { return toClampedNumber(value); }

// The added 1 makes an amount of 0, or a negative one, give exactly `base`. With amount 990,
// divisor 10, multiplier 2 and base 1 the result is 1 + 2 * log10(100) = 5.
double logScale(const AmountArg& value, double divisor, double multiplier, double base) {
  if (!(std::isfinite(divisor) && divisor > 0)) divisor = 1;
  Decimal v = Decimal::max(toDecimal(value), Decimal());
  return base + multiplier * (v / divisor + 1).log10();
}

int compareAmounts(const AmountArg& a, const AmountArg& b) {
  Operand x = operand(a);
  Operand y = operand(b);
  if (x.plain && y.plain) return x.number < y.number ? -1 : (x.number > y.number ? 1 : 0);
  return decimalOf(x).cmp(decimalOf(y));
}

Json addAmounts(const AmountArg& a, const AmountArg& b) {
  Operand x = operand(a);
  Operand y = operand(b);
  // Two finite numbers can still overflow a double, as 1e308 + 1e308 does; the sum is then made
  // with Decimals. A negative sum is stored as 0.
  if (x.plain && y.plain && std::isfinite(x.number + y.number)) {
    return storedFromNumber(x.number + y.number);
  }
  return storedFromDecimal(decimalOf(x) + decimalOf(y));
}

Json multiplyAmounts(const AmountArg& a, const AmountArg& b) {
  Operand x = operand(a);
  Operand y = operand(b);
  // Overflow comes sooner here: 1e200 * 1e200 already needs the Decimals.
  if (x.plain && y.plain && std::isfinite(x.number * y.number)) {
    return storedFromNumber(x.number * y.number);
  }
  return storedFromDecimal(decimalOf(x) * decimalOf(y));
}

Json floorAmount(const AmountArg& a) {
  Operand x = operand(a);
  if (x.plain) return storedFromNumber(std::floor(x.number));
  // The decimal can be read directly: only number arguments leave it unset, and those are always
  // plain.
  return storedFromDecimal(x.decimal.floor());
}

// A numeric infinity enters as 0, so the smaller of it and 5 is 0.
Json minAmount(const AmountArg& a, const AmountArg& b) {
  Operand x = operand(a);
  Operand y = operand(b);
  if (x.plain && y.plain) return storedFromNumber(std::min(x.number, y.number));
  return storedFromDecimal(Decimal::min(decimalOf(x), decimalOf(y)));
}

Json maxAmount(const AmountArg& a, const AmountArg& b) {
  Operand x = operand(a);
  Operand y = operand(b);
  if (x.plain && y.plain) return storedFromNumber(std::max(x.number, y.number));
  return storedFromDecimal(Decimal::max(decimalOf(x), decimalOf(y)));
}

Json subtractAmounts(const AmountArg& a, const AmountArg& b, bool floorAtZero) {
  Operand x = operand(a);
  Operand y = operand(b);
  if (x.plain && y.plain && std::isfinite(x.number - y.number)) {
    double difference = x.number - y.number;
    if (floorAtZero && difference <= 0) return 0.0;
    return storedFromNumber(difference);
  }
  // Reached when an operand is not plain or the double difference overflows.
  Decimal difference = decimalOf(x) - decimalOf(y);
  if (floorAtZero && difference.sign() <= 0) return 0.0;
  return storedFromDecimal(difference);
}

bool isBigResource(std::string_view key) {
  return std::find(std::begin(kBigResourceKeys), std::end(kBigResourceKeys), key) != std::end(kBigResourceKeys);
}

Json getResource(const Json& resources, std::string_view key) { return readResource(resources, key, isBigResource); }

Json setResource(Json& resources, std::string_view key, const AmountArg& value) {
  return writeResource(resources, key, value, isBigResource);
}

// The sum may come back as a text; writing turns it into the capped number for a key that is not
// big, so 9007199254740990 plus 5 is kept as 9007199254740991.
Json addResource(Json& resources, std::string_view key, const AmountArg& amount) {
  Json sum = addAmounts(getResource(resources, key), amount);
  return writeResource(resources, key, sum, isBigResource);
}

// Returns what is left, not what was spent: taking 10 from 7 stores and returns 0.
Json spendResource(Json& resources, std::string_view key, const AmountArg& amount) {
  Json rest = subtractAmounts(getResource(resources, key), amount, true);
  return writeResource(resources, key, rest, isBigResource);
}

// An exact match is enough, and a missing key covers a cost of 0.
bool hasResource(const Json& resources, std::string_view key, const AmountArg& amount) {
  return compareAmounts(getResource(resources, key), amount) >= 0;
}

Json setNestResource(Json& resources, std::string_view key, const AmountArg& value) {
  return writeResource(resources, key, value, isBigNestResource);
}

// Reads with the nest's own key table; getResource would cap a large amount of wood before the
// addition.
Json addNestResource(Json& resources, std::string_view key, const AmountArg& amount) {
  Json sum = addAmounts(readResource(resources, key, isBigNestResource), amount);
  return writeResource(resources, key, sum, isBigNestResource);
}

Json spendNestResource(Json& resources, std::string_view key, const AmountArg& amount) {
  Json rest = subtractAmounts(readResource(resources, key, isBigNestResource), amount, true);
  return writeResource(resources, key, rest, isBigNestResource);
}

// Must use the same key table as spendNestResource, so that the test and the spending see the same
// amount.
bool hasNestResource(const Json& resources, std::string_view key, const AmountArg& amount) {
  return compareAmounts(readResource(resources, key, isBigNestResource), amount) >= 0;
}

std::string formatNumber(const AmountArg& value, int digits) {
  // A numeric infinity shows like the stored "1e1000", as a decimal one does.
  Decimal d = classifiedDecimal(value);
  if (d.isNaN() || (!d.isFinite() && d.sign() < 0)) return "0";
  if (!d.isFinite()) return formatNumber(kInfiniteAmountText, digits);

  if (d.abs() < Decimal(1e6)) {
    // Rounding to `digits` comes before the locale text: 1234.5678 with one digit gives "1,234.6".
    // At three digits 999999.9996 becomes a million and falls through to "1.000M"; with five,
    // 999999.99996 does so through the limit below.
    double rounded = js::stringToNumber(d.toFixed(digits));
    // What rounds up to a million is shown as a million is, below.
    if (std::fabs(rounded) < kLocaleMillion) return localeFormatter()(rounded);
  }
  // The flag is asked only here, so amounts shown below a million keep their locale digits in
  // either notation.
  if (scientificNotation) return d.toExponential(digits);
  return suffixForm(d, digits);
}

void setScientificNotation(bool enabled) { scientificNotation = enabled; }

// Leftover seconds are dropped and hours are not split into days: 7325 gives "2h2m", 59 gives "0m"
// and 90000 gives "25h0m".
std::string formatHoursMinutes(double seconds) {
  double hours = std::floor(seconds / 3600);
  double minutes = std::floor(std::fmod(seconds, 3600) / 60);
  std::string text;
  if (hours > 0) text = js::numberToString(hours) + "h";
  return text + js::numberToString(minutes) + "m";
}

void setLocaleNumberFormatter(LocaleNumberFormatter formatter) {
  // formatNumber calls the formatter without a test, and calling an empty std::function throws, so
  // an empty one is never stored.
  localeFormatter() = formatter ? std::move(formatter) : LocaleNumberFormatter(formatEnUs);
}

}  // namespace qwib
