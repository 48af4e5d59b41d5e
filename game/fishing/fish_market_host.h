#pragma once
// What the fish market reads and calls in the game. Members left unset answer neutrally
// (the manager checks), so a test sets only what it drives.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

struct FishMarketHost {
  // The live `aquarium.market` record (the state may be replaced by an import: asked each time).
  std::function<Json&()> market;
  // Wall-clock milliseconds.
  std::function<double()> nowMs;
  // The aquarium's resonance points (part of the board seed).
  std::function<double()> resonancePoints;
  // Whether the aquarium's "Fish Market" / "Market Rerolls" milestones are reached.
  std::function<bool()> fishMarketMilestoneReached;
  std::function<bool()> rerollMilestoneReached;
  // The older saves' count of reached resonance milestones; none when the save has none.
  std::function<std::optional<double>()> legacyMilestoneCount;
  // The quest merchant's board window {lastRefreshAt, nextRefreshAt}; none without one.
  std::function<std::optional<std::pair<double, double>>()> questBoardWindow;
  // Species ids in `discoveredFish` (false) or `discoveredShinyFish` (true).
  std::function<std::vector<std::string>(bool shiny)> discoveredFish;
  // The count of the inventory entry of exactly this id (species or shiny id).
  std::function<double(std::string_view inventoryId)> inventoryCount;
  // Whether that inventory entry is locked against use.
  std::function<bool(std::string_view inventoryId)> inventoryLocked;
  // Takes `count` from that entry, dropping it when empty.
  std::function<void(std::string_view inventoryId, double count)> consumeInventory;
  // A change that should be saved.
  std::function<void()> requestSave;
  std::function<void()> refreshCurrencyHud;
  // An expedition buff came or went: the parrot's bonuses are recomputed.
  std::function<void()> refreshParrotBonuses;
};

}  // namespace qwib
