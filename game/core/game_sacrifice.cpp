// The sacrifice altar in the game: its host over the expedition's records, the parrot's wallet and
// its auras; the room's step (timers, flights, the hold and every way it ends); the presses, keys
// and cursor of map 8; the ready button; the frame's room view; the milestone factors the parrot,
// the popcorn and the chests read; and the load's repair of both sacrifice records.
#include <algorithm>
#include <cmath>

#include "game/audio/sound_manager.h"
#include "game/base/decimal.h"
#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/update_step_table.h"
#include "game/data/artifact_catalogue.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/parrot_rewards.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_skills.h"
#include "game/parrot/parrot_texts.h"
#include "game/parrot/sacrifice_altar.h"
#include "game/parrot/sacrifice_milestones.h"
#include "game/render/game_assets.h"
#include "game/render/render_context.h"
#include "game/render/sacrifice_room_renderer.h"
#include "game/render/sacrifice_room_view.h"
#include "game/render/sprite_sheet_frames.h"
#include "game/ui/hud/floating_button_layout.h"
#include "game/ui/hud/hud.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The same id serves the show rule, the creation, the press filter and the text updates, so they
// have to share this constant.
constexpr std::string_view kReadyButtonId = "sacrifice-ready-btn";
constexpr std::string_view kMythicAuraId = "mythic_spirit_trash";


// A rectangle that is not set contains nothing. Both edges count as inside: with x 10 and w 20,
// the points from 10 to 30 hit.
bool insideRect(const std::optional<RenderRect>& r, double x, double y) {
  return r && x >= r->x && x <= r->x + r->w && y >= r->y && y <= r->y + r->h;
}

// Measures from the centre, so half the width and half the height are allowed to each side, edges
// included.
bool insideAltar(double x, double y) {
  return std::abs(x - SACRIFICE_ALTAR_CENTER_X) <= SACRIFICE_ALTAR_WIDTH / 2 &&
         std::abs(y - SACRIFICE_ALTAR_CENTER_Y) <= SACRIFICE_ALTAR_HEIGHT / 2;
}

// The search goes on behind the inserted text, so a replacement that contains the pattern is not
// replaced again: putting "{x}1" for "{x}" in "a{x}b" ends as "a{x}1b". The pattern must not be
// empty, because an empty one matches at every position.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The altar's way into the game. It holds no amounts of its own: the records belong to the
// expedition manager, the skill points to the parrot's state and the auras to the parrot manager.
// Only the stacking of messages is remembered here.
class GameSacrificeAltarHost final : public SacrificeAltarHost {
 public:
  explicit GameSacrificeAltarHost(Game& game) : game_(game) {}

