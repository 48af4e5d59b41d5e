// The aquarium in the game: its manager, made on first use, and its host over the saved state.
#include <algorithm>
#include <cmath>
#include <memory>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/update_step_table.h"
#include "game/fishing/aquarium_host.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_market_manager.h"
#include "game/fishing/fish_selling.h"
#include "game/i18n/localization.h"
#include "game/render/render_context.h"
#include "game/render/render_system.h"
#include "game/ui/aquarium_menu/aquarium_menu.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"

namespace qwib {

// Only this file names it.
class GameAquariumHost final : public AquariumHost {
 public:
  explicit GameAquariumHost(Game& game) : game_(game) {}

  // The saved state itself, not a copy: what the manager changes through this reference is what
  // gets saved.
  AquariumState& aquarium() override { return game_.state().aquarium; }
  double evolutionCount() const override { return game_.state().evolutionCount; }
  bool onAquariumMap() const override { return game_.currentMap == map_id::kAquarium; }

  double fishCount(std::string_view id) const override { return game_.fishInventory().getFishEntryCount(id); }
  bool isFishLocked(std::string_view id) const override { return game_.fishInventory().isFishLocked(id); }
  double reservedFishCount(std::string_view id) const override {
    return game_.fishSelling().getFishReservedCountForPendingUnlocks(id);
  }
  bool consumeFish(std::string_view id) override { return game_.fishInventory().takeFishEntry(id, 1); }

  // Heaviest recorded catch of a species, found by scanning the saved list. Records of 2.5 and 4
  // kg give 4; a missing list or no match gives 0, which fillAquariumScene treats as having no
  // record. Malformed entries are skipped, so one bad record does not hide the others.
  double bestWeightKg(std::string_view speciesId) const override {
    const std::optional<Json>& records = game_.state().fishWeightRecords;
    if (!records || !records->is_array()) return 0;
    double best = 0;
    for (const Json& record : *records) {
      if (!record.is_object()) continue;
      auto id = record.find("fishId");
      auto kg = record.find("weightKg");
      // The type test must come before get_ref, which throws when the value is not a string.
      if (id == record.end() || !id->is_string() || id->get_ref<const std::string&>() != speciesId) continue;
      if (kg == record.end() || !kg->is_number()) continue;
      const double value = kg->get<double>();
      // An infinite weight would win against any real one, so non-finite values are passed over.
      if (std::isfinite(value)) best = std::max(best, value);
    }
    return best;
  }

  // Takes the points before and after a gain, so the market can tell which milestones lie between
  // them. Without a market manager no rerolls are granted and the answer is 0.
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
  // The fishing interface and the parrot's fish bonuses join here as they land.
  void refreshAfterDonation() override {
    // A donation changes both the menu's contents and the amounts in the HUD, so both are redrawn.
    game_.refreshAquariumMenu();
    game_.updateCurrencyHUD();
  }
  void requestSave() override { game_.requestSave(); }

