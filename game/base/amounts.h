#pragma once
// Amounts: every currency, cost and lifetime total of the game. Callers hand
// them in as Decimals, numbers or texts; the saved state keeps them as plain
// numbers below 2^53 - 1 (so the common case needs no parsing) and as decimal
// texts above.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/base/decimal.h"
#include "game/base/json_fwd.h"

namespace qwib {

// 2^53 - 1: the largest amount kept as a plain number, and the cap of bounded resources.
inline constexpr double MAX_SAFE_AMOUNT = 9007199254740991.0;

// One amount argument: a Decimal, a number, a text, or anything else (which counts as 0).
// Texts and JSON values are referenced, not copied: they must outlive the call.
class AmountArg {
 public:
  enum class Kind : uint8_t { Decimal, Number, Text, Other };

  AmountArg(const Decimal& value) : kind_(Kind::Decimal), decimal_(value) {}  // NOLINT
  AmountArg(double value) : kind_(Kind::Number), number_(value) {}            // NOLINT
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  AmountArg(T value) : kind_(Kind::Number), number_(static_cast<double>(value)) {}  // NOLINT
  AmountArg(bool) = delete;
  AmountArg(std::string_view text) : kind_(Kind::Text), text_(text) {}                              // NOLINT
  AmountArg(const char* text) : kind_(text ? Kind::Text : Kind::Other), text_(text ? text : "") {}  // NOLINT
  AmountArg(const std::string& text) : kind_(Kind::Text), text_(text) {}                            // NOLINT
  AmountArg(const Json& value);                                                                     // NOLINT

  Kind kind() const { return kind_; }
  const Decimal& decimal() const { return decimal_; }
  double number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  Decimal decimal_;
  double number_ = 0;
  std::string_view text_;
};

// Conversions. A text the decimal type cannot parse throws DecimalParseError.
Decimal toDecimal(const AmountArg& value);
// The tolerant reader, for amounts that come from outside (a loaded state): toDecimal,
// but a text the decimal type cannot parse counts as 0. Never throws.
Decimal readAmount(const AmountArg& value);
// False only for a text the decimal type cannot parse.
bool isReadableAmount(const AmountArg& value);
Json toStoredAmount(const AmountArg& value);
double toClampedNumber(const AmountArg& value, double cap = MAX_SAFE_AMOUNT);
double toSafeNumber(const AmountArg& value);
double logScale(const AmountArg& value, double divisor, double multiplier, double base = 0);

// Arithmetic; every result is a stored amount.
int compareAmounts(const AmountArg& a, const AmountArg& b);
Json addAmounts(const AmountArg& a, const AmountArg& b);
Json multiplyAmounts(const AmountArg& a, const AmountArg& b);
Json floorAmount(const AmountArg& a);
Json minAmount(const AmountArg& a, const AmountArg& b);
Json maxAmount(const AmountArg& a, const AmountArg& b);
Json subtractAmounts(const AmountArg& a, const AmountArg& b, bool floorAtZero = true);

// Resources of state.resources: the big keys hold stored amounts, every other
// key a number clamped to 0 .. MAX_SAFE_AMOUNT. A missing key counts as 0.
bool isBigResource(std::string_view key);
Json getResource(const Json& resources, std::string_view key);
Json setResource(Json& resources, std::string_view key, const AmountArg& value);
Json addResource(Json& resources, std::string_view key, const AmountArg& amount);
// Never refuses: floors at 0. Callers test with hasResource first.
Json spendResource(Json& resources, std::string_view key, const AmountArg& amount);
bool hasResource(const Json& resources, std::string_view key, const AmountArg& amount);

// The same over the nest's resources record, whose big keys are twigs and wood.
Json setNestResource(Json& resources, std::string_view key, const AmountArg& value);
Json addNestResource(Json& resources, std::string_view key, const AmountArg& amount);
Json spendNestResource(Json& resources, std::string_view key, const AmountArg& amount);
bool hasNestResource(const Json& resources, std::string_view key, const AmountArg& amount);

// Display text: locale digits below a million, then suffixes (1.000M) up to
// 10^102, then exponent form; exponent form throughout with scientific notation.
std::string formatNumber(const AmountArg& value, int digits = 3);
void setScientificNotation(bool enabled);
// "2h2m", or "2m" below an hour.
std::string formatHoursMinutes(double seconds);

// The last step of formatNumber below a million: the number in the page's
// locale digit grouping, with at most three fraction digits. The built-in one
// writes en-US; an empty function puts it back.
using LocaleNumberFormatter = std::function<std::string(double)>;
void setLocaleNumberFormatter(LocaleNumberFormatter formatter);

}  // namespace qwib