  Json& sacrificeRecord() override { return game_.expeditionManager().record().sacrifice; }
  Json& mythicRecord() override {
    std::optional<Json>& m = game_.expeditionManager().record().mythicSacrifice;
    // A missing or malformed record is replaced by an empty object at this point, so even a caller
    // that only wants to read leaves an object behind.
    if (!m || !m->is_object()) m = Json::object();
    return *m;
  }
  double parrotReqwibs() const override { return parrotReqwibCount(game_.state().parrot); }
  double availableSkillPoints() const override { return spendableParrotSkillPoints(game_.state().parrot); }
  void spendSkillPoints(double points) override { subtractParrotSkillPoints(game_.state().parrot, Decimal(points)); }
  double spiritAuraOwned() const override {
    ParrotManager* p = game_.parrotManager();
    // Without a parrot manager the altar sees 0 owned, and the spending calls below answer false,
    // so nothing can be paid.
    return p ? p->getSpiritTrashCount() : 0;
  }
  bool spendSpiritAura(double amount) override {
    ParrotManager* p = game_.parrotManager();
    return p && p->consumeSpiritTrash(amount);
  }
  double mythicAuraOwned() const override {
    ParrotManager* p = game_.parrotManager();
    return p ? p->getAuraCount(kMythicAuraId) : 0;
  }
  bool spendMythicAura(double amount) override {
    ParrotManager* p = game_.parrotManager();
    // The amount owned is compared first, so consumeAura is not asked for more than there is.
    return p && p->getAuraCount(kMythicAuraId) >= amount && p->consumeAura(kMythicAuraId, amount);
  }
  bool addMythicAura(double amount) override {
    ParrotManager* p = game_.parrotManager();
    return p && p->addAuraById(kMythicAuraId, amount);
  }
  void say(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values,
           std::string_view color) override {
    std::string text = translateText(key);
    // Placeholders are written as the name in braces and filled in the order of the list, each
    // over the text already filled by the ones before it.
    for (const auto& [name, value] : values) text = replaceAll(std::move(text), "{" + name + "}", value);
    // Messages of one press stack upwards over the altar.
    const double now = game_.time();
    // Calls at most 0.05 apart on the game clock belong together; a longer gap starts again at
    // index 0. Since the time is renewed by each call, a chain of close messages keeps counting.
    if (now - lastSayTime_ > 0.05) sayIndex_ = 0;
    lastSayTime_ = now;
    // The index is used and then raised: the first message sits 90 above the altar's centre, the
    // second 72 and the third 54.
    game_.showFloatText(text, SACRIFICE_ALTAR_CENTER_X, SACRIFICE_ALTAR_CENTER_Y - 90 + 18 * sayIndex_++, color);
  }
  std::string formatNumber(double value) const override { return game_.formatNum(value); }
  void onBonusesChanged() override {
    // The parrot manager is told to refresh so that changed milestones reach the parrot's bonuses.
    if (ParrotManager* p = game_.parrotManager()) p->refreshParrotBonuses();
  }
  void requestSave() override {
    // Not a plain save request: the expedition's records have to be copied into the game state
    // first, which saveSacrificeRecords does.
    game_.saveSacrificeRecords();
  }
  // With no media service the answer is false, so the full motion is used.
  bool reducedMotion() const override { return game_.browser().media && game_.browser().media->prefersReducedMotion(); }
  double playerX() const override { return game_.state().player.x; }
  double playerY() const override { return game_.state().player.y; }
  double random() override { return game_.random().next(); }
  bool grantMythicRelic(std::string_view relicId) override {
    ParrotManager* p = game_.parrotManager();
    const ArtifactDefinition* relic = findArtifactById(relicId);
    // The inventory is tried last, after the manager and the relic are known to exist. A refusal
    // returns false before any text is shown, so the player is told of a relic only when it was
    // added.
    if (!p || !relic || !p->addArtifactToParrotInventory(*relic)) return false;
    game_.showFloatText("+ " + parrotItemDisplayName(*relic), game_.state().player.x, game_.state().player.y - 60,
                        "#dfbcee");
    return true;
  }

 private:
  Game& game_;
  // Starts below zero, so a first message at time 0 already counts as a new group.
  double lastSayTime_ = -1;
  int sayIndex_ = 0;
};

}  // namespace

// The host is declared before the altar because the altar is constructed from it. The view is kept
// here since the render record only points at it.
struct Game::GameSacrifice {
  explicit GameSacrifice(Game& game) : host(game), altar(host) {}
  GameSacrificeAltarHost host;
  SacrificeAltar altar;
  SacrificeRoomView view;
  std::unique_ptr<FunctionStep> step;
  // No step has run yet at -1, so a game that starts in the sacrifice room still counts as having
  // just entered it.
  int lastMap = -1;
  std::string readyLabel;
  double readyTimer = 0;
  bool travelToRoom = false;  // the ready button, pressed in a run: the room once the hub is reached
};

void Game::GameSacrificeDeleter::operator()(GameSacrifice* sacrifice) const { delete sacrifice; }

// Null as long as there is no expedition manager, otherwise built on the first call. After a
// non-null answer sacrifice_ is set as well, and several callers dereference it on that ground.
SacrificeAltar* Game::sacrificeAltar() {
  if (!expedition_) return nullptr;
  if (!sacrifice_) sacrifice_.reset(new GameSacrifice(*this));
  return &sacrifice_->altar;
}

// Computed afresh from the record and the parrot's current reqwib count, without going through the
// altar. That keeps it const and usable before the altar is built; with no expedition the default
// bonuses are returned.
SacrificeBonuses Game::sacrificeBonusesNow() const {
  if (!expedition_) return {};
  const Json& record = expedition_->record().sacrifice;
  return sacrificeBonuses(sacrificeStandingOf(record, parrotReqwibCount(state_.parrot)), record);
}

