#pragma once
// The fish picker of the breeding lake: a modal dialog listing the breeding
// candidates, filtered (search, rarity, water type, effect, variant), sorted by
// the effect they show and paged 15 at a time. Choosing a fish hands its id back;
// Escape and the close button close it; Tab stays inside. The filters are kept
// between openings.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/nest_shop/nest_shop_snapshots.h"

namespace qwib {

class NestFishPicker {
 public:
  static constexpr int kPageSize = 15;
  static constexpr std::string_view kDialogId = "nest-picker";

  // The dialog is written into `containerId`; `onPick` gets the slot and the chosen fish id.
  NestFishPicker(Dom& dom, std::string containerId, std::function<void(int, const std::string&)> onPick);
  ~NestFishPicker();
  NestFishPicker(const NestFishPicker&) = delete;
  NestFishPicker& operator=(const NestFishPicker&) = delete;

  // Opens on the slot (1 or 2); focus goes back to `returnFocusId` when it closes.
  void open(int slot, std::vector<NestBreedingCandidate> candidates, std::string returnFocusId);
  void close();
  // Open while its dialog is on the page (the shop leaving the tab takes it away).
  bool isOpen() const { return slot_ != 0 && dom_.exists(kDialogId); }
  // New candidates while open (a catch, a breeding start): the list is redrawn.
  void setCandidates(std::vector<NestBreedingCandidate> candidates);
  // The fish ids the current page lists, in order.
  const std::vector<std::string>& shownFishIds() const { return shown_; }

 private:
  struct Filters {
    std::string search, rarity = "all", type = "all", effect = "all", variant = "all";
  };
  void writeDialog();
  void writeList();
  std::vector<const NestBreedingCandidate*> filtered() const;
  std::vector<std::string> focusOrder() const;
  void onClick(DomEvent& e);
  void onInput(DomEvent& e);
  void onKeyDown(DomEvent& e);

  Dom& dom_;
  std::string containerId_;
  std::function<void(int, const std::string&)> onPick_;
  std::vector<NestBreedingCandidate> candidates_;
  std::vector<std::string> shown_;
  std::vector<std::string> types_, effects_;  // the options the selects list
  Filters filters_;
  int page_ = 0;
  int pages_ = 1;
  int slot_ = 0;
  std::string returnFocusId_;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
