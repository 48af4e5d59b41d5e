// The red panda in the game: its manager over the saved record, its step, the introduction
// on entering the twig room, the name window, the clicks of the room, what a frame draws of
// it, and the economy's nap and time-away hooks. The nest's members of its host ask the nest
// manager.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/browser/browser.h"
#include "game/companions/red_panda.h"
#include "game/companions/red_panda_name_window.h"
#include "game/companions/red_panda_state.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/update_step_table.h"
#include "game/i18n/localization.h"
#include "game/nest/nest_state.h"
#include "game/render/game_assets.h"
#include "game/nest/nest_manager.h"
#include "game/render/render_context.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/hud/companions_menu.h"
#include "game/world/map_registry.h"
#include "game/world/player_motion.h"

namespace qwib {

namespace {

// Stands between the red panda's manager and the game. Answers are looked up in the game at each
// call instead of being cached, so they follow the live state; the only things kept here are the
// name window's pointer and the table that turns tree ids into numbers.
class GameRedPandaHost final : public RedPandaHost {
 public:
  explicit GameRedPandaHost(Game& game) : game_(game) {}

  // A reference into the saved game state, so whatever the manager changes through it is already
  // in the record when a save is requested.
  RedPandaState& panda() override { return game_.state().redPanda; }
  // The larger of the saved tier and the nest manager's live one.
  double nestTier() const override {
    // A NaN or infinite saved tier counts as 0, and a fraction is cut down, so 2.7 reads as 2.
    // Without a nest manager this saved value is the whole answer.
    const double saved = std::floor(finiteOrZero(nestTierOf(game_.state().nest)));
    const NestManager* nest = game_.nestManager();
    return nest ? std::max(saved, static_cast<double>(nest->tier())) : saved;
  }
  int currentMap() const override { return game_.currentMap; }
  double playerX() const override { return game_.state().player.x; }
  double playerY() const override { return game_.state().player.y; }
  double pigeonMaxSpeed() const override {
    // The two upgrades multiply: with both owned the result is 1.3 * 1.15 = 1.495 times the base
    // speed.
    double speed = PlayerMotion::BASE_MAX_SPEED;
    if (game_.hasSunflowerUpgrade("d_swift_wings")) speed *= 1.3;
    if (game_.hasSunflowerUpgrade("d_platinum_wings")) speed *= 1.15;
    return speed;
  }
  Random& random() override { return game_.random(); }
  double screenWidth() const override { return game_.screenWidth; }
  void worldToScreen(double worldX, double worldY, double& screenX, double& screenY) const override {
    // A zoom of zero or below is taken as 1, so the point never collapses or flips. With the
    // camera at 100 and zoom 2, world x 300 lands on screen x 400.
    const double z = game_.zoom > 0 ? game_.zoom : 1;
    screenX = (worldX - game_.cameraX) * z;
    screenY = (worldY - game_.cameraY) * z;
  }

  void playClick() override {
    if (SoundManager* sound = game_.soundManager()) sound->playClick();
  }
  void floatText(std::string_view text, double x, double y, std::string_view color) override {
    game_.showFloatText(text, x, y, color, "", "float-text float-text-centered");
  }
  void requestSave() override { game_.requestSave(); }
  void refreshCompanionsButton() override { game_.companionsMenu().refresh(); }
  bool dialogueActive() const override { return game_.dialogueManager().active(); }
  void showCinematicDialogue(std::vector<std::string> lines, std::function<void()> onDone) override {
    game_.dialogueManager().showCinematicDialogue(std::move(lines), std::move(onDone));
  }
  bool namePromptOpen() const override { return window && window->isOpen(); }
  void openNamePrompt() override {
    if (window) window->open();
  }