 private:
  Game& game_;
};

// The manager is built over the host and the menu is later given the manager, so this declaration
// order matters: members are destroyed in reverse, the menu first and the host last.
struct Game::GameAquarium {
  explicit GameAquarium(Game& game) : host(game), manager(host) {}
  GameAquariumHost host;
  AquariumManager manager;
  std::unique_ptr<AquariumMenu> menu;
  bool menuInventoryDirty = false;  // an inventory change waits for the next 250 ms refresh
  std::string sceneKey;             // the revision and biome the scene's fish were read for
};

void Game::GameAquariumDeleter::operator()(GameAquarium* aquarium) const { delete aquarium; }

// Makes the aquarium on first use. Functions that should not bring it into being, such as
// invalidateAquariumCaches and toggleAquariumMenu, test aquarium_ themselves instead of calling
// this.
AquariumManager& Game::aquariumManager() {
  if (!aquarium_) aquarium_.reset(new GameAquarium(*this));
  return aquarium_->manager;
}

bool Game::isAquariumUnlocked() { return aquariumManager().isAquariumUnlocked(); }

void Game::invalidateAquariumCaches() {
  // With no manager yet there is no cache to drop, so an early call does nothing.
  if (aquarium_) aquarium_->manager.invalidateModifierCache();
}

namespace {
constexpr std::string_view kAquariumMenuButtonId = "aquarium-menu-btn";
// The station's box on the aquarium map, above the map's extra height.
constexpr double kAquariumStationLeft = 1056, kAquariumStationRight = 1568;
constexpr double kAquariumStationTop = 960, kAquariumStationHeight = 256;
}  // namespace

// Wires the menu to its step, the E key, Escape and the floating button. Without a DOM it stops
// after making the manager, so the aquarium's rules still work with no page.
void Game::createAquariumMenu() {
  // Called for its side effect: it makes aquarium_, which the code and closures below dereference
  // without a check.
  aquariumManager();
  if (!browser_.dom) return;
  AquariumMenuHost host;
  host.clickSound = [this] {
    if (soundManager_) soundManager_->playClick();
  };
  host.bringToFront = [this](std::string_view id) { bringManagedWindowToFront(id); };
  host.openFishdexEntry = [this](std::string_view id, std::string_view variant) { openFishdexEntry(id, variant); };
  // Travel is refused when already at the market, during an expedition run and while another map
  // change is under way.
  host.canTravelToMarket = [this] {
    return currentMap != map_id::kFishMarket && !isExpeditionRunActive() && !isTransitioning;
  };
  host.travelToMarket = [this] { enterFishMarketFromAquarium(); };  // syncs it, closes its windows
  aquarium_->menu = std::make_unique<AquariumMenu>(browser_, aquarium_->manager, std::move(host));

  ownSteps_.push_back(std::make_unique<FunctionStep>([this](double) {
    // While the page is hidden the flag stays set, so the refresh is postponed and not lost.
    // Several inventory changes between two runs of this step cost a single redraw.
    if (!aquarium_->menuInventoryDirty || browser_.media->documentHidden()) return true;
    aquarium_->menuInventoryDirty = false;
    aquarium_->menu->refresh();
    return true;
  }));
  // ownSteps_ owns the step and the table is given the object itself, so the step must stay in
  // ownSteps_ for as long as the table may run it.
  steps_->add(UpdateStepId::CompanionMenus, *ownSteps_.back());
  pageInput_.addShortcut({"e", [this] { return isAquariumUnlocked() && !isStartScreenOpen(); },
                          [this] { toggleAquariumMenu(); }});
  pageInput_.addEscapeCloser(EscapeOrder::AquariumMenu, [this] {
    // Returns false when there was nothing to close, so the caller can tell whether this Escape
    // was used.
    if (!aquarium_->menu->isOpen()) return false;
    aquarium_->menu->close();
    return true;
  });

  HudButtonRule button;
  button.show = [this] { return isAquariumUnlocked() && !isExpeditionRunActive(); };
  button.active = [this] { return aquarium_->menu->isOpen(); };
  button.label = [this] {
    const std::string name = translateText("maps.aquarium");
    // The key hint is left out in the mobile layout, where the label is the name alone.
    return usesMobileLayout() ? name : "[E] " + name;
  };
  button.click = [this] { toggleAquariumMenu(); };
  hud_->floatingButtons().connect(kAquariumMenuButtonId, std::move(button));
  Dom& dom = *browser_.dom;
  // A button already on the page is kept: neither a second element nor a second listener is added.
  // A new one starts hidden, and the rule connected above decides when it shows.
  if (dom.exists("game-area") && !dom.exists(kAquariumMenuButtonId)) {
    dom.createElement("game-area", "button", kAquariumMenuButtonId);
    dom.setAttribute(kAquariumMenuButtonId, "type", "button");
    dom.setAttribute(kAquariumMenuButtonId, "class", "qwib-btn pixel-floating-btn aquarium-menu-btn");
    dom.setStyle(kAquariumMenuButtonId, "display", "none");
    dom.setText(kAquariumMenuButtonId, "[E] " + translateText("maps.aquarium"));
    dom.addEventListener("click", [this](DomEvent& e) {
      // The listener is not bound to one element, so clicks on other targets have to be filtered
      // out by id.
      if (e.targetId != kAquariumMenuButtonId || !isAquariumUnlocked()) return;
      if (soundManager_) soundManager_->playClick();
      toggleAquariumMenu();
    });
  }
}

void Game::toggleAquariumMenu() {
  if (aquarium_ && aquarium_->menu) aquarium_->menu->toggle();
}

bool Game::isAquariumMenuOpen() { return aquarium_ && aquarium_->menu && aquarium_->menu->isOpen(); }

void Game::refreshAquariumMenu() {
  if (aquarium_ && aquarium_->menu) aquarium_->menu->refresh();
}

// The fish id is ignored, since a change to any fish redraws the whole menu. The flag is raised
// only while the menu is open, and the step made in createAquariumMenu does the redraw.
void Game::requestAquariumMenuFishInventoryRefresh(std::string_view) {
  if (isAquariumMenuOpen()) aquarium_->menuInventoryDirty = true;
}

// The station moves down with the map's height beyond 1080. At 1080 its top is 960; at 1300.5 the
// extra is 220 and the top 1180. A lower world never moves it up, because the extra is held at 0
// or more. The width comes to 512.
Game::AquariumStationBounds Game::getAquariumStationBounds() const {
  const double extra = std::max(0.0, std::floor(worldHeight - 1080));
  return {kAquariumStationLeft, kAquariumStationTop + extra, kAquariumStationRight - kAquariumStationLeft,
          kAquariumStationHeight};
}

bool Game::isPointInsideAquariumStation(double worldX, double worldY) const {
  if (currentMap != map_id::kAquarium) return false;
  const AquariumStationBounds b = getAquariumStationBounds();
  return worldX >= b.x && worldX <= b.x + b.width && worldY >= b.y && worldY <= b.y + b.height;
}

namespace {

// The portal of that type on the map under the point, its conditions held; on the aquarium the
// market's portal stands lower by the map's height beyond 1080.
bool aquariumPortalHit(MapObjectViews& views, int mapId, std::string_view type, double worldX, double worldY,
                       double worldHeight) {
  // Only the market's portal on the aquarium map is shifted, by the same amount as the station, so
  // the two keep their distance on a taller map.
  const double shift =
      mapId == map_id::kAquarium && type == "enter_fish_market" ? std::max(0.0, std::floor(worldHeight - 1080)) : 0;
  for (const MapObject& portal : views.getExpeditionPortalObjectsForMap(mapId, type))
    if (std::hypot(worldX - portal.x, worldY - (portal.y + shift)) <= getExpeditionPortalRadius(portal)) return true;
  return false;
}

}  // namespace

// Settles a click in the order fish, station, portals and returns true when it was used. The order
// decides overlaps: a fish swimming in front of the station turns round and the menu stays as it
// was.
bool Game::handleAquariumPointerDown(double worldX, double worldY) {
  if (currentMap != map_id::kAquarium && currentMap != map_id::kFishMarket) return false;
  // A swimming fish takes the click before the station: it turns round.
  if (RenderSystem* renderer = currentMap == map_id::kAquarium ? renderSystem() : nullptr)
    if (renderer->handleAquariumFishClick(worldX, worldY, renderContextScratch_)) return true;
  if (isPointInsideAquariumStation(worldX, worldY)) {
    toggleAquariumMenu();
    return true;
  }
  // Portals are ignored during a map change, so a second click cannot start another one. The
  // station above is not held back by this.
  if (!mapViews_ || isTransitioning) return false;
  if (currentMap == map_id::kAquarium &&
      aquariumPortalHit(*mapViews_, currentMap, "enter_fish_market", worldX, worldY, worldHeight)) {
    // Before the milestone is reached the market's portal does not take the click: no sound, no
    // travel, and false goes back to the caller.
    if (!aquariumManager().isMilestoneReached("fish_market")) return false;
    if (soundManager_) soundManager_->playClick();
    startMapTransition(1, map_id::kFishMarket);
    return true;
  }
  if (aquariumPortalHit(*mapViews_, currentMap, "enter_aquarium", worldX, worldY, worldHeight)) {
    if (soundManager_) soundManager_->playClick();
    startMapTransition(-1, map_id::kAquarium);
    return true;
  }
  return false;
}

// Uses the same station box and portal circles as handleAquariumPointerDown, so the pointer shows
// over the shapes that are tested on a click. No value means the aquarium has no wish for the
// cursor here.
std::optional<std::string> Game::aquariumCursorAt(double worldX, double worldY) const {
  if (currentMap != map_id::kAquarium && currentMap != map_id::kFishMarket) return std::nullopt;
  if (isPointInsideAquariumStation(worldX, worldY)) return std::string("pointer");
  if (!mapViews_) return std::nullopt;
  for (std::string_view type : {"enter_fish_market", "enter_aquarium"})
    if (aquariumPortalHit(*mapViews_, currentMap, type, worldX, worldY, worldHeight)) return std::string("pointer");
  return std::nullopt;
}

// Rebuilds the list of swimming fish only when something it depends on has changed, and drops the
// scene once the player is on another map.
void Game::fillAquariumScene(RenderContext& c) {
  if (currentMap != map_id::kAquarium) {
    c.aquariumScene.reset();
    return;
  }
  AquariumManager& aquarium = aquariumManager();
  const std::string biome = aquarium.getActiveBiomeId();
  // Revision 7 with 12 housed and 3 released shiny fish gives "7|", the biome id and "|12|3". The
  // list sizes make a change of count show even when the revision is the same.
  const std::string key = std::to_string(aquarium.getVisualRevision()) + "|" + biome + "|" +
                          std::to_string(state_.aquarium.housedFish.size()) + "|" +
                          std::to_string(state_.aquarium.releasedShinyFishes.size());
  // Both tests are needed: leaving the map resets the scene but not sceneKey, so on return the key
  // can still match while there is no scene to show.
  if (c.aquariumScene && aquarium_->sceneKey == key) return;
  AquariumSceneView& view = c.aquariumScene ? *c.aquariumScene : c.aquariumScene.emplace();
  view.biomeId = biome;
  view.key = key;
  // The view object may be reused from the last build, so the old fish have to go before new ones
  // are added.
  view.fish.clear();
  const AquariumBiome* active = findAquariumBiome(biome);
  for (const FishSpecies& species : FISH_CATALOGUE) {
    // Biomes are compared by address, which relies on findAquariumBiome pointing into
    // AQUARIUM_BIOMES. If the active biome is not found the pointer is null, no species matches
    // and the scene has no fish.
    if (&AQUARIUM_BIOMES[aquariumBiomeIndexOfType(species.type)] != active || !aquarium.isHoused(species.id)) continue;
    AquariumSceneFish fish;
    fish.id = species.id;
    fish.icon = std::string("assets/") + species.icon;
    fish.shiny = aquarium.isStored(species.id);
    fish.sellValue = species.sellValue;
    const double record = aquarium_->host.bestWeightKg(species.id);
    if (record > 0) {
      const double reference = std::max(0.05, aquariumReferenceWeightKg(species, 0));
      // Scales from just above 0.65 up to 1.55, reached at twice the reference weight. With a 2 kg
      // reference, a 2 kg record gives 0.65 + 0.9 * 0.5 = 1.10, and 4 kg or more gives 1.55. The
      // reference is held at 0.05 or more so the division stays finite. Fish without a record keep
      // the default factor.
      fish.speedFactor = 0.65 + 0.9 * std::clamp(record / reference / 2, 0.0, 1.0);
    }
    view.fish.push_back(std::move(fish));
  }
  aquarium_->sceneKey = key;
}

}  // namespace qwib
