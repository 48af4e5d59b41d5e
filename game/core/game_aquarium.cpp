// The aquarium in the game: its manager, made on first use, and its host over the saved state.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/audio/sound_manager.h"
#include "game/core/game.h"
#include "game/fishing/aquarium_host.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_selling.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_market_manager.h"
#include "game/world/map_registry.h"

namespace qwib {

// Only this file names it.
class GameAquariumHost final : public AquariumHost {
 public:
  explicit GameAquariumHost(Game& game) : game_(game) {}

  AquariumState& aquarium() override { return game_.state().aquarium; }
  double evolutionCount() const override { return game_.state().evolutionCount; }
  bool onAquariumMap() const override { return game_.currentMap == map_id::kAquarium; }

  double fishCount(std::string_view id) const override { return game_.fishInventory().getFishEntryCount(id); }
  bool isFishLocked(std::string_view id) const override { return game_.fishInventory().isFishLocked(id); }
  double reservedFishCount(std::string_view id) const override {
    return game_.fishSelling().getFishReservedCountForPendingUnlocks(id);
  }
  bool consumeFish(std::string_view id) override { return game_.fishInventory().takeFishEntry(id, 1); }

  double bestWeightKg(std::string_view speciesId) const override {
    const std::optional<Json>& records = game_.state().fishWeightRecords;
    if (!records || !records->is_array()) return 0;
    double best = 0;
    for (const Json& record : *records) {
      if (!record.is_object()) continue;
      auto id = record.find("fishId");
      auto kg = record.find("weightKg");
      if (id == record.end() || !id->is_string() || id->get_ref<const std::string&>() != speciesId) continue;
      if (kg == record.end() || !kg->is_number()) continue;
      const double value = kg->get<double>();
      if (std::isfinite(value)) best = std::max(best, value);
    }
    return best;
  }

  double grantRerollsForPointsMilestone(double before, double after) override {
    FishMarketManager* market = game_.fishMarketManager();
    return market ? market->grantRerollsForPointsMilestone(before, after) : 0;
  }

  void floatAbovePlayer(std::string_view text, double rise, std::string_view color) override {
    const PlayerState& player = game_.state().player;
    game_.showFloatText(text, player.x, player.y - rise, color, "", "float-text float-text-centered");
  }
  void playPurchaseSound() override {
    if (SoundManager* sound = game_.soundManager()) sound->playPurchase();
  }
  // The fishing interface, the aquarium menu and the parrot's fish bonuses join here as they land.
  void refreshAfterDonation() override { game_.updateCurrencyHUD(); }
  void requestSave() override { game_.requestSave(); }

 private:
  Game& game_;
};

struct Game::GameAquarium {
  explicit GameAquarium(Game& game) : host(game), manager(host) {}
  GameAquariumHost host;
  AquariumManager manager;
};

void Game::GameAquariumDeleter::operator()(GameAquarium* aquarium) const { delete aquarium; }

AquariumManager& Game::aquariumManager() {
  if (!aquarium_) aquarium_.reset(new GameAquarium(*this));
  return aquarium_->manager;
}

bool Game::isAquariumUnlocked() { return aquariumManager().isAquariumUnlocked(); }

void Game::invalidateAquariumCaches() {
  if (aquarium_) aquarium_->manager.invalidateModifierCache();
}

}  // namespace qwib
