#pragma once
// AquariumMenu, the managed window "aquarium-menu-container": the biomes with their tiers and
// species (housed, shiny-upgraded, donate and donate-shiny with the refusal as the disabled
// button's tooltip), donate-all behind a confirmation, the resonance milestones and the bonus
// totals. Each part of the window is written only when its markup changed, so unchanged parts
// keep their nodes. Ids that come back in data-* attributes are only compared with the ones
// the window shows, never parsed.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;
class AquariumManager;
class Markup;
class WindowDrag;

struct AquariumMenuHost {
  std::function<void()> clickSound;
  std::function<void(std::string_view id)> bringToFront;
  // The fishing window's fishdex on a species ("normal" or "shiny").
  std::function<void(std::string_view speciesId, std::string_view variant)> openFishdexEntry;
  // The fish market: unlocked by its milestone; the button is disabled while `canTravelToMarket` is false.
  std::function<bool()> canTravelToMarket;
  std::function<void()> travelToMarket;  // after the menu closed itself
  std::string parentId = "game-area";
};

class AquariumMenu {
 public:
  static constexpr std::string_view kWindowId = "aquarium-menu-container";
  static constexpr std::string_view kHeaderId = "aquarium-menu-header";
  static constexpr std::string_view kStatsId = "aquarium-menu-stats";
  static constexpr std::string_view kTabsId = "aquarium-menu-tabs";
  static constexpr std::string_view kBodyId = "aquarium-menu-body";
  static constexpr std::string_view kBiomePickerId = "aquarium-biome-picker";
  static constexpr std::string_view kSpeciesGridId = "aquarium-species-grid";
  static constexpr std::string_view kDetailId = "aquarium-species-detail";
  static constexpr std::string_view kAllBiomes = "all";

  AquariumMenu(Browser& browser, AquariumManager& aquarium, AquariumMenuHost host);
  ~AquariumMenu();
  AquariumMenu(const AquariumMenu&) = delete;
  AquariumMenu& operator=(const AquariumMenu&) = delete;

  void open();
  void close();
  void toggle();
  bool isOpen();
  // Writes the parts whose markup changed.
  void refresh();

  // What the window's controls do.
  void selectTab(std::string_view tab);
  // "all" or a biome id; a biome also becomes the scene's biome.
  void selectBiome(std::string_view biomeId);
  void selectStatus(std::string_view status);
  void selectSpecies(std::string_view speciesId);
  void donateSelected(bool shiny);
  void askDonateAll();
  void confirmDonateAll();
  void cancelDonateAll();

  const std::string& tab() const { return tab_; }
  const std::string& biomeFilter() const { return biome_; }
  const std::string& selectedSpecies() const { return selected_; }
  bool confirmingDonateAll() const { return confirming_; }
  // The species the grid lists, in its order.
  std::vector<std::string> listedSpecies();

 private:
  struct Row;
  std::vector<Row> rows();
  Markup renderStats();
  Markup renderTabs() const;
  Markup renderBiomePicker();
  Markup renderGrid(const std::vector<Row>& rows) const;
  Markup renderDetail();
  Markup renderResonance();
  Markup renderTotals();
  Markup renderConfirm();
  void writePart(std::string_view id, const Markup& markup);
  void writeBody();
  void onClick(DomEvent& e);
  // The listed species an event's data-id names, or empty.
  std::string listedIdOf(const DomEvent& e);

  Browser& browser_;
  Dom& dom_;
  AquariumManager& aquarium_;
  AquariumMenuHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::map<std::string, std::string, std::less<>> shown_;  // part id → its markup
  std::string shownLayout_;                              // which parts the body holds
  std::string tab_ = "biomes";
  std::string biome_;  // empty: the active biome when the window opens
  std::string status_ = "all";
  std::string selected_;
  bool confirming_ = false;
};

}  // namespace qwib
