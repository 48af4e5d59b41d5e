// The quest merchant in the game: the manager over the expedition record's `questMerchant`, the
// order services (rewards made by the expedition, paid into the parrot), the bonuses the
// economy, the nest and the expedition read, the Objectives window (key Q), the pinned quest
// cards and the one-second sync.
#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/core/function_step.h"
#include "game/core/game.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/update_step_table.h"
#include "game/economy/echo/echo_rules.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/data/fish_ids.h"
#include "game/field/sunflower_field.h"
#include "game/state/currency_holdings.h"
#include "game/expedition/expedition_combat.h"
#include "game/expedition/expedition_manager.h"
#include "game/expedition/flock_order_reward.h"
#include "game/fishing/fish_market_contracts_window.h"
#include "game/fishing/fish_market_manager.h"
#include "game/i18n/localization.h"
#include "game/parrot/parrot_inventory.h"
#include "game/parrot/parrot_manager.h"
#include "game/core/game_monster_host.h"
#include "game/quests/objectives_window.h"
#include "game/quests/pinned_quest_floats.h"
#include "game/quests/quest_expedition_bonuses.h"
#include "game/quests/quest_texts.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/pinned_trackers_column.h"
#include "game/ui/windows/managed_windows.h"
#include "game/mine/mine_formulas.h"
#include "game/mine/mine_load.h"

namespace qwib {

namespace {

constexpr double kQuestSyncSeconds = 1;
// Ownership of this field node is what syncQuestMerchantState tests to choose between unlocking
// and syncing, and what tells the Objectives window whether its quests are available.
constexpr std::string_view kQuestMerchantNode = "d_desert_quest_merchant";
constexpr std::string_view kQuestFloatColor = "#80c8ff";
constexpr std::string_view kQuestTrackerAccent = "#8fb2ff";

// Returns a pointer into the record's own JSON, not a copy, so use it at once and don't keep it
// across a change of the record. Null covers three cases alike: the merchant state is no object,
// the key is absent, or its value is no object.
const Json* questCommunity(const Json& questMerchant) {
  if (!questMerchant.is_object()) return nullptr;
  auto it = questMerchant.find("flockCommunity");
  return it != questMerchant.end() && it->is_object() ? &*it : nullptr;
}

}  // namespace

// What the merchant's orders use of the game. Community fields are read, never written here.
class GameQuestOrders final : public QuestOrderServices {
 public:
  // The expedition comes as a function because it is looked up afresh on each call. A stored
  // pointer would go stale if the game replaced its expedition manager.
  GameQuestOrders(Game& game, std::function<ExpeditionManager*()> expedition)
      : game_(game), expedition_(std::move(expedition)) {}

  std::optional<Json> createReward(std::string_view orderId, int rulesVersion) override;
  bool grantReward(const Json& reward) override;
  // Orders are issued only on an explicit boolean true. No expedition, no community object, a
  // missing key or a value such as the number 1 all count as no.
  bool canIssue() const override {
    const Json* c = expedition_() ? questCommunity(expedition_()->record().questMerchant) : nullptr;
    return c && c->contains("generationEnabled") && (*c)["generationEnabled"].is_boolean() &&
           (*c)["generationEnabled"].get<bool>();
  }
  // Only the exact number 3 selects version 3. A missing value, the string "3" or a higher number
  // such as 4 falls back to version 2.
  int getRulesVersion() const override {
    const Json* c = expedition_() ? questCommunity(expedition_()->record().questMerchant) : nullptr;
    return c && c->contains("orderRulesVersion") && (*c)["orderRulesVersion"].is_number() &&
                   (*c)["orderRulesVersion"].get<double>() == 3
               ? 3
               : 2;
  }

  // Grants of one sync float as one line.
  double floatedPoints = 0, floatedAuras = 0;