  // --- the nest's forest (the panda knows its tree by a number, the nest by its id) ---
  std::optional<RedPandaForestTarget> getForestCompanionMoveTarget(double x, double y, double playerX, double playerY,
                                                                   std::optional<int> lastTargetId) override {
    NestManager* nest = game_.nestManager();
    if (!nest) return std::nullopt;
    // The nest expects a tree id, so the panda's last number is turned back into one. With no last
    // target, or a number outside the table, the preference passed is an empty string.
    const std::string preferred = lastTargetId ? treeId(*lastTargetId) : std::string();
    const std::optional<NestPoint> stand =
        nest->getForestCompanionMoveTarget(x, y, playerX, playerY, game_.nestForestContext(false), preferred);
    if (!stand) return std::nullopt;
    // The tree it stands at: the ripe standing one nearest its stand point.
    const NestRenderTree* tree = nullptr;
    // This value means nothing until a first tree is taken; the test on the null pointer below
    // accepts that one at any distance. On equal distances the earlier tree stays.
    double best = 0;
    for (const NestRenderTree& t : nest->getRenderableForestTrees()) {
      if (!t.mature || t.felled || t.hp <= 0) continue;
      const double d = std::hypot(t.x - stand->x, t.y - stand->y);
      if (!tree || d < best) {
        tree = &t;
        best = d;
      }
    }
    // A stand point alone is not enough: with no ripe standing tree there is no trunk position or
    // number to give, so the panda gets no target.
    if (!tree) return std::nullopt;
    RedPandaForestTarget target;
    target.x = stand->x;
    target.y = stand->y;
    target.treeX = tree->x;
    // Numbering the tree here also enters it in the table, which is what lets the next call hand
    // the same tree back as the preferred one.
    target.targetId = treeNumber(tree->id);
    return target;
  }
  void applyBackgroundCompanionWork(double dt, double share) override {
    if (NestManager* nest = game_.nestManager()) nest->applyBackgroundCompanionWork(dt, share);
  }
  double getEstimatedCompanionTwigGenPerSecond() const override {
    const NestManager* nest = game_.nestManager();
    return nest ? nest->getEstimatedTwigGenPerSecond("companion") : 0;
  }
  void syncBackgroundCompanionTreeWork(double seconds) override {
    if (NestManager* nest = game_.nestManager()) nest->syncBackgroundCompanionTreeWork(seconds);
  }

  // A number is the id's position in the table plus one, so the first id gets 1 and 0 is never
  // given out. An id still in the table gets its present number again instead of a second entry.
  int treeNumber(const std::string& id) {
    auto it = std::find(treeIds_.begin(), treeIds_.end(), id);
    if (it != treeIds_.end()) return static_cast<int>(it - treeIds_.begin()) + 1;
    // Felled trees never come back under their id: the table stays short.
    if (treeIds_.size() >= 64) treeIds_.erase(treeIds_.begin(), treeIds_.begin() + 32);
    treeIds_.push_back(id);
    return static_cast<int>(treeIds_.size());
  }
  // The reverse lookup. The range check comes before the index, so 0, a negative number or one
  // past the end gives an empty string instead of reading outside the vector.
  std::string treeId(int number) const {
    return number >= 1 && number <= static_cast<int>(treeIds_.size()) ? treeIds_[number - 1] : std::string();
  }

  // Borrowed from GameRedPanda, which owns the window. It stays null until createRedPanda has
  // built one, and until then the prompt counts as closed and opening it does nothing.
  RedPandaNameWindow* window = nullptr;

