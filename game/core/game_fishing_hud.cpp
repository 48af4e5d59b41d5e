// The fishing interface on the canvas: the bridge HUD's numbers, the catch popup's cards, the
// rod and the leaps, read from the fishing timeline and manager each frame; the HUD's clicks.
// Icons load on first ask, after the first frame: the start fetches none of them.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "game/base/ascii.h"
#include "game/browser/browser.h"
#include "game/browser/images.h"
#include "game/core/game.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_rules.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fishing_manager.h"
#include "game/fishing/fishing_purchases.h"
#include "game/fishing/fishing_spots.h"
#include "game/fishing/fishing_timeline.h"
#include "game/fishing/rod_catalogue.h"
#include "game/fishing/tackle_catalogue.h"
#include "game/i18n/localization.h"
#include "game/render/fishing_hud_renderer.h"
#include "game/render/render_text.h"
#include "game/render/render_context.h"
#include "game/world/eden_night_map.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// A translation equal to its key is taken as missing and replaced by the fallback; with a null
// fallback the key itself is returned.
std::string fishingHudTranslated(std::string_view key, const char* fallback) {
  std::string text = translateText(key);
  return text == key && fallback ? std::string(fallback) : text;
}

}  // namespace

// The first ask starts the load and remembers the image under its url; later asks reuse it. Until
// it has loaded the result is an empty id, so callers ask again each frame. An image that fails
// stays remembered and is not requested again here.
ImageId Game::fishingHudIcon(const std::string& url) {
  Images* images = browser_.images;
  if (!images || url.empty()) return {};
  auto it = fishingHudIcons_.find(url);
  if (it == fishingHudIcons_.end()) it = fishingHudIcons_.emplace(url, images->load(url, {})).first;
  return images->info(it->second).state == ImageState::Loaded ? it->second : ImageId{};
}