void Game::applySacrificeStatBonuses(ParrotExternalStatBonuses& external) const {
  const SacrificeBonuses b = sacrificeBonusesNow();
  external.milestoneAttackSpeedMultiplier = b.attackSpeed;
  external.milestoneMoveSpeedMultiplier = b.moveSpeed;
  if (!expedition_ || !expedition_->record().mythicSacrifice) return;
  // Set only from mythic level 1 upwards; below that, or without a mythic record, the caller's own
  // value stays as it was.
  if (readMythicSacrifice(*expedition_->record().mythicSacrifice).level >= 1) external.mythicFinalMultiplier = 1.2;
}

void Game::applySacrificeRewardModifiers(ParrotRewardModifiers& m) const {
  const SacrificeBonuses b = sacrificeBonusesNow();
  m.sacrificeSkillPointMultiplier = b.skillPoints;
  m.sacrificeChestChanceBonus = b.chestChanceBonus;
  // The names differ across the two structs: auraChance feeds the chest chance multiplier, while
  // chestChanceBonus goes into the separate bonus field above.
  m.sacrificeChestChanceMultiplier = b.auraChance;
  m.sacrificeAuraQuantityMultiplier = b.auraQuantity;
  m.sacrificeAuraRarityPromotionChance = b.promotion;
}

double Game::sacrificeSkillPointFactor() const { return sacrificeBonusesNow().skillPoints; }

double Game::sacrificeRadiusFactor() const { return sacrificeBonusesNow().radius; }

double GameEconomyHost::expeditionSacrificePopcornMultiplier() const { return game_.sacrificeBonusesNow().popcorn; }

double GameFieldHost::expeditionSacrificeSeedMultiplier() const { return game_.sacrificeBonusesNow().seeds; }

// Works on the state passed in, not on state_, for both the reqwib count and the refund. It
// changes the expedition's record in place, so the expedition must already hold the loaded data.
void Game::normalizeSacrificeOnLoad(GameState& state) {
  if (!expedition_) return;
  ExpeditionState& record = expedition_->record();
  const double reqwibs = parrotReqwibCount(state.parrot);
  // Migration comes first because the standing on the next line is worked out from the migrated
  // record.
  record.sacrifice = migrateSacrificeRecord(record.sacrifice);
  // The stored bonus is derived again at each load, so a saved value that no longer fits the
  // standing is overwritten.
  record.sacrifice["multiplierBonus"] = sacrificeBonuses(sacrificeStandingOf(record.sacrifice, reqwibs), record.sacrifice).multiplierBonus;
  // A save without a mythic record keeps none; it is not given an empty one here.
  if (!record.mythicSacrifice) return;
  MythicSacrificeRefund refund;
  const MythicSacrificeRecord mythic = readMythicSacrifice(*record.mythicSacrifice, &refund);
  // The normalized fields are written first and the loop then adds only the keys they lack, so
  // unknown fields of the saved object survive while the cleaned values win over the old ones.
  Json written = toJson(mythic);
  if (record.mythicSacrifice->is_object())
    for (auto it = record.mythicSacrifice->begin(); it != record.mythicSacrifice->end(); ++it)
      if (!written.contains(it.key())) written[it.key()] = it.value();
  record.mythicSacrifice = std::move(written);
  // The refund reported while reading goes to the parrot in the state being loaded, and is added
  // only when it is above 0.
  if (refund.skillPoints > 0) addParrotSkillPoints(state.parrot, Decimal(refund.skillPoints));
}

void Game::saveSacrificeRecords() {
  // The altar changes the expedition manager's own record, so the copy has to precede the request
  // or the save could miss the latest sacrifice.
  copyExpeditionIntoState();
  requestSave();
}

void Game::endSacrificeHold() {
  // Tests the pointer instead of calling sacrificeAltar(), so releasing a key never builds the
  // altar just to end a hold that cannot exist.
  if (sacrifice_) sacrifice_->altar.endHold();
}

// Answers true when the press was used by an arrow, the altar or the action button, and false for
// anything else. The rectangles come from the reused render record, so a press is judged by what
// that record last held.
bool Game::handleSacrificePointerDown(double worldX, double worldY) {
  if (currentMap != map_id::kSacrificeRoom) return false;
  SacrificeAltar* altar = sacrificeAltar();
  if (!altar) return false;
  if (insideRect(renderContextScratch_.sacrificeMilestonePageLeftArrow, worldX, worldY)) {
    // The page number is passed on without a bounds check here; setPage receives it as it is, also
    // for the arrow to the right.
    altar->setPage(altar->page() - 1);
    if (soundManager_) soundManager_->playClick();
    return true;
  }
  if (insideRect(renderContextScratch_.sacrificeMilestonePageRightArrow, worldX, worldY)) {
    altar->setPage(altar->page() + 1);
    if (soundManager_) soundManager_->playClick();
    return true;
  }
  if (insideAltar(worldX, worldY) || insideRect(renderContextScratch_.sacrificeActionButton, worldX, worldY)) {
    if (soundManager_) soundManager_->playClick();
    // A press only begins the hold; the altar's update in the step carries it on until something
    // calls endHold.
    altar->beginHold();
    return true;
  }
  return false;
}

