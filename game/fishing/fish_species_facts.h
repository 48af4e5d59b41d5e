#pragma once
// What the inventory, the sale and the buffs read of the fish and tackle catalogues,
// over the catalogues (fish_catalogue.h, rod_catalogue.h, tackle_catalogue.h).
#include <functional>
#include <optional>
#include <string_view>

namespace qwib {

struct FishSpeciesFacts {
  std::string_view id;
  std::string_view name;  // English fallback of fish.<id>.name
  std::string_view rarity;
  double sellValue = 0;
  std::string_view effectType;  // empty: no effect
  double effectValue = 1;
};

// The species of an inventory id (a shiny id reads as its species); nothing for an unknown id.
std::optional<FishSpeciesFacts> findFishSpeciesFacts(std::string_view inventoryId);

// Every fish price of the rods, in catalogue order: rod id, species, count.
void forEachRodFishPrice(const std::function<void(std::string_view rod, std::string_view species, double count)>& fn);
// Every fish price of the hooks and lures: item id, kind ("hook" or "lure"), species, count.
void forEachTackleFishPrice(const std::function<void(std::string_view item, std::string_view kind,
                                                     std::string_view species, double count)>& fn);

struct TackleEffectFacts {
  std::string_view type;
  double value = 1;
};
// The effect of a tackle item; nothing for an unknown id.
std::optional<TackleEffectFacts> findTackleEffect(std::string_view tackleId);

}  // namespace qwib