// Fills the view the renderer draws from, or removes it when there are no bars, popup, jumps or
// rod to show, so an idle scene costs little.
void Game::fillFishingHudView(RenderContext& c) {
  if (!fishing_) {
    c.fishingHudView.reset();
    return;
  }
  const FishingTimeline& t = fishingTimeline();
  const bool bridge = mapHasRole(currentMap, "bridge");
  const bool barsShown = bridge && state_.evolutionCount >= 1;
  const bool popup = t.showFishCatchUI && !t.caughtFish.empty() && !isFishCatchNotificationHidden();
  const std::vector<BridgeFishJumpEvent>& jumps = bridgeFishJumpEvents();
  const bool busy = t.isCasting || t.isFishing;
  const bool rodShown = busy && (bridge || isPlayerInsideExpeditionFishingZone());
  if (!barsShown && !popup && jumps.empty() && !rodShown) {
    c.fishingHudView.reset();
    return;
  }
  // The view is reused from frame to frame, so each field must be written again or cleared below,
  // or it would show an earlier frame's value.
  FishingHudView& v = c.fishingHudView ? *c.fishingHudView : c.fishingHudView.emplace();
  const FishingState& f = state_.fishing;
  v.barsShown = barsShown;
  // Shown as a whole number of at least 1: 3.7 gives 3 and 0.4 gives 1.
  v.level = static_cast<int>(std::max(1.0, std::floor(f.level)));
  v.xp = f.xp;
  v.xpNeeded = getFishingLevelXpRequirement(f.level);
  v.isCasting = t.isCasting;
  v.castingProgress = t.castingProgress;
  v.isFishing = t.isFishing;
  // The timer counts down and the bar fills up: with 1 s left of 4 s the progress is 0.75. A total
  // of zero gives 0 and avoids dividing by it.
  v.fishingProgress = t.fishingTotalDuration > 0 ? 1 - t.fishingTimer / t.fishingTotalDuration : 0;
  v.fishingCooldown = t.fishingCooldown;
  v.opacity = getFishingUiOpacity();
  v.userScale = getUserUiScale(desktopUiScale);
  if (barsShown) {
    v.monetaMultiplier = fishingManager().getFishingMonetaMultiplier();
    const std::string rodId = findRod(f.equippedRodId).id;
    // Slot order is rod, bait, hook, lure, and handleFishingHudPointerDown relies on it. Only bait
    // carries a count; the others pass -1.
    v.slots[0] = {rodId, fishingHudIcon("assets/fishing/rods/" + rodId + ".png"), -1};
    const std::string bait = f.equippedBaitId.value_or("");
    v.slots[1] = {bait, bait.empty() ? ImageId{} : fishingHudIcon("assets/fishing/tackle/" + bait + ".png"),
                  bait.empty() ? -1 : baitCount(f, bait)};
    if (const TackleDefinition* def = bait.empty() ? nullptr : findTackle(bait); def && def->shiny)
      v.slots[1].tint = aquariumShinyTintFilter(bait);
    const std::string hook = f.equippedHookId.value_or("");
    v.slots[2] = {hook, hook.empty() ? ImageId{} : fishingHudIcon("assets/fishing/tackle/" + hook + ".png"), -1};
    const std::string& lure = f.equippedLureId;
    v.slots[3] = {lure, lure.empty() ? ImageId{} : fishingHudIcon("assets/fishing/tackle/" + lure + ".png"), -1};
  }

  v.catches.clear();
  if (popup) {
    // Adds one card for a catch; an id with no known species adds none, so the popup can have
    // fewer cards than fish.
    auto card = [&](const std::string& inventoryId, double weight, bool record) {
      FishCatchCard k;
      const FishSpecies* species = findFishSpeciesOfInventoryId(inventoryId);
      if (!species) return;
      const std::string_view base = getBaseFishId(inventoryId);
      // Texts are looked up by the base id, so a shiny fish shares the name and description of its
      // plain species.
      k.name = asciiUpper(fishingHudTranslated("fish." + std::string(base) + ".name", species->name));
      k.description = fishingHudTranslated("fish." + std::string(base) + ".description", species->description);
      k.rarityKey = rarityLabelKey(fishRarityId(species->rarity));
      k.rarityColor = RARITY_COLORS[static_cast<size_t>(species->rarity)];
      k.weightKg = weight;
      k.record = record;
      k.shiny = isShinyFishId(inventoryId);
      k.shinyHue = k.shiny ? aquariumShinyTintHue(base) : 0;
      k.icon = fishingHudIcon(fishIconUrl(*species));
      k.color = species->color;
      v.catches.push_back(std::move(k));
    };
    card(t.caughtFish, t.lastCaughtFishWeight, t.lastCaughtFishIsRecord);
    // The second card is added after the first, and only for a double catch.
    if (t.showDoubleCatchUI && !t.caughtFish2.empty())
      card(t.caughtFish2, t.lastCaughtFishWeight2, t.lastCaughtFishIsRecord2);
  }

  v.rodShown = rodShown;
  v.hasTarget = false;
  v.aimAtTarget = false;
  // Away from the bridge the rod needs a spot to point to. It is searched with the same calls as
  // isPlayerInsideExpeditionFishingZone, so both agree on where fishing is possible.
  if (rodShown && !bridge) {
    std::optional<FishingSpotCentre> spot;
    if (currentMap == map_id::kEdenNight) {
      spot = findLakeShoreSpotAt(state_.player.x, state_.player.y, kEdenNightCell, getEdenNightWaterCellRect);
      // Only the Eden night map asks for aiming; spots from map objects set the target alone.
      v.aimAtTarget = spot.has_value();
    } else if (const MapObjectList* objects = mapObjects_ ? mapObjects_->mapObjects(currentMap) : nullptr) {
      spot = findFishingSpotAt(*objects, state_.player.x, state_.player.y);
    }
    if (spot) {
      v.hasTarget = true;
      v.targetX = spot->x;
      v.targetY = spot->y;
    }
  }
  v.rodId = findRod(f.equippedRodId).id;
  v.rodIcon = v.rodShown ? fishingHudIcon("assets/fishing/rods/" + v.rodId + ".png") : ImageId{};
  v.jumps.clear();
  v.catchFlying = false;
  const double now = c.time;
  for (const BridgeFishJumpEvent& e : jumps) {
    FishJumpView j;
    j.id = e.id;
    j.owner = e.owner;
    j.startTime = e.startTime;
    // The start time has to be set before this test. An event may still be in the list after its
    // leap is over, and is then skipped.
    if (!fishJumpShowing(j, now)) continue;
    if (e.owner == "seagull") j.originX = seagullBridgeX(e.seagullIndex);
    for (size_t i = 0; i < e.fishIds.size(); ++i) {
      FishJumpFish fish;
      fish.fishId = e.fishIds[i];
      // A missing weight reads as 0, so a short weight list does no harm.
      fish.weightKg = i < e.fishWeights.size() ? e.fishWeights[i] : 0;
      if (const FishSpecies* species = findFishSpeciesOfInventoryId(fish.fishId)) {
        fish.icon = fishingHudIcon(fishIconUrl(*species));
        fish.color = species->color;
        fish.shiny = isShinyFishId(fish.fishId);
        fish.shinyHue = fish.shiny ? aquariumShinyTintHue(species->id) : 0;
      }
      j.fish.push_back(std::move(fish));
    }
    // Set only by a player's leap that is still showing; a seagull's does not count.
    if (e.owner == "player") v.catchFlying = true;
    v.jumps.push_back(std::move(j));
  }
}

// Returns true when the press was used by the HUD. Off the bridge or before the first evolution
// the bars are not shown, so nothing can be hit.
bool Game::handleFishingHudPointerDown(double worldX, double worldY) {
  if (!fishing_ || !mapHasRole(currentMap, "bridge") || state_.evolutionCount < 1) return false;
  const double z = zoom > 0 ? zoom : 1;
  // Turns world coordinates back into screen ones, where the HUD is laid out: world x 300 with the
  // camera at 100 and zoom 2 gives 400.
  const double x = (worldX - cameraX) * z, y = (worldY - cameraY) * z;
  const FishingHudLayout layout = fishingHudLayout(screenWidth, screenHeight, getUserUiScale(desktopUiScale));
  const FishingHudHit hit = hitFishingHud(layout, x, y);
  if (hit.kind == FishingHudHit::Kind::Cast) {
    // The press counts as used even if the cast is refused, for example during the cooldown.
    startFishing();
    return true;
  }
  if (hit.kind == FishingHudHit::Kind::Slot) {
    const FishingState& f = state_.fishing;
    // Same order as the view's slots, since the hit's slot number indexes this array.
    const std::string items[4] = {findRod(f.equippedRodId).id, f.equippedBaitId.value_or(""),
                                  f.equippedHookId.value_or(""), f.equippedLureId};
    openFishingWindowOn(fishingSlotTab(hit.slot), items[hit.slot]);
    return true;
  }
  return false;
}

}  // namespace qwib