std::optional<std::string> Game::sacrificeCursorAt(double worldX, double worldY) const {
  // Being const, this tests expedition_ directly, since sacrificeAltar() may have to build the
  // altar. The targets must stay the same as those of handleSacrificePointerDown, or the cursor
  // would promise a click that does nothing.
  if (currentMap != map_id::kSacrificeRoom || !expedition_) return std::nullopt;
  if (insideAltar(worldX, worldY) || insideRect(renderContextScratch_.sacrificeActionButton, worldX, worldY) ||
      insideRect(renderContextScratch_.sacrificeMilestonePageLeftArrow, worldX, worldY) ||
      insideRect(renderContextScratch_.sacrificeMilestonePageRightArrow, worldX, worldY))
    return std::string("pointer");
  return std::nullopt;
}

// The altar and its action button take a held press; the page arrows stay taps.
bool Game::isSacrificeHoldTarget(double worldX, double worldY) const {
  if (currentMap != map_id::kSacrificeRoom || !expedition_) return false;
  return insideAltar(worldX, worldY) || insideRect(renderContextScratch_.sacrificeActionButton, worldX, worldY);
}

// Expects the step table, the HUD and the page to exist already, as they are used without a test.
// It connects the altar's step, the keys that start and end a hold, and the ready button.
void Game::createSacrifice() {
  auto step = std::make_unique<FunctionStep>([this](double dt) {
    if (!expedition_) return true;
    // This call has to come before the next line: with an expedition present it makes sure that
    // sacrifice_ is set.
    SacrificeAltar* altar = sacrificeAltar();
    GameSacrifice& s = *sacrifice_;
    const bool inRoom = currentMap == map_id::kSacrificeRoom;
    // Leaving the room, a map transition or a hidden page ends the hold.
    if (altar->isHolding() && (!inRoom || isTransitioning || browser_.media->documentHidden())) altar->endHold();
    // Compares with the map of the previous step, so the page is brought up once on entering and
    // not in every step spent in the room.
    if (inRoom && s.lastMap != currentMap) altar->showCurrentPage();
    s.lastMap = currentMap;
    // Ending a run takes several steps, so the wish to travel waits here until the hub is reached,
    // the transition is over and the run has ended. The flag is cleared before the new transition
    // starts, so it starts once.
    if (s.travelToRoom && currentMap == map_id::kExpeditionHub && !isTransitioning && !expedition_->isInRun()) {
      s.travelToRoom = false;
      travel_.startMapTransition(1, map_id::kSacrificeRoom);
    }
    // Runs after the check that ends the hold, so a hold broken off by leaving the room is not
    // carried on for one more step.
    altar->update(dt);
    if (altar->takeHudRefresh() && hud_) hud_->currency().forceUpdateCurrencyHUD();
    s.readyTimer -= dt;
    if (s.readyTimer <= 0) {
      // Limits the page updates. The timer starts at 0, so the first step refreshes at once; after
      // that, steps of 0.05 give about one refresh in five.
      s.readyTimer = 0.25;
      updateSacrificeReadyButton();
    }
    return true;
  });
  // ownSteps_ takes the ownership and the table gets a reference to the same heap object, which
  // stays in place when the vector grows.
  ownSteps_.push_back(std::move(step));
  steps_->add(UpdateStepId::Expedition, *ownSteps_.back());

  // Also requires the start screen to be closed, so Enter and Space there do not begin a sacrifice
  // behind it.
  const auto inRoom = [this] { return currentMap == map_id::kSacrificeRoom && !isStartScreenOpen(); };
  const auto press = [this] {
    // A held key can repeat its keydown; the isHolding test keeps these repeats from clicking and
    // beginning the hold again.
    if (SacrificeAltar* altar = sacrificeAltar(); altar && !altar->isHolding()) {
      if (soundManager_) soundManager_->playClick();
      altar->beginHold();
    }
  };
  // Before the other Space and Enter keys, and only on map 8.
  pageInput_.addPriorityShortcut({"enter", inRoom, press});
  pageInput_.addPriorityShortcut({" ", inRoom, press});
  pageInput_.addEscapeCloser(EscapeOrder::FloorWheel, [this] {
    // Reports false when no hold is running, so Escape counts as handled only if it really ended
    // one.
    if (!sacrifice_ || !sacrifice_->altar.isHolding()) return false;
    sacrifice_->altar.endHold();
    return true;
  });
  Dom& dom = *browser_.dom;
  dom.addEventListener("keyup", [this](DomEvent& e) {
    // Both the key and the code are compared, so either form of Space or Enter is recognized. The
    // hold does not remember how it began, so releasing one of these keys also ends one begun with
    // the pointer.
    if (e.key == "Enter" || e.key == " " || e.code == "Space" || e.code == "Enter") endSacrificeHold();
  });

  // The ready button: shown in a run on a run map while a next sacrifice exists; its text follows.
  HudButtonRule ready;
  // Any non-empty signature shows the button, so "progress" does so as well as "ready".
  ready.show = [this] { return !sacrificeReadinessSignature().empty(); };
  hud_->floatingButtons().connect(kReadyButtonId, std::move(ready));
  // Created only if its parent exists and the id is still free, so an element already on the page
  // is neither doubled nor given a second listener.
  if (dom.exists("game-area") && !dom.exists(kReadyButtonId)) {
    dom.createElement("game-area", "button", kReadyButtonId);
    dom.setAttribute(kReadyButtonId, "type", "button");
    dom.setAttribute(kReadyButtonId, "class", "qwib-btn pixel-floating-btn sacrifice-ready-btn");
    // Hidden from the start, so it does not appear before the show rule has been asked.
    dom.setStyle(kReadyButtonId, "display", "none");
    // It acts on the press already and ignores the click that follows.
    dom.addEventListener("pointerdown", [this](DomEvent& e) {
      // The listener hears presses from the whole page, so those on other elements must be let
      // through first.
      if (e.targetId != kReadyButtonId) return;
      SacrificeAltar* altar = sacrificeAltar();
      // While the button only shows progress, a press does nothing.
      if (!altar || !altar->readiness().ready) return;
      if (soundManager_) soundManager_->playClick();
      if (currentMap == map_id::kSacrificeRoom) {
        altar->trySacrificeSpiritTrash("all");
        return;
      }
      // Set before the run is ended, so the step finds the request once the hub is reached.
      // sacrifice_ is certain to exist here because the altar was not null.
      sacrifice_->travelToRoom = true;
      endExpeditionWithTransition();
    });
  }
}

