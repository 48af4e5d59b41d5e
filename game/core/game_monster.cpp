// The castle monster's feeding as the game composes it.
#include <algorithm>
#include <cmath>
#include <string>

#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/companions/evolution_cinematics.h"
#include "game/companions/evolution_requirements.h"
#include "game/companions/evolve_button.h"
#include "game/companions/feeding_particles.h"
#include "game/companions/mobile_feed_button.h"
#include "game/companions/monster_feeding.h"
#include "game/companions/monster_manager.h"
#include "game/core/game.h"
#include "game/core/game_monster_host.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/i18n/localization.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/world/castle_stage.h"
#include "game/world/map_registry.h"

namespace qwib {
namespace {

using castle_stage::kMonsterHalfSize, castle_stage::kMonsterX, castle_stage::kMonsterY;
constexpr double kPigeonZoom = 2.2;
constexpr std::string_view kFlashId = "evolution-flash";

// A list text as its lines, a single text as one line; nothing when missing.
std::vector<std::string> textLines(std::string_view key) {
  const Json& value = translateKey(key);
  std::vector<std::string> lines;
  // Entries of a list that are not strings are skipped, so the result can be shorter than the
  // list.
  if (value.is_array()) {
    for (const Json& line : value)
      if (line.is_string()) lines.push_back(line.get<std::string>());
  } else if (value.is_string() && value.get<std::string>() != key) {
    // A text equal to its own key counts as missing and gives no lines, so the raw key is not
    // shown as dialogue.
    lines.push_back(value.get<std::string>());
  }
  return lines;
}

}  // namespace

// Builds the dialogue, the evolution cinematics, the two buttons and the feeding particles. The
// callbacks look up monsterManager_ and monsterFeeding_ when they run, so those must exist by the
// first call, though not necessarily before this method.
void Game::createMonsterStory() {
  Dom& dom = *browser_.dom;
  dialogue_ = std::make_unique<DialogueManager>(dom, *browser_.timers, [this] { updateMapArrows(); });
  EvolutionCinematics::Host host;
  host.showDialogue = [this](std::vector<std::string> lines, std::function<void()> onDone) {
    dialogue_->showCinematicDialogue(std::move(lines), std::move(onDone));
  };
  host.lines = [](std::string_view key) { return textLines(key); };
  host.translate = [](std::string_view key) { return translateText(key); };
  host.freezePlayer = [this](bool frozen) {
    playerFrozen_ = frozen;
    // Input is cleared only when the freeze begins, so that what was held at that moment does not
    // go on acting; unfreezing leaves the input alone.
    if (frozen) input_.clearImmediateState(state_.player.x, state_.player.y);
  };
  host.clearInput = [this] { input_.clearImmediateState(state_.player.x, state_.player.y); };
  host.zoomOnPigeon = [this, &dom](bool zoomed) {
    if (!zoomed) {
      // Only the transform is removed. The transition and the origin set below stay on the canvas,
      // so zooming out also glides over three seconds around the same point.
      dom.setStyle(kCanvasId, "transform", "");
      return;
    }
    // The bird's place on the canvas becomes the centre of the scaling, so it stays put while the
    // picture grows. With the player at 500, the camera at 300 and a zoom of 2, x is 400 pixels.
    const double x = (state_.player.x - cameraX) * zoom, y = (state_.player.y - cameraY) * zoom;
    dom.setStyle(kCanvasId, "transition", "transform 3s cubic-bezier(0.1, 0.2, 0.3, 1)");
    dom.setStyle(kCanvasId, "transform-origin", std::to_string(x) + "px " + std::to_string(y) + "px");
    dom.setStyle(kCanvasId, "transform", "scale(" + std::to_string(kPigeonZoom) + ")");
  };
  host.showEvolvingMonster = [this] {
    // The evolving row plays to its end, then the monster takes its new look.
    castleMonster_.isEvolving = true;
    castleMonster_.anim.row = 1;
    // Frame and timer go back to 0 so that the evolving row starts at its beginning, wherever the
    // previous animation stood.
    castleMonster_.anim.frame = 0;
    castleMonster_.anim.timer = 0;
    // If the evolving sheet is not available, the monster keeps the sprite it has.
    if (ImageId evolving = assets_->sheet("monsterEvoSprite")) castleMonster_.sprite = evolving;
  };
  host.pigeonSays = [this](std::string_view text, double seconds) { pigeonSpeech_.say(text, seconds); };
  host.performEvolutionReset = [this] { monsterManager_->performEvolutionReset(); };
  evolutionCinematics_ = std::make_unique<EvolutionCinematics>(dom, *browser_.timers, std::move(host));
  mobileFeedButton_ =
      std::make_unique<MobileFeedButton>(dom, MobileFeedButton::Host{
                                                  [this] { monsterFeeding_->press(); },
                                                  [this] { monsterFeeding_->release(); },
                                                  [this] {
                                                    // The third callback gives a single portion, apart
                                                    // from the press and release of a hold, so it asks
                                                    // canFeed itself first.
                                                    if (monsterFeeding_->canFeed())
                                                      monsterFeeding_->feedMonster(MonsterFeeding::PRESS_PERCENT);
                                                  },
                                              });
  evolveButton_ = std::make_unique<EvolveButton>(dom, [this] { startEvolution(); });
  feedingParticles_ = std::make_unique<FeedingParticles>(FeedingParticles::Host{
      [this] {
        // Worked out on each request, so the particles use the current camera and zoom.
        return Vec2{(kMonsterX - cameraX) * zoom, (kMonsterY - cameraY) * zoom};
      },
      [this] { return random_.next(); },
  });
}

void Game::updateMobileFeedButton() {
  MobileFeedButton::View view;
  // The button needs the mobile layout, a monster that can be fed and an evolution display that
  // has not faded out. Otherwise the view keeps its defaults and progress is not read.
  view.show = usesMobileLayout() && shouldShowFeedButton() && evolutionCinematics_->evolutionUIAlpha() > 0;
  if (view.show) {
    const double progress = std::clamp(monsterManager_->getEvolutionProgress(), 0.0, 100.0);
    view.ready = progress >= 100 && monsterManager_->canEvolveCurrentStage();
    // Rounded down, so 99.9 shows as 99 and the button reads 100 only when the monster is full.
    view.percent = static_cast<int>(std::floor(progress));
  }
  mobileFeedButton_->update(view);
}

// Collects the inputs for each frame, on other maps too, and leaves the decision to the button;
// onCastle tells it when the player is elsewhere.
void Game::updateEvolveButton() {
  EvolveButton::Inputs in;
  in.onCastle = currentMap == map_id::kCastle;
  in.talkedToMonster = state_.hasTalkedToMonster;
  in.mobileLayout = usesMobileLayout();
  in.progress = monsterManager_->getEvolutionProgress();
  in.canEvolveStage = monsterManager_->canEvolveCurrentStage();
  in.canEvolveFurther = canEvolveFurther(state_.evolutionCount, monsterHost_->castleMonsterRescued());
  in.cinematicActive = isEvoCinematicActive();
  in.uiAlpha = evolutionCinematics_->evolutionUIAlpha();
  evolveButton_->update(in);
}

void Game::spawnFeedingParticles(std::string_view type, int count) { feedingParticles_->spawn(type, count); }

// False as long as createMonsterStory has not built the cinematics.
bool Game::isEvoCinematicActive() const { return evolutionCinematics_ && evolutionCinematics_->active(); }

// The manager decides which cinematic fits, and None means that no evolution starts. A held feed
// is released before the scene so that feeding does not run on under it. The reset is not done
// here: the cinematics were given performEvolutionReset for that.
bool Game::startEvolution() {
  const EvolutionCinematic kind = monsterManager_->evolvePigeon(isEvoCinematicActive());
  if (kind == EvolutionCinematic::None) return false;
  monsterFeeding_->release();
  return evolutionCinematics_->start(kind, state_.evolutionCount);
}

// Clears what an evolution does not keep. The levels and currencies go first and the tree, badges
// and currency display are refreshed after them, so that they show the emptied state. Moving the
// bird and saving wait for the timer at the end.
void Game::onEvolutionReset() {
  GameState& s = state_;
  // The sparrow first: the legacy nodes it reads may go with the nodes below.
  resetSparrowForEvolution();
  offline_->resetOfflineProgressForEvolution(browser_.timers->wallClockMs());
  // Levels: the permanent shop rows outside the mine tab, and the nodes an evolution keeps.
  std::vector<std::string> gone;
  // The ids are gathered first and erased afterwards, because erasing during the loop could
  // disturb the entries being walked.
  for (const auto& [id, level] : s.upgrades.entries())
    if (!keepsShopLevelThroughEvolution(id)) gone.push_back(id);
  for (const std::string& id : gone) s.upgrades.erase(id);
  // A copy, since the loop below sets and erases nodes in the same collection.
  std::vector<std::pair<std::string, double>> nodes = s.sunflowerUpgrades.entries();
  for (const auto& [id, level] : nodes) {
    // A node may come through with the level it is given here, which need not be its old one; a
    // node without a result is removed.
    if (auto kept = sunflowerLevelAfterEvolution(id, level))
      s.sunflowerUpgrades.set(id, *kept);
    else
      s.sunflowerUpgrades.erase(id);
  }
  resetNestForEvolution();
  resetMineForEvolution();
  for (std::string_view currency :
       {"popcorn", "goldenPopcorn", "echoPopcorn", "goldenFeathers", "sunflowerSeeds", "monetariaMoneta"})
    s.resources.set(currency, 0);
  resetFishingForEvolution();
  // The best cascade belongs to the ended run, so it starts again from 0.
  s.goldenCascadeBestReqwib = 0;
  popcorn_->system().clear();
  currencyRates().reset();
  feedingParticles_->clear();
  castleMonster_.selectSprite();
  updateUpgradeTree(true);
  updateTabBadges(true);
  forceUpdateCurrencyHUD();

  // The white flash; under it the bird goes back to the meadow and the game saves.
  Dom& dom = *browser_.dom;
  // An element left from an earlier flash is used again. A new one goes into the game area, or
  // into the body if there is no such area.
  if (!dom.exists(kFlashId)) dom.createElement(dom.exists("game-area") ? "game-area" : Dom::kBody, "div", kFlashId);
  dom.setAttribute(kFlashId, "class", "evolution-flash");
  dom.setStyle(kFlashId, "opacity", "1");
  // One second under full white hides the move. The captured dom refers to the object held by
  // browser_, not to a local, so it is still valid when the timers fire after this method has
  // returned.
  browser_.timers->setTimeout(1000, [this, &dom] {
    if (currentMap != map_id::kMeadow) travel_.startMapTransition(-1, map_id::kMeadow);
    // The centre is set whether or not a map change was needed, so a bird already in the meadow is
    // moved too. The save comes after this and stores the new position.
    state_.player.x = worldWidth / 2;
    state_.player.y = worldHeight / 2;
    updateMapArrows();
    save(true);
    dom.setStyle(kFlashId, "transition", "opacity 0.8s");
    dom.setStyle(kFlashId, "opacity", "0");
    // The 800 milliseconds match the 0.8 second fade, so the element goes once it is invisible.
    browser_.timers->setTimeout(800, [&dom] {
      if (dom.exists(kFlashId)) dom.removeElement(kFlashId);
    });
  });
}

void Game::feedMonster(double percent) { monsterFeeding_->feedMonster(percent); }

// 100 to the left of the monster with a width of 200, so the button is centred on it. The press
// test and the hover test share this rectangle and must keep doing so, or the button would light
// up in one place and react in another.
RenderRect Game::getCastleFeedButtonBounds() const { return {kMonsterX - 100, 560, 200, 40}; }

bool Game::shouldShowFeedButton() const {
  // Feeding needs the first talk and ends at the fifth evolution: a count of 4 still shows the
  // button, a count of 5 does not.
  return currentMap == map_id::kCastle && state_.hasTalkedToMonster && state_.evolutionCount < 5;
}

// Returns true when the castle has used the press. The feed button is tested before the monster.
bool Game::handleCastlePointerDown(double worldX, double worldY) {
  if (currentMap != map_id::kCastle) return false;
  if (shouldShowFeedButton()) {
    const RenderRect b = getCastleFeedButtonBounds();
    if (worldX >= b.x && worldX <= b.x + b.w && worldY >= b.y && worldY <= b.y + b.h) {
      monsterFeeding_->press();
      return true;
    }
  }
  // A square around the monster's centre, open to presses only before the first talk. While a
  // dialogue or a cinematic runs, the press is taken without starting the talk again.
  if (std::abs(worldX - kMonsterX) <= kMonsterHalfSize && std::abs(worldY - kMonsterY) <= kMonsterHalfSize &&
      !state_.hasTalkedToMonster) {
    // The first talk: afterwards the monster may be fed.
    if (dialogue_->active() || isEvoCinematicActive()) return true;
    // The flag is set and saved when the dialogue ends, not when it opens, so a talk that is
    // broken off can be started again.
    dialogue_->showCinematicDialogue(textLines("monster.dialogue"), [this] {
      state_.hasTalkedToMonster = true;
      save(true);
    });
    return true;
  }
  return false;
}

// Fills the panel with the list of stages or, while the feed button is hovered, with the cost of
// the next evolution. Both flags are read from the context, so the caller must set them first.
void Game::fillStagePanel(RenderContext& c) {
  if (!c.shouldShowFeedButton) return;
  const double evolution = state_.evolutionCount;
  const bool rescued = monsterHost_->castleMonsterRescued();
  CastleStagePanel panel;
  panel.showRequirements = c.feedButtonHovered;
  if (!panel.showRequirements) {
    static constexpr const char* kStages[] = {"alpha", "beta", "gamma", "delta", "omega"};
    for (int n = 1; n <= 6; ++n) {
      MonsterStageRow row;
      const std::string stage = std::to_string(n);
      std::string name;
      // The table names five stages, so the index n - 1 is valid only up to 5; the sixth takes its
      // texts from other keys.
      if (n <= 5) {
        const std::string base = "monster.evos." + std::string(kStages[n - 1]);
        name = translateText(base + ".name");
        row.bonus = translateText(base + ".bonus");
      } else {
        name = translateText("misc.monsterEvolutionSixName");
        row.bonus = translateText(rescued ? "misc.monsterEvolutionSixBonus" : "misc.rescueObjective");
      }
      row.title = formatText("monster.stageTitle", {{"value", stage}, {"name", name}}).text;
      if (n == 6 && !rescued) row.title += " [" + translateText("ui.locked") + "]";
      // With an evolution count of 2, stages 1 and 2 are Reached, stage 3 is Next and stages 4 to
      // 6 are Later.
      row.status = evolution >= n       ? MonsterStageRow::Status::Reached
                   : evolution + 1 == n ? MonsterStageRow::Status::Next
                                        : MonsterStageRow::Status::Later;
      panel.stages.push_back(std::move(row));
    }
    c.castleStagePanel = std::move(panel);
    return;
  }
  // Names the stage being worked towards, one above the current count: a count of 2 shows 3.
  panel.summaryStage =
      formatText("monster.evolutionSummaryStage", {{"value", std::to_string(static_cast<int>(evolution) + 1)}}).text;
  panel.summaryReset = translateText("monster.evolutionSummaryReset");
  // The currencies the evolution empties: popcorn always, the others once met.
  std::string items = translateText("currencies.popcorn");
  for (std::string_view key : {"goldenPopcorn", "goldenFeathers", "sunflowerSeeds", "monetariaMoneta"}) {
    const Json* held = state_.resources.find(key);
    // A currency that is absent or stands at 0 is left out, so the list names only what the player
    // would really lose.
    if (!held || !(readAmount(*held) > Decimal(0))) continue;
    items += ", " + translateText("currencies." + std::string(key));
  }
  panel.summaryLines.push_back(formatText("monster.evolutionSummaryCurrencies", {{"items", items}}).text);
  panel.summaryLines.push_back(translateText("monster.evolutionSummaryTemporaryUpgrades"));
  const EvolutionRequirements r = getEvolutionRequirements(evolution);
  const MonsterFed fed = monsterHost_->fed();
  const struct {
    double target, current;
    const char* label;
    const char* colour;
    const char* icon;
  } cells[] = {{r.popcorn, fed.popcorn, "currencies.popcorn", "#4a90e2", "popcornIcon"},
               {r.feathers, fed.feathers, "currencies.goldenFeathers", "#ffd700", "feathersIcon"},
               {r.seeds, fed.seeds, "currencies.sunflowerSeeds", "#6b8c42", "seedsIcon"},
               {r.fish, fed.fish, "currencies.fishCaught", "#4cc9f0", "fishCaughtIcon"},
               {r.twigs, fed.twigs, "currencies.twigs", "#b88145", "twigsIcon"},
               {r.moneta, fed.moneta, "currencies.monetariaMoneta", "#94d2bd", "monetaIcon"}};
  for (const auto& cell : cells) {
    // A target of 0 means that nothing is asked of this kind. Skipping it also keeps the division
    // below from dividing by zero.
    if (!(cell.target > 0)) continue;
    // The text shows the true amounts while the bar stops at full: 150 fed of 100 reads as 150 /
    // 100 with a bar of 1.
    panel.cells.push_back({translateText(cell.label),
                           formatNum(Decimal(cell.current)) + " / " + formatNum(Decimal(cell.target)),
                           std::clamp(cell.current / cell.target, 0.0, 1.0), cell.colour, assets_->sheet(cell.icon)});
  }
  c.castleStagePanel = std::move(panel);
}

void Game::releaseHeldActions() {
  // Tested because a release may be asked for before the feeding exists.
  if (monsterFeeding_) monsterFeeding_->release();
}

// Hands the castle's state to the renderer. The two buttons are updated before the map test, on
// every map, so that they also learn when the player has left the castle.
void Game::fillCastlePanels(RenderContext& c) {
  updateMobileFeedButton();
  updateEvolveButton();
  c.shouldShowFeedButton = shouldShowFeedButton();
  c.showSatisfactionBar = c.shouldShowFeedButton;
  c.showNextUpdateSign = currentMap == map_id::kCastle && state_.evolutionCount == 6;
  if (c.showNextUpdateSign) {
    c.wallClockMs = browser_.timers ? browser_.timers->wallClockMs() : 0;
    c.nextUpdateTitle = translateText("misc.nextUpdateTitle");
    c.nextUpdateDayUnit = translateText("misc.nextUpdateDayUnit");
    c.nextUpdateSoon = translateText("misc.nextUpdateSoon");
  }
  // The fields below are filled only in the castle; elsewhere the context keeps what it came with.
  if (currentMap != map_id::kCastle) return;
  c.evolutionUIAlpha = evolutionCinematics_->evolutionUIAlpha();
  c.hideEvolutionUI = c.evolutionUIAlpha <= 0;
  c.monsterAlpha = evolutionCinematics_->monsterAlpha();
  // Borrowed from feedingParticles_, not copied, so the context must not outlive it.
  c.feedingParticles = &feedingParticles_->particles;
  c.evolutionPortalFrame = evolutionCinematics_->portalFrame();
  c.evolutionPortalSprite = assets_->sheet("evolutionPortalSprite");
  c.evolutionBeamSprite = assets_->sheet("evolutionBeamSprite");
  c.evolutionBeamFrame = evolutionCinematics_->beamFrame();
  c.evolutionShake = evolutionCinematics_->shakeAmplitude();
  const double progress = std::clamp(monsterManager_->getEvolutionProgress(), 0.0, 100.0);
  c.monsterFeedProgress = progress / 100;
  c.canEvolve = monsterManager_->canEvolveCurrentStage();
  c.isHoldingFeed = monsterFeeding_->isHoldingFeed;
  const RenderRect b = getCastleFeedButtonBounds();
  c.feedButtonPos = b;
  const double mx = input_.mouseX(), my = input_.mouseY();
  // Must be set before fillStagePanel, which chooses between its two contents by this flag. The
  // edges count as inside, as they do for the press.
  c.feedButtonHovered = mx >= b.x && mx <= b.x + b.w && my >= b.y && my <= b.y + b.h;
  const bool full = progress >= 100;
  // Three cases: not full asks for more feeding, full with an evolution open offers it, and full
  // without one says that the next stage is locked.
  c.feedButtonText = translateText(!full         ? "monster.holdToFeed"
                                   : c.canEvolve ? "monster.evolve"
                                                 : "messages.nextStageLocked");
  fillStagePanel(c);
  // Rounded down like the mobile button, so the two show the same number and 100 appears only at
  // full.
  const std::string percent = std::to_string(static_cast<int>(std::floor(progress)));
  c.satisfactionText = full && c.canEvolve ? translateText("monster.completed")
                                           : formatText("monster.satisfaction", {{"value", percent}}).text;
}

}  // namespace qwib
