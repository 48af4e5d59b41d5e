#pragma once
// The breeding lake's panel (the nest shop's LAKE view): the two parent slots and their
// picker, the odds, the egg's countdown and its catch floats, the hatch / fuse / discard
// row and the hybrids. Markup is built from a snapshot; clicks come back as data-*
// values that are matched against the snapshot's rows before they mean anything.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/markup.h"
#include "game/nest/fish_breeding_manager.h"

namespace qwib {

struct DomEvent;

// The element the nest shop's breeding view gives the panel.
inline constexpr std::string_view NEST_BREEDING_PANEL_ID = "nest-breeding-panel";
// The catch floats' layer inside the panel (patched on its own).
inline constexpr std::string_view NEST_BREEDING_FLOATS_ID = "nest-breeding-floats";
inline constexpr int NEST_BREEDING_PICKER_PAGE_SIZE = 15;
// The picker's dialog, its search field and its four filters (rarity, fish type, effect, variant).
inline constexpr std::string_view NEST_BREEDING_PICKER_ID = "nest-breeding-picker";
inline constexpr std::string_view NEST_BREEDING_SEARCH_ID = "nest-breeding-search";
inline constexpr std::string_view NEST_BREEDING_FILTER_IDS[] = {"nest-breeding-filter-rarity", "nest-breeding-filter-type",
                                                                "nest-breeding-filter-effect", "nest-breeding-filter-variant"};
// The dialog's first and last focusable controls, between which Tab cycles.
inline constexpr std::string_view NEST_BREEDING_PICKER_FIRST_ID = "nest-breeding-picker-close";
inline constexpr std::string_view NEST_BREEDING_PICKER_LAST_ID = "nest-breeding-picker-next";

// What the player is choosing, kept between redraws; the filters also between openings.
struct FishBreedingPanelState {
  std::string parentA;
  std::string parentB;
  int pickerSlot = 0;  // 0: closed; 1 or 2: choosing that parent
  int pickerPage = 0;
  std::string search;
  std::string rarity = "all";
  std::string type = "all";
  std::string effect = "all";
  std::string variant = "all";  // "all", "normal" or "shiny"
};

enum class FishBreedingPanelActionKind {
  None,
  Start,
  Claim,
  Fuse,
  Discard,
  Activate,
  HybridDiscard,
  OpenPicker,
  ClosePicker,
  Pick,
  PickerPage,
  ClearFilters,
};

struct FishBreedingPanelAction {
  FishBreedingPanelActionKind kind = FishBreedingPanelActionKind::None;
  std::string id;  // a listed hybrid or candidate id
  int slot = 0;
  int page = 0;
};

// The picker's order: the shown effect strength (a shiny fish counts 1 + 3 × (value − 1)),
// rarity (highest first), shiny first, then name and id.
std::vector<FishBreedingCandidate> fishBreedingPickerOrder(std::vector<FishBreedingCandidate> candidates);
// The candidates the picker's search (letters of the name, any case) and filters keep, in its order.
std::vector<FishBreedingCandidate> fishBreedingPickerList(const std::vector<FishBreedingCandidate>& candidates,
                                                          const FishBreedingPanelState& ui);
// A search or filter control's new value (`control`: one of the ids above); false, and nothing
// changed, for a control or a value the picker does not offer.
bool applyFishBreedingPickerInput(FishBreedingPanelState& ui, std::string_view control, std::string_view value);

// The panel for a snapshot; `preview` is the two chosen parents' (when both are).
Markup buildFishBreedingPanel(const FishBreedingShopSnapshot& snapshot, const FishBreedingPanelState& ui,
                              const std::optional<FishBreedingPreview>& preview);

// A click on the panel as an action; None unless every id it names is one the snapshot lists.
FishBreedingPanelAction readFishBreedingPanelAction(const DomEvent& event, const FishBreedingShopSnapshot& snapshot);

// The parent slots after the inventory changed: a fish no longer listed leaves its slot; empty
// slots take the last parents while they are listed.
void reconcileFishBreedingSelection(FishBreedingPanelState& ui, const FishBreedingShopSnapshot& snapshot);

// "-5s", "-1s -40%": the float of a catch that sped the egg up.
std::string fishBreedingCatchFloatText(const FishBreedingCatchResult& result);

// The catch floats in three lanes (−10, 0 and +10 px), each gone after 1.35 s; with every
// lane busy the oldest gives its lane up.
class FishBreedingFloatLanes {
 public:
  static constexpr double LIFE_MS = 1350;
  struct Float {
    int id = 0;
    int lane = 0;
    double offsetPx = 0;
    std::string text;
    double startedMs = 0;
  };
  // Adds a float; answers its id.
  int push(std::string text, double nowMs);
  // Drops the floats older than their life; true when any was dropped.
  bool expire(double nowMs);
  const std::vector<Float>& floats() const { return floats_; }
  Markup markup() const;

 private:
  std::vector<Float> floats_;
  int nextLane_ = 0;
  int nextId_ = 1;
};

}  // namespace qwib