 private:
  static double finiteOrZero(double v) { return std::isfinite(v) ? v : 0; }
  Game& game_;
  std::vector<std::string> treeIds_;
};

}  // namespace

// The order of the members matters: the manager is constructed from the host, so the host must be
// declared first. The view lives here because the render record keeps only a pointer to it.
struct Game::GameRedPanda {
  explicit GameRedPanda(Game& game) : host(game), manager(host) {}
  GameRedPandaHost host;
  RedPandaManager manager;
  std::unique_ptr<RedPandaNameWindow> window;
  std::unique_ptr<FunctionStep> arrival;
  RedPandaView view;
};

// The deletion is defined below the struct because it needs the complete type to run the members'
// destructors.
void Game::GameRedPandaDeleter::operator()(GameRedPanda* panda) const { delete panda; }

// Built on first use, so callers need not wait for createRedPanda; that call adds the steps and
// the name window to the same object.
RedPandaManager& Game::redPanda() {
  if (!redPanda_) redPanda_.reset(new GameRedPanda(*this));
  return redPanda_->manager;
}

RedPandaHost& Game::redPandaHost() {
  // Called only for its effect of building the object, without which the next line could
  // dereference null.
  redPanda();
  return redPanda_->host;
}

const std::optional<RedPandaForestTarget>& Game::redPandaForestTarget() { return redPanda().forestTarget(); }

std::string Game::redPandaForestTreeId(int targetId) {
  redPanda();
  return redPanda_->host.treeId(targetId);
}

// Needs the step table to exist. Without a page or a dialogue manager no window is made, and the
// arrival step below then never starts the introduction.
void Game::createRedPanda() {
  RedPandaManager& panda = redPanda();
  panda.registerSteps(*steps_);
  Dom* dom = browser_.dom;
  if (dom && dialogue_) {
    const std::string parent = dom->exists("game-area") ? "game-area" : std::string(Dom::kBody);
    // The typed name is passed on raw; the manager's confirmRedPandaName decides what becomes of
    // it.
    redPanda_->window = std::make_unique<RedPandaNameWindow>(
        *dom, parent, [this](const std::string& raw) { redPanda().confirmRedPandaName(raw); });
    redPanda_->host.window = redPanda_->window.get();
  }
  // The arrival in the twig room, among the map tutorials, until the panda was met.
  redPanda_->arrival = std::make_unique<FunctionStep>([this](double) {
    // Checked on each run of the step, not just on entry. The handler can therefore be called many
    // times in a row while the room is open, until introSeen is set in the record.
    if (currentMap == map_id::kTwigNestRoom && !isTransitioning && dialogue_ && redPanda_->window &&
        !state_.redPanda.introSeen) {
      redPanda().handleRedPandaNestRoomArrival();
    }
    return true;
  });
  // The table is handed a reference while redPanda_ keeps ownership, so the step has to live as
  // long as the table may run it.
  steps_->add(UpdateStepId::MapTutorials, *redPanda_->arrival);
}

bool Game::handleRedPandaPointerDown(double worldX, double worldY) {
  return redPanda().handleRedPandaClick(worldX, worldY);
}

bool Game::isOverRedPanda(double worldX, double worldY) {
  RedPandaManager& panda = redPanda();
  // The room's controls count as well as the panda's body, so the pointer is over it in either
  // case.
  return panda.getRedPandaRoomControlAt(worldX, worldY) || panda.isPointInsideRedPanda(worldX, worldY);
}

void Game::fillRedPandaView(RenderContext& c) {
  // Cleared before the early return, so a map without the panda does not keep drawing the view of
  // an earlier frame.
  c.redPanda = nullptr;
  RedPandaManager& manager = redPanda();
  const RedPandaState& p = state_.redPanda;
  const bool shown = manager.isRedPandaShownOn(currentMap);
  // Independent of whether the panda is shown: once it has been met, the controls stay in the twig
  // room even while the panda itself is elsewhere.
  const bool roomControls = currentMap == map_id::kTwigNestRoom && p.introSeen;
  if (!shown && !roomControls) return;
  if (shown) c.redPandaSprite = assets_->sheet("redPandaSprite");
  RedPandaView& v = redPanda_->view;
  v.shown = shown;
  v.x = p.x;
  v.y = p.y;
  v.facingRight = p.facingRight;
  v.action = p.action;
  v.actionTimer = p.actionTimer;
  v.petTimer = p.petTimer;
  v.playTimer = p.playTimer;
  v.introSeen = p.introSeen;
  v.named = p.named;
  // The default name is translated at each fill and never written to the record, so an unnamed
  // panda follows the current language.
  v.name = p.named ? p.name : translateText("misc.redPandaDefaultName");
  v.mode = p.mode;
  v.roomControls = roomControls;
  if (roomControls) {
    v.helpLabel = translateText("misc.redPandaControlHelp");
    v.napLabel = translateText("misc.redPandaControlNap");
    // Only "assist" gives the helping line; every other mode value falls to the bonus line.
    v.statusLine = translateText(p.mode == "assist" ? "misc.redPandaOutHelping" : "misc.redPandaChillBonus");
  }
  c.redPanda = &v;
}

// --- the economy's hooks ---

double GameEconomyHost::redPandaNapMultiplier() const { return redPandaNapMultiplierOf(state_->redPanda); }
bool GameEconomyHost::redPandaAssisting() const { return redPandaAssistingOf(state_->redPanda); }
// Goes through redPandaHost(), so the first call may build the panda; the rate is 0 while there is
// no nest manager.
double GameEconomyHost::companionTwigRatePerSecond() const {
  return game_.redPandaHost().getEstimatedCompanionTwigGenPerSecond();
}

double GameFieldHost::redPandaNapMultiplier() const { return redPandaNapMultiplierOf(game_.state().redPanda); }

}  // namespace qwib
