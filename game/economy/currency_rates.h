#pragma once
// Income rates per currency, measured in simulated seconds: a ring of recent
// samples per key (gain and time span), sampled every 0.1 s by the logic tick.
// A key that features report gains for counts only those reports from then on;
// any other key counts the increase of its held amount.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/decimal.h"

namespace qwib {

class CurrencyRates {
 public:
  static constexpr double kSampleInterval = 0.1;
  static constexpr int kWindowSize = 1800;

  // The sampled keys, in sampling order.
  static const std::vector<std::string>& sampledKeys();
  // How many samples the key's ring keeps.
  static int windowFor(std::string_view key);

  // Adds to the key's accumulator (creating it).
  void report(std::string_view key, const Decimal& amount);
  // One sample of every key over `spanSeconds`; `valueOf` answers a key's held amount.
  void sample(double spanSeconds, const std::function<Decimal(std::string_view key)>& valueOf);
  // Gains per simulated second; 0 for a key never sampled.
  Decimal rate(std::string_view key) const;
  // Hidden-tab earnings: the keys' accumulators restart at 0 and each rate rises to
  // the given one when that is a positive number above it.
  void settleBackground(const std::vector<std::pair<std::string, double>>& rates);
  // A reqwib or an evolution: every key starts again by value increase.
  void reset() { keys_.clear(); }

  bool hasAccumulator(std::string_view key) const;
  int sampleCount(std::string_view key) const;

 private:
  struct Key {
    std::optional<Decimal> accumulator;
    std::optional<Decimal> previous;
    std::vector<Decimal> gains;
    std::vector<double> spans;
    size_t index = 0;
    size_t count = 0;
    Decimal gainSum;
    double spanSum = 0;
    Decimal rate;
    bool hasRing() const { return !gains.empty(); }
  };
  Key& key(std::string_view name);

  std::map<std::string, Key, std::less<>> keys_;
};

}  // namespace qwib