 private:
  Game& game_;
  std::function<ExpeditionManager*()> expedition_;
};

// The order of the members matters: the manager holds a pointer to `orders` and the window a
// reference to the manager. Members are destroyed in reverse, so each user goes before the object
// it uses.
struct Game::GameQuests {
  GameQuests(Game& game, std::function<ExpeditionManager*()> expedition) : orders(game, std::move(expedition)) {}
  GameQuestOrders orders;
  std::unique_ptr<QuestMerchantManager> manager;
  std::unique_ptr<ObjectivesWindow> window;
  std::unique_ptr<UpdateStep> syncStep;
  Dom::ListenerId trackerListener = 0;
  // Set once the click listener is registered, so that connecting the tracker again adds no second
  // one.
  bool trackerListening = false;
  // Ownership of the merchant's node as the last sync saw it. It means something only while
  // `ownedKnown` is true; with that false, the next sync just records the state and reports no
  // purchase.
  bool wasOwned = false;
  bool ownedKnown = false;
  double lastTrackerValues = 0;
  std::unique_ptr<PinnedQuestFloats> floats;
};

// Defined here because the type must be complete for its destructor to run.
void Game::GameQuestsDeleter::operator()(GameQuests* quests) const { delete quests; }

// Creates the state on first use. Code that only wants to look tests `quests_` itself, since a
// call here would create it.
Game::GameQuests& Game::quests() {
  if (!quests_) quests_.reset(new GameQuests(*this, [this] { return expedition_.get(); }));
  return *quests_;
}

// Null until createQuestMerchant has built the manager; unlike quests(), asking creates nothing.
QuestMerchantManager* Game::questMerchantManager() { return quests_ ? quests_->manager.get() : nullptr; }

// The expedition rolls the reward with the game's random source, with the equipped artifacts as
// one of its inputs. Nothing is paid here: the result is only turned into JSON, and grantReward
// pays it later. With no expedition, no parrot or no reward made, the answer is nullopt.
std::optional<Json> GameQuestOrders::createReward(std::string_view orderId, int rulesVersion) {
  ExpeditionManager* ex = expedition_();
  ParrotManager* parrot = game_.parrotManager();
  if (!ex || !parrot) return std::nullopt;
  std::vector<std::string> equipped;
  // Entries that are null or empty are left out, so the reward code gets real names only.
  for (const auto& name : parrot->getEquippedArtifactNames())
    if (name && !name->empty()) equipped.push_back(*name);
  const FlockOrderRewardResult r = ex->createFlockOrderReward(orderId, equipped, game_.random(), rulesVersion);
  if (!r.reward) return std::nullopt;
  return flockOrderRewardJson(*r.reward);
}

// Pays all or nothing. Each reason to refuse is tested before the first aura is added, so false
// means that nothing has changed and the same reward can be tried again.
bool GameQuestOrders::grantReward(const Json& reward) {
  ParrotManager* parrot = game_.parrotManager();
  // The version to validate against is read from the reward itself: one with `referenceMinutes` is
  // checked as version 3, any other as version 2. This has to come first, because the loops below
  // read `id` and `amount` without checks of their own.
  if (!parrot || !isValidFlockReward(reward, reward.contains("referenceMinutes") ? 3 : 2)) return false;
  // Whole points only: 12.7 pays 12, while 0.6 becomes 0 and is refused below. The negated
  // comparison refuses NaN as well.
  const double points = std::floor(flockRewardSkillPoints(reward));
  if (!(points > 0)) return false;
  // Every new kind of aura needs a free material slot, or nothing is paid.
  double newKinds = 0, auras = 0;
  const Json empty = Json::array();
  const Json& list = reward.contains("auras") ? reward["auras"] : empty;
  for (const Json& a : list) {
    // An aura the parrot already holds adds 0 here, as it needs no further slot. With held counts
    // of 0 and 5 for two auras, `newKinds` becomes 1.
    newKinds += parrot->getAuraCount(a["id"].get<std::string>()) > 0 ? 0 : 1;
    auras += a["amount"].get<double>();
  }
  // Auras already held can be paid into a full inventory, so capacity matters only for new kinds.
  // With 20 of 20 slots used and one new kind, 0 < 1 refuses the whole reward, skill points
  // included.
  if (newKinds > 0) {
    const ParrotInventoryCapacity cap = parrot->getParrotInventoryCapacity(ParrotItemCategory::Material);
    if (cap.max - cap.used < newKinds) return false;
  }
  for (const Json& a : list) parrot->addAuraById(a["id"].get<std::string>(), a["amount"].get<double>());
  game_.bankExpeditionSkillPoints(points);
  // Only added up here; onQuestMerchantChanged shows the sums and clears them, so several grants
  // before it share one float text.
  floatedPoints += points;
  floatedAuras += auras;
  return true;
}

// Needs the expedition, since the manager works on its record. A second call returns at the
// manager test, which keeps the shortcut, the escape closer and the update step from being
// registered twice.
void Game::createQuestMerchant() {
  if (!expedition_) return;
  GameQuests& q = quests();
  if (q.manager) return;
  q.manager = std::make_unique<QuestMerchantManager>(
      expedition_->record(), random_, &q.orders,
      [this](std::string_view stat) { return getFishMarketExpeditionRewardBonus(stat); },
      [](std::string_view line) { (void)line; });
  // This first sync is silent and sets the ownership baseline. A player who already owns the node
  // gets no window opened, and a later purchase can be told apart from that.
  syncQuestMerchantState(true);

  if (browser_.dom) {
    ObjectivesWindowHost host;
    Timers* timers = browser_.timers;
    host.nowMs = [timers] { return timers->wallClockMs(); };
    host.questsAvailable = [this] { return hasSunflowerUpgrade(kQuestMerchantNode); };
    host.contractsAvailable = [this] { return isFishMarketUnlocked(); };
    host.goals = [this] { return getNextGoals(); };
    host.mountContracts = [this](std::string_view container) { mountFishMarketContracts(container); };
    host.unmountContracts = [this] { unmountFishMarketContracts(); };
    host.onChanged = [this] { onQuestMerchantChanged(); };
    // The id is read on each call, so the window sees the current record even after a save is
    // loaded. A missing id, or one that is no string, reads as empty.
    host.flockAccountId = [this] {
      const Json& qm = expedition_->record().questMerchant;
      auto it = qm.find("flockAccountId");
      return it != qm.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    host.bringToFront = [this](std::string_view id) { bringManagedWindowToFront(id); };
    q.window = std::make_unique<ObjectivesWindow>(browser_, *q.manager, std::move(host));
    pageInput_.addEscapeCloser(EscapeOrder::ObjectivesWindow,
                               [this] { return quests_ && quests_->window && quests_->window->handleEscape(); });
  }
  // Q toggles the window everywhere but on the start screen: goals always exist.
  pageInput_.addShortcut({"q", [this] { return !isStartScreenOpen(); }, [this] {
                            if (isQuestMerchantWindowOpen()) closeQuestMerchantWindow();
                            else openQuestMerchantWindow();
                          }});
  // The timer lives inside the closure, hence `mutable`. It restarts from zero and drops the
  // surplus: steps of 0.7 and 0.6 seconds fire at 1.3, and the next second counts from there. An
  // open window is rendered, which syncs as well; a closed one is only synced, so a tick never
  // asks for both.
  q.syncStep = std::make_unique<FunctionStep>([this, timer = 0.0](double dt) mutable {
    timer += dt;
    if (timer < kQuestSyncSeconds) return true;
    timer = 0;
    if (isQuestMerchantWindowOpen()) renderQuestMerchantWindow();
    else syncQuestMerchantState(false);
    return true;
  });
  steps_->add(UpdateStepId::ContractsSync, *q.syncStep);
  connectPinnedQuestTracker();
}

// For a newly loaded record. The manager must take the new state before the sync, or the sync
// would work on the old one; the window is refreshed last so that it draws the synced result.
void Game::adoptQuestMerchant() {
  if (!quests_ || !quests_->manager || !expedition_) return;
  quests_->manager->setState(expedition_->record());
  quests_->ownedKnown = false;  // a loaded save that owns the node opens nothing
  syncQuestMerchantState(true);
  if (quests_->window) quests_->window->refresh();
}

// The common follow-up to any change of quest state: it shows what was paid, has combat and the
// parrot refresh their bonuses, updates the interface and asks for a save.
void Game::onQuestMerchantChanged() {
  GameQuestOrders& orders = quests().orders;
  // Points alone decide whether a text appears, which loses no auras, as grantReward never pays
  // auras without points. Two grants of 10 and 15 points with 3 auras in all give "+25 SP"
  // followed by "+3" and the word for auras.
  if (orders.floatedPoints > 0) {
    std::string text = "+" + js::numberToString(orders.floatedPoints) + " SP";
    if (orders.floatedAuras > 0)
      text += " · +" + js::numberToString(orders.floatedAuras) + " " + translateText("questMerchant.orders.auras");
    showFloatText(text, state_.player.x, state_.player.y - 60, kQuestFloatColor);
  }
  // Cleared on every call; otherwise the next change would show the same payment again.
  orders.floatedPoints = orders.floatedAuras = 0;
  if (expeditionCombat_) expeditionCombat_->refreshParrotBonuses();
  if (parrotManager_) parrotManager_->refreshParrotBonuses();
  updateCurrencyHUD();
  requestExpeditionUiRefresh();
  requestSave();
}

// Returns whether the manager's state changed. `silent` suppresses only the opening of the window:
// the change is still handled and the ownership baseline still moves, so a purchase first seen by
// a silent call opens nothing later.
bool Game::syncQuestMerchantState(bool silent) {
  if (!quests_ || !quests_->manager) return false;
  QuestMerchantManager& m = *quests_->manager;
  const double now = browser_.timers->wallClockMs();
  const bool owned = hasSunflowerUpgrade(kQuestMerchantNode);
  const bool changed = owned ? m.unlock(now) : m.sync(now);
  // Buying the merchant's node opens its quests (not a load that already owned it).
  const bool bought = owned && quests_->ownedKnown && !quests_->wasOwned;
  // The baseline must move before the window opens, because openQuestMerchantWindow syncs again.
  // With the old value still in place, that inner sync would see the same purchase once more.
  quests_->wasOwned = owned;
  quests_->ownedKnown = true;
  if (changed) onQuestMerchantChanged();
  if (bought && !silent) openQuestMerchantWindow("quests");
  return changed;
}

double GameEconomyHost::questBonus(std::string_view key) const { return game_.getQuestMerchantBonus(key); }
double GameFieldHost::questBonus(std::string_view key) const { return game_.getQuestMerchantBonus(key); }

// Zero means no bonus, so the hosts can ask before the merchant has been created.
double Game::getQuestMerchantBonus(std::string_view stat) const {
  return quests_ && quests_->manager ? quests_->manager->getBonus(stat) : 0;
}

// Syncs first so that the window opens on current quests. The sync is silent because a purchase
// noticed here would otherwise open the window from within its own opening.
void Game::openQuestMerchantWindow(std::string_view tab) {
  if (!quests_ || !quests_->window) return;
  syncQuestMerchantState(true);
  quests_->window->open(tab);
}

void Game::closeQuestMerchantWindow() {
  if (quests_ && quests_->window) quests_->window->close();
}

bool Game::isQuestMerchantWindowOpen() { return quests_ && quests_->window && quests_->window->isOpen(); }

void Game::renderQuestMerchantWindow() {
  if (!quests_ || !quests_->window) return;
  syncQuestMerchantState(false);
  quests_->window->refresh();
}

// False when the manager refuses the change, and then nothing is saved or redrawn. On success the
// HUD and the Objectives window are both updated, since each shows pinned quests.
bool Game::toggleQuestMerchantPinnedQuest(std::string_view id) {
  if (!quests_ || !quests_->manager || !quests_->manager->togglePinnedQuest(id)) return false;
  requestSave();
  updateCurrencyHUD();
  if (quests_->window) quests_->window->refresh();
  return true;
}

std::vector<QuestView> Game::getPinnedQuestViewsForHud() const {
  return quests_ && quests_->manager ? quests_->manager->getPinnedQuestViews() : std::vector<QuestView>{};
}

// The cards have no update of their own: they hang on the HUD's tracker column, so updating the
// HUD is all there is to do.
void Game::updatePinnedQuestTracker() { updateCurrencyHUD(); }

// The `qwib::` prefix picks the free function. Without it the name would find this member, which
// would call itself without end.
std::string Game::formatQuestMerchantCountdown(double ms) { return qwib::formatQuestMerchantCountdown(ms); }

bool Game::handleQuestMerchantHotkey(const DomEvent& event) {
  // A held key repeats its event, which would open and close the window in turn. Combinations with
  // Ctrl, Meta or Alt are left for other uses.
  if (event.repeat || event.ctrlKey || event.metaKey || event.altKey) return false;
  if (event.key != "q" && event.key != "Q") return false;
  if (isQuestMerchantWindowOpen()) closeQuestMerchantWindow();
  else openQuestMerchantWindow();
  return true;
}

// Hands the HUD column a set of callbacks that it runs later, each reading the pinned quests anew.
// `quests_` must exist by then, which createQuestMerchant ensures before it calls this.
void Game::connectPinnedQuestTracker() {
  if (!hud_) return;
  PinnedTracker tracker;
  if (browser_.dom && browser_.timers && !quests_->floats)
    quests_->floats = std::make_unique<PinnedQuestFloats>(*browser_.dom, *browser_.timers);
  tracker.present = [this] {
    const bool any = !getPinnedQuestViewsForHud().empty();
    // With nothing pinned, the floats are given an empty card list here and told to show nothing.
    if (!any && quests_->floats) quests_->floats->afterRebuild({}, false);
    return any;
  };
  // A text of everything here that should cause a rebuild: the language, because titles are
  // translated, and each quest's id, progress and target. A quest q1 at 3 of 10 adds "|q1,3,10".
  // Data newly shown on the cards may need to be added here too.
  tracker.signature = [this] {
    std::string sig = getLanguage();
    for (const QuestView& v : getPinnedQuestViewsForHud())
      sig += "|" + std::string(v.definition->id) + "," + js::numberToString(v.current) + "," + js::numberToString(v.target);
    return sig;
  };
  tracker.markup = [this] {
    MarkupBuilder b;
    int index = 0;
    for (const QuestView& v : getPinnedQuestViewsForHud()) {
      std::string title = translateText(questTitleKey(*v.definition));
      if (title.empty()) title = translateText("misc.questFallbackName");
      // Progress is capped at the target and both are rounded down, so 12.4 of 10 reads "10 / 10"
      // and 3.7 of 10 reads "3 / 10".
      const std::string count = js::numberToString(std::floor(std::min(v.current, v.target))) + " / " +
                                js::numberToString(std::floor(v.target));
      // Ids count up from 0 in the order of the pinned list. afterRebuild forms the same ids from
      // the same list, so prefix and order must stay equal in both places.
      b.open("div").attr("id", "pinned-quest-card-" + std::to_string(index++));
      b.attr("class", "pinned-quest-card").attr("data-quest", v.definition->id);
      b.attr("data-tooltip-title", title).attr("data-tooltip-accent", kQuestTrackerAccent);
      b.open("div").attr("class", "pinned-quest-card-head");
      b.element("span", title);
      b.open("button").attr("type", "button").attr("class", "pinned-quest-unpin");
      // The click listener below matches this action name and reads the quest id from
      // `data-quest`.
      b.attr("data-action", "qm-unpin-card").attr("data-quest", v.definition->id);
      b.attr("title", translateText("questMerchant.pin.unpinTitle")).text("X").close();
      b.close();
      b.open("div").attr("class", "pinned-quest-card-count").text(count).close();
      b.open("div").attr("class", "pinned-quest-card-bar");
      b.open("div").attr("class", "pinned-quest-card-fill");
      // Rounds to a tenth of a percent: a ratio of 0.3333 becomes 333.3, then 333, then 33.3%.
      b.attr("style", "width:" + js::numberToString(std::round(v.progressRatio * 1000) / 10) + "%").close();
      b.close();
      b.close();
    }
    return b.build();
  };
  tracker.afterRebuild = [this] {
    if (!quests_->floats) return;
    std::vector<PinnedQuestFloats::Card> cards;
    for (const QuestView& v : getPinnedQuestViewsForHud())
      cards.push_back({"pinned-quest-card-" + std::to_string(cards.size()), std::string(v.definition->id), v.current});
    const Json& settings = state_.settings;
    // Floats are off only for a boolean true. A missing setting, or one of another type, leaves
    // them on.
    const bool floatsOff = settings.is_object() && settings.contains("disableFloatTextNotifications") &&
                           settings["disableFloatTextNotifications"].is_boolean() &&
                           settings["disableFloatTextNotifications"].get<bool>();
    // The cards are handed over even when floats are off; only the flag differs.
    quests_->floats->afterRebuild(cards, !floatsOff);
  };
  // Slot 2 of the column. The click listener looks up the element id with the same index, so the
  // two must change together.
  hud_->pinnedTrackers().connect(2, std::move(tracker));
  if (browser_.dom && !quests_->trackerListening) {
    Dom* dom = browser_.dom;
    quests_->trackerListener = dom->addEventListener("click", [this, dom](DomEvent& e) {
      if (e.type != "click") return;
      // The unpin button sits inside the tracker, so it is tested first and returns. Otherwise a
      // click on it would also open the window.
      if (e.action() == "qm-unpin-card") {
        toggleQuestMerchantPinnedQuest(e.dataValue("quest").value_or(""));
        return;
      }
      const std::string tracker(PinnedTrackersColumn::kTrackerIds[2]);
      if (e.targetId == tracker || dom->eventTargetClosest("#" + tracker)) openQuestMerchantWindow("quests");
    });
    quests_->trackerListening = true;
  }
}

// Copies the combat and movement part of the composed bonuses into the parrot's own type. A stat
// added to the composition reaches the parrot only if it is copied here too.
ParrotExternalStatBonuses Game::getQuestMerchantExpeditionBonuses() const {
  const QuestExpeditionBonuses b = composedQuestExpeditionBonuses();
  ParrotExternalStatBonuses out;
  out.damageMult = b.damageMult;
  out.hpMult = b.hpMult;
  out.lifeRegenMult = b.lifeRegenMult;
  out.moveSpeedMult = b.moveSpeedMult;
  out.attackSpeedMult = b.attackSpeedMult;
  out.finalHpMult = b.finalHpMult;
  out.finalDamageMult = b.finalDamageMult;
  out.finalLifeRegenMult = b.finalLifeRegenMult;
  out.combatRegenPenaltyReduction = b.combatRegenPenaltyReduction;
  return out;
}

// Only gathers inputs from quests, the fish market, field upgrades and the crow bonuses;
// composeQuestExpeditionBonuses does the combining. Without a quest manager the quest inputs keep
// their defaults while the other sources still count.
QuestExpeditionBonuses Game::composedQuestExpeditionBonuses() const {
  QuestExpeditionInputs in;
  const QuestMerchantManager* m = quests_ ? quests_->manager.get() : nullptr;
  if (m) {
    in.questDamage = m->getBonus("expedition_damage_mult");
    in.questHp = m->getBonus("expedition_hp_mult");
    in.questSkillPoints = m->getBonus("expedition_skill_point_mult");
    in.questChestChance = m->getBonus("expedition_chest_chance_flat");
    in.questChestReward = m->getBonus("expedition_chest_reward_mult");
  }
  auto market = [this](std::string_view stat) { return getFishMarketExpeditionRewardBonus(stat); };
  in.marketDamage = market("expedition_damage_mult");
  in.marketHp = market("expedition_hp_mult");
  in.marketSkillPoints = market("expedition_skill_point_mult");
  in.marketChestReward = market("expedition_chest_reward_mult");
  in.marketLifeRegen = market("expedition_life_regen_mult");
  in.marketAttackSpeed = market("expedition_attack_speed_mult");
  in.marketMoveSpeed = market("expedition_move_speed_mult");
  // The market's chest bonus is passed under a second input as well, so this line must stay after
  // the one that reads it.
  in.contractChestRewardBonus = in.marketChestReward;
  auto owns = [this](std::string_view id) { return hasSunflowerUpgrade(id); };
  // Warpath is passed as a level, unlike the upgrades below, which are only owned or not.
  in.warpathLevels = upgradeManager_ ? upgradeManager_->getSunflowerUpgradeLevel("d_desert_warpath") : 0;
  in.reqwibParrotVitality = owns("d_desert_reqwib_parrot_vitality");
  in.guardedPlumage = owns("d_desert_guarded_plumage");
  in.combatRegenPenalty = owns("d_desert_combat_regen_penalty");
  in.expeditionPoints = owns("d_desert_expedition_points");
  in.salvageRights = owns("d_desert_salvage_rights");
  in.duneScouts = owns("d_desert_dune_scouts");
  in.blossomRoute = owns("d_desert_blossom_route");
  in.mineExpeditionRivets = owns("d_mine_expedition_rivets");
  in.flockMemoryXpMultiplier = getFlockMemoryXpMultiplier("parrot");
  in.mythicAuraCopyChance = qwib::mythicAuraCopyChance(owns);
  // The bonus is a fraction and the input a factor: 0.2 becomes 1.2, and no bonus gives 1, which
  // leaves the final HP as it is.
  in.crowArmorFinalHpFactor = 1 + getCrowArmorHpBonus();
  in.crowRegenTrackReduction = getCrowRegenBonus();
  // The golden popcorn's points factor and the community goal come with their pieces: neutral until then.
  return composeQuestExpeditionBonuses(in);
}

}  // namespace qwib

namespace qwib {

// Collects candidates from the aquarium, the field stations and appendProgressionGoals, then
// leaves their order to rankGoals. Labels are translated on each call, so the result follows the
// current language.
std::vector<Goal> Game::getNextGoals() {
  std::vector<Goal> candidates;
  // Before the first Reqwib there is one goal: the first Reqwib.
  if (!(state_.rebirthCount > 0) && prestige_) {
    Goal g;
    g.id = "reqwib_first";
    g.system = "onboarding";
    g.label = translateText("misc.goalFirstReqwib");
    g.progress = std::clamp(prestige_->getPotentialPrestigePoints().final.toNumber(), 0.0, 1.0);
    g.detailCurrency = "popcorn";
    return rankGoals({g});
  }
  // The aquarium opens at evolution 5, once the bridge's fishing lesson is behind the player.
  if (state_.hasSeenFishingBridgeTutorial && !isAquariumUnlocked()) {
    Goal g;
    g.id = "unlock_aquarium";
    g.system = "fishing";
    g.label = translateText("misc.goalUnlockAquarium");
    g.detail = translateText("misc.needEvolution5");
    // A fraction of the five evolutions needed: 3 gives 0.6.
    g.progress = std::clamp(state_.evolutionCount / 5, 0.0, 1.0);
    g.isRequired = true;
    g.isMilestone = true;
    candidates.push_back(std::move(g));
  }
  // Every field node with a station that can still be bought: how much of its price is held.
  if (field_ && upgradeManager_) {
    for (const UpgradeStation& station : field_->stations().stations()) {
      const SunflowerUpgradeRow* row = findSunflowerUpgrade(station.id);
      // Stations without a catalogue row and upgrades not visible yet give no goal; the next test
      // drops those at their highest level.
      if (!row || !upgradeManager_->isSunflowerUpgradeVisible(row->id)) continue;
      if (upgradeManager_->getSunflowerUpgradeLevel(row->id) >= row->maxLevel) continue;
      const SunflowerPrice price = upgradeManager_->sunflowerPrice(*row);
      const double cost = price.cost.toNumber();
      // Free upgrades make no goal, and the division by `cost` below relies on this test.
      if (!(cost > 0)) continue;
      // Fish are counted by the upgrade manager and other currencies by the holdings, so the
      // price's currency decides whom to ask.
      const double held = isKnownFishId(price.currency) ? upgradeManager_->getFishCurrencyCount(price.currency)
                                                          : currencyHolding(state_, price.currency).toNumber();
      Goal g;
      g.id = "field_upgrade_" + std::string(row->id);
      g.system = "field-upgrades";
      g.label = translateText("sunflowerUpgrades." + std::string(row->id) + ".name");
      // Rounded up so that the shown price is never below the real one: 99.2 reads 100.
      g.detail = js::numberToString(std::ceil(cost));
      g.detailCurrency = price.currency;
      g.detailReady = held >= cost;
      // Holding 30 of a price of 120 gives 0.25; holding more than the price stays at 1.
      g.progress = std::clamp(std::isfinite(held) ? held / cost : 0.0, 0.0, 1.0);
      g.keepInRotation = true;
      candidates.push_back(std::move(g));
    }
  }
  appendProgressionGoals(candidates);
  return rankGoals(candidates);
}

}  // namespace qwib

namespace qwib {

// The pyramid's first parrot Reqwib, the next damage milestone of the mine's current area
// and the next evolution.
void Game::appendProgressionGoals(std::vector<Goal>& candidates) {
  if (canPerformParrotReqwibOne()) {
    Goal g;
    g.id = "visit_pyramid_floor_3";
    g.system = "expedition";
    g.label = translateText("misc.goalVisitPyramidFloor3");
    g.progress = 1;
    candidates.push_back(std::move(g));
  }
  if (state_.floorOneMineEntranceOpened || state_.hasSeenMineTab) {
    const double area = mineHighestArea(state_.mine);
    // Capped before the cast, because converting a double beyond the range of int is undefined.
    // The goal's id and text below keep the uncapped area.
    const int key = static_cast<int>(std::min(area, 1e9));
    // Both stay 0 when there is no campaign, no entry for the area or a value that isn't finite,
    // which makes the first milestone the goal.
    double damage = 0, reached = 0;
    if (state_.mine.campaign) {
      const auto d = state_.mine.campaign->areaDamage.find(key);
      if (d != state_.mine.campaign->areaDamage.end() && std::isfinite(d->second)) damage = std::max(0.0, d->second);
      const auto m = state_.mine.campaign->areaMilestones.find(key);
      if (m != state_.mine.campaign->areaMilestones.end() && std::isfinite(m->second))
        reached = std::clamp(std::floor(m->second), 0.0, 4.0);
    }
    // `reached` runs from 0 to 4 and is the index of the next threshold. At 4 the area is
    // complete, and the index would lie past the end of the array.
    if (reached < 4) {
      const std::array<double, 4> thresholds = mineAreaMilestones(area);
      const int k = static_cast<int>(reached);
      // Progress counts from the last milestone, not from zero. With `reached` at 2, a previous
      // threshold of 300 and a next one of 500, damage of 350 gives 50 / 200 = 0.25. The goal is
      // then number 3 and its text says 12 percent.
      const double from = k > 0 ? thresholds[k - 1] : 0;
      const double span = thresholds[k] - from;
      const int n = k + 1;
      Goal g;
      g.id = "mine_area_bonus_" + js::numberToString(area) + "_" + std::to_string(n);
      g.system = "mine";
      g.label = translateText("misc.goalMineAreaBonus");
      g.detail = formatText("misc.goalMineAreaBonusDetail",
                            {{"area", js::numberToString(area + 1)}, {"percent", std::to_string(4 * n)}})
                     .text;
      // Equal thresholds would divide by zero, so an empty span counts as done.
      g.progress = span > 0 ? std::clamp((damage - from) / span, 0.0, 1.0) : 1;
      g.isMilestone = true;
      candidates.push_back(std::move(g));
    }
  }
  const double evolution = state_.evolutionCount;
  const bool rescued = monsterHost_ && monsterHost_->castleMonsterRescued();
  // Evolutions below 5 need only the unlocking node. At exactly 5 the next is offered once the
  // castle monster is rescued, and beyond 5 there is no evolution goal.
  if (hasSunflowerUpgrade("d_unlock_evolve") && (evolution < 5 || (evolution == 5 && rescued))) {
    // The number of the coming evolution: 3 gives 4, and a negative count is treated as 0 and
    // gives 1.
    const double next = std::floor(std::max(0.0, evolution)) + 1;
    Goal g;
    g.id = "evolution_" + js::numberToString(next);
    g.system = "evolution";
    g.label = formatText("misc.goalEvolution", {{"value", js::numberToString(next)}}).text;
    const double fed = state_.monsterFeedProgress;
    // Feeding is stored on a scale of 100, so 45 gives 0.45. The finite test comes first because
    // clamp would let NaN through.
    g.progress = std::isfinite(fed) ? std::clamp(fed / 100, 0.0, 1.0) : 0;
    g.isMilestone = true;
    candidates.push_back(std::move(g));
  }
}

}  // namespace qwib
