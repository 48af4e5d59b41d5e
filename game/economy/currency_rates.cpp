/*
 * Turns changes in currency amounts into gains per second. Each sample() puts one gain and its
 * time span into a ring per key and divides the ring's running sums. The gain comes from report()
 * calls where the key has an accumulator, otherwise from the rise in its value since the last
 * sample. settleBackground() can raise a rate without a sample.
 */
#include "game/economy/currency_rates.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"

namespace qwib {

const std::vector<std::string>& CurrencyRates::sampledKeys() {
  static const std::vector<std::string> keys{
      "popcorn", "goldenpopcorn", "echopopcorn", "feathers", "seeds",     "amberSeeds",        "moneta", "bruteore",
      "goldore", "fishcaught",    "twigs",       "wood",     "sparrowXP", "sparrowTotalValue", "daveXP", "parrotsp"};
  return keys;
}

// Counts ring slots, not seconds: at an interval of 0.1 s, 600 s would be 6000 slots, above the
// floor of 1800.
int CurrencyRates::windowFor(std::string_view key) {
  const double interval = std::max(0.01, kSampleInterval);
  const int base = std::max(1, kWindowSize);
  const auto perSeconds = [&](double seconds) { return static_cast<int>(js::mathRound(seconds / interval)); };
  if (key == "fishcaught") return std::max(1800, perSeconds(600));
  if (key == "amberSeeds") return std::max(1, perSeconds(60));
  if (key == "parrotsp" || key == "sparrowTotalValue") return std::max(1800, perSeconds(60));
  return base;
}

CurrencyRates::Key& CurrencyRates::key(std::string_view name) {
  auto it = keys_.find(name);
  if (it == keys_.end()) it = keys_.emplace(std::string(name), Key{}).first;
  return it->second;
}

void CurrencyRates::report(std::string_view name, const Decimal& amount) {
  Key& k = key(name);
  k.accumulator = k.accumulator.value_or(Decimal(0)) + amount;
}

void CurrencyRates::sample(double spanSeconds, const std::function<Decimal(std::string_view)>& valueOf) {
  const double span = std::max(0.001, spanSeconds);
  for (const std::string& name : sampledKeys()) {
    // Left alone until it has an accumulator or a ring, so an unused key takes no memory for
    // samples.
    if (name == "amberSeeds") {
      auto it = keys_.find(name);
      if (it == keys_.end() || (!it->second.accumulator && !it->second.hasRing())) continue;
    }
    Key& k = key(name);
    Decimal gain;
    if (k.accumulator) {
      gain = *k.accumulator;
      // Emptied but not removed, so the key goes on counting reports and valueOf is not asked for
      // it.
      k.accumulator = Decimal(0);
    } else {
      const Decimal value = name == "amberSeeds" ? Decimal(0) : valueOf(name);
      // Only a rise counts: from 10 down to 4 is a gain of 0, and the next one is measured from 4.
      if (k.previous && *k.previous < value) gain = value - *k.previous;
      k.previous = value;
    }

    const size_t window = static_cast<size_t>(windowFor(name));
    if (k.gains.size() < window) {
      k.gains.resize(window, Decimal(0));
      k.spans.resize(window, 0.0);
    }
    if (k.index >= window) k.index = 0;
    if (k.count >= window) {
      // Takes out the slot about to be overwritten, so the sums follow the ring without adding it
      // up again.
      k.gainSum -= k.gains[k.index];
      k.spanSum -= k.spans[k.index];
    }
    k.gains[k.index] = gain;
    k.spans[k.index] = span;
    k.gainSum += gain;
    k.spanSum += span;
    k.index = (k.index + 1) % window;
    k.count = std::min(k.count + 1, window);
    // Gains of 3 and 5 over 1 s and 3 s give 8 / 4 = 2 per second.
    k.rate = k.spanSum > 0 ? k.gainSum / Decimal(k.spanSum) : Decimal(0);
  }
}

Decimal CurrencyRates::rate(std::string_view name) const {
  auto it = keys_.find(name);
  return it == keys_.end() ? Decimal(0) : it->second.rate;
}

void CurrencyRates::settleBackground(const std::vector<std::pair<std::string, double>>& rates) {
  for (const auto& [name, value] : rates) {
    Key& k = key(name);
    // Drops gains reported but not yet sampled, so they do not count towards the next sample.
    k.accumulator = Decimal(0);
    if (std::isfinite(value) && value > 0 && k.rate < Decimal(value)) k.rate = Decimal(value);
  }
}

bool CurrencyRates::hasAccumulator(std::string_view name) const {
  auto it = keys_.find(name);
  return it != keys_.end() && it->second.accumulator.has_value();
}

int CurrencyRates::sampleCount(std::string_view name) const {
  auto it = keys_.find(name);
  return it == keys_.end() ? 0 : static_cast<int>(it->second.count);
}

}  // namespace qwib