// Gives "ready", "progress" or an empty string. It is empty outside a run, in secret rooms and
// when the altar has nothing to show, and these cases are settled before the altar is asked for.
std::string Game::sacrificeReadinessSignature() {
  if (!expedition_ || !expedition_->isInRun() || !isExpeditionRunMap(currentMap) || isSecretRoomMap(currentMap))
    return {};
  const SacrificeAltar* altar = sacrificeAltar();
  if (!altar) return {};
  const SacrificeReadiness r = altar->readiness();
  return r.shown ? (r.ready ? "ready" : "progress") : "";
}

void Game::updateSacrificeReadyButton() {
  const SacrificeAltar* altar = sacrificeAltar();
  if (!altar || !browser_.dom->exists(kReadyButtonId)) return;
  const SacrificeReadiness r = altar->readiness();
  if (!r.shown) return;
  // While not ready the label is the progress, for instance 3/10 for 3 of 10.
  const std::string label =
      r.ready ? translateText("misc.sacrificeReadyButton") : formatNum(r.progress) + "/" + formatNum(r.cost);
  // The label doubles as the change test: while it stays the same, neither the text nor the class
  // nor the tooltip is written again.
  if (label == sacrifice_->readyLabel) return;
  sacrifice_->readyLabel = label;
  browser_.dom->setText(kReadyButtonId, label);
  browser_.dom->setClass(kReadyButtonId, "is-ready", r.ready);
  // Its tooltip: the milestone, the progress and what it gives.
  const SacrificeStanding s = altar->standing();
  const double target = commonSacrificeMilestoneTarget(s);
  std::string title = translateText("expedition.sacrifice.mythic.title");
  std::string desc = formatNum(r.progress) + " / " + formatNum(r.cost);
  // Without a common milestone ahead, the target is not above 0 and the tooltip keeps the mythic
  // title with the bare progress.
  if (target > 0) {
    const int level = commonSacrificeMilestoneLevelByTarget(target);
    title = replaceAll(translateText("misc.sacrificeMilestoneTitle"), "{label}", sacrificeMilestoneProfile(level).label);
    // The lines come from the room renderer's own function, so the tooltip names the same effects
    // as the room for that level.
    for (const std::string& line :
         SacrificeRoomRenderer::effectLines(level, [](std::string_view key) { return translateText(key); }))
      desc += " · " + line;
  }
  browser_.dom->setAttribute(kReadyButtonId, "data-game-tooltip-title", title);
  browser_.dom->setAttribute(kReadyButtonId, "data-game-tooltip-desc", desc);
}

