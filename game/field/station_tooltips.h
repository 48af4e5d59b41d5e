#pragma once
// The stations' tooltips: what a card under the pointer explains (a currency the
// player lacks, the cascade's best and next rate, the bridge the evolution opens),
// shown through the page's tooltip while the pointer stays on that card.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct StationTooltip {
  std::string title;
  std::vector<std::string> lines;
};

// One station's facts for its tooltip.
struct StationTooltipFacts {
  std::string name;  // the station's localized name
  std::string costCurrency;
  double cost = 0;
  bool affordable = true;
  bool maxed = false;
  bool isFishSpecies = false;
  std::string fishName;
  double fishHave = 0;
  bool fishdexOpens = false;  // the fish inventory window exists (it does not yet)
  double cascadeBestReqwib = 0;
  double potentialReqwib = 0;
};

struct StationTooltipHost {
  std::function<StationTooltipFacts(std::string_view id)> facts;
  std::function<std::string(std::string_view key)> text;  // a translated text
  std::function<std::string(double)> formatNum;
  // The page's tooltip at a field point (it sits 15 px right of and below the pointer).
  std::function<void(const StationTooltip&, double worldX, double worldY)> show;
  std::function<void()> hide;
};

class StationTooltips {
 public:
  // The golden cascade pays this share of the best Reqwib each second.
  static constexpr double kCascadeShare = 0.001;

  explicit StationTooltips(StationTooltipHost host) : host_(std::move(host)) {}

  // What the station's tooltip says; nullopt when it has nothing to explain.
  std::optional<StationTooltip> content(std::string_view id) const;
  // The pointer at a field point over `id` (empty: over no station).
  void hover(std::string_view id, double worldX, double worldY);
  const std::string& shownFor() const { return shownFor_; }

 private:
  std::string fill(std::string_view key, std::initializer_list<std::pair<std::string_view, std::string>> values) const;

  StationTooltipHost host_;
  std::string shownFor_;
};

}  // namespace qwib