void Game::fillSacrificeRoomView(RenderContext& c) {
  // Cleared first, so outside the room or without an altar the frame draws no room view from
  // earlier.
  c.sacrificeRoom = nullptr;
  if (currentMap != map_id::kSacrificeRoom) return;
  SacrificeAltar* altar = sacrificeAltar();
  if (!altar) return;
  SacrificeRoomView& v = sacrifice_->view;
  if (assets_) {
    v.mageSprite = assets_->sheet("sacrificeMageSprite");
    v.cauldronSprite = assets_->sheet("sacrificeCauldronSprite");
    v.burstSprite = assets_->sheet("sacrificeUnlockBurstSprite");
    v.coinSprite = assets_->sheet("expeditionSkillPointCoinSprite");
    const SheetFrameLists& lists = assets_->frameLists("sacrificeMageFrames");
    v.mageIdle = lists["idle"];
    v.mageCast = lists["cast"];
  }
  v.castTimer = altar->castTimer();
  v.flowActive = altar->isHolding();
  v.unlockTimer = altar->unlockTimer();
  v.unlockTarget = altar->unlockTarget();
  // Only a pointer to the altar's list, not a copy, so the view must not be used after the altar
  // is gone.
  v.flights = &altar->flights();
  // The amounts are read through the altar's own host, so the room shows the same balances that a
  // sacrifice is paid from.
  v.spiritAuraOwned = sacrifice_->host.spiritAuraOwned();
  v.skillPointsOwned = sacrifice_->host.availableSkillPoints();
  v.mythicAuraOwned = sacrifice_->host.mythicAuraOwned();
  v.standing = altar->standing();
  v.mythic = altar->mythic();
  v.page = altar->page();
  v.previousPage = altar->previousPage();
  v.pageTransitionTimer = altar->pageTransitionTimer();
  v.pageDirection = altar->pageDirection();
  v.reducedMotion = sacrifice_->host.reducedMotion();
  // Set once and kept, because the view lives from frame to frame and the function reads nothing
  // that changes between them but the game itself.
  if (!v.formatNumber) v.formatNumber = [this](double value) { return formatNum(value); };
  c.sacrificeRoom = &v;
  // The flat fields repeat values of the view, so they have to be copied after it has been filled.
  c.sacrificeCastTimer = v.castTimer;
  c.sacrificeFlowActive = v.flowActive;
  c.sacrificeCastDuration = SACRIFICE_CAST_DURATION;
  c.sacrificeMilestoneUnlockTimer = v.unlockTimer;
  c.sacrificeMilestoneUnlockDuration = SACRIFICE_MILESTONE_UNLOCK_DURATION;
  c.sacrificeMilestonePage = v.page;
  c.spiritTrashOwned = v.spiritAuraOwned;
  c.sacrificeSkillPointsOwned = v.skillPointsOwned;
  c.sacrificeMythicAuraOwned = v.mythicAuraOwned;
  c.sacrificeSkillPointsContributed = v.standing.count;
  // Worked out from the standing stored above, by the same function the button's tooltip uses, so
  // both name the same target.
  c.sacrificeCommonMilestoneTarget = commonSacrificeMilestoneTarget(v.standing);
  c.sacrificeCommonMilestoneExpansionUnlocked = v.standing.expansionUnlocked;
  c.sacrificeCommonMilestoneExpansionUnlockCost = COMMON_SACRIFICE_MILESTONE_EXPANSION_UNLOCK_COST;
}

}  // namespace qwib
