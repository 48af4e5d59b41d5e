/*
 * Runs the chest window from a private copy of the chest counts, which open() fills and
 * applyRewards() lowers by what the host reports as applied. A press checks the counts and the
 * full grid, plays the animation if the batch is small, then resolves rewards, hands them to the
 * host and shows the result page. Open-until-full repeats the resolve and apply steps over
 * animation frames and gathers its rewards in runRewards_ until the run finishes. Handlers change
 * the fields first and then call refresh(), which builds the whole markup from them. isAnimating_
 * and openUntilFullActive_ lock out the opening, selection and filter buttons meanwhile.
 */
#include "game/ui/chest_window/chest_opening_ui.h"

#include <algorithm>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/data/parrot_item_icons.h"
#include "game/parrot/chest_apply.h"
#include "game/i18n/localization.h"
#include "game/ui/chest_window/chest_reward_card.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

void chestWindowButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                       bool disabled) {
  // The windows' shared button look; the window's own class places it in its row.
  b.open("button").attr("type", "button").attr("class", "qwib-btn " + std::string(cls)).attr("data-action", action);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

std::string chestWindowCount(double count) { return "(x" + formatNumber(count) + ")"; }

// `name` is the placeholder inside the translated text that `value` replaces, such as "count" or
// "rarity".
std::string chestWindowFormat(std::string_view key, std::string_view name, std::string_view value) {
  return formatText(key, {{name, value}}).text;
}

}  // namespace

// The browser's dom is dereferenced here and must exist and outlive the window. Its timers and
// windows may be null, and the code checks them before use.
ChestOpeningUI::ChestOpeningUI(Browser& browser, ChestOpeningHost host)
    : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

// The timeouts, frames and listeners all hold `this`, so they are cancelled here before the object
// goes away.
ChestOpeningUI::~ChestOpeningUI() {
  if (browser_.timers) {
    for (Timers::TimerId id : timeouts_) browser_.timers->clearTimer(id);
    for (Timers::TimerId id : frames_) browser_.timers->cancelAnimationFrame(id);
  }
  unlisten();
}

// The element itself is the open flag. If it is removed by other means, refresh() stops writing
// and the next open() builds it again.
bool ChestOpeningUI::isOpen() { return dom_.exists(kWindowId); }

// Calling it on an open window updates the counts and selection and redraws the page that is
// showing, without new listeners or a new drag.
bool ChestOpeningUI::open(const std::array<double, 5>& equipmentCounts, std::string_view rarity) {
  if (host_.getAutoDiscardConfig) {
    const ChestAutoDiscardConfig stored = host_.getAutoDiscardConfig();
    autoDiscardConfig_ = normalizeChestAutoDiscardConfig(stored.rarities, stored.discardDuplicates);
  }
  // The total is taken before any count is stored, so a call without chests leaves the window's
  // earlier counts as they were.
  double total = 0;
  for (double count : equipmentCounts) total += sanitizeChestCount(count);
  if (total <= 0) return false;
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS) {
    double count = 0;
    if (config.group == ChestGroup::Equipment)
      for (size_t i = 0; i < 5; ++i)
        if (kParrotGearRarities[i] == config.rarity) count = sanitizeChestCount(equipmentCounts[i]);
    chestCounts_.of(config.type) = count;
  }
  // A known rarity wins even when it has no chests. Otherwise the current selection stays while it
  // has chests, and failing that the first rarity with some is taken: with counts 0, 0, 3, 0, 1
  // and common selected, the third one.
  if (findChestTypeConfig(chestTypeId(ChestGroup::Equipment, rarity))) {
    selectedEquipmentChestType_ = chestTypeId(ChestGroup::Equipment, rarity);
  } else if (chestCounts_.of(selectedEquipmentChestType_) <= 0) {
    for (std::string_view gear : kParrotGearRarities)
      if (chestCounts_.of(chestTypeId(ChestGroup::Equipment, gear)) > 0) {
        selectedEquipmentChestType_ = chestTypeId(ChestGroup::Equipment, gear);
        break;
      }
  }
  if (isOpen()) {
    refresh();
    return true;
  }
  if (!dom_.createElement(host_.parentId, "div", kWindowId)) return false;
  dom_.setAttribute(kWindowId, "class", "chest-opening-window");
  // The new element is empty, so the remembered markup is dropped; if it happened to equal the new
  // markup, refresh() would write nothing.
  shown_.clear();
  showResult_ = false;
  listen();
  refresh();
  // The drag comes after refresh() because the header it is given exists only once the markup is
  // written. The ignored selector keeps presses on buttons and the batch field from starting a
  // drag.
  if (browser_.windows) {
    DragOptions options;
    options.ignoreSelector = "button, input, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  if (host_.bringToFront) host_.bringToFront(kWindowId);
  return true;
}

// Leaves the filter alone, since open() reads it again from the host when there is one.
void ChestOpeningUI::resetToDefaults() {
  chestCounts_ = ChestCounts{};
  selectedChestSelector_ = "equipment";
  selectedMaterialChestType_ = "material_common";
  selectedEquipmentChestType_ = "equipment_common";
  batchOpenCount_ = kChestBatchDefault;
  isAnimating_ = false;
  anim_ = ChestAnim::None;
  shownRewards_.clear();
  runRewards_.clear();
  showResult_ = false;
}

// Pending timeouts and frames are cancelled before the fields are reset, so an animation cut short
// never reaches resolveAndShow() and its chests stay unopened. The remembered markup is cleared
// along with the element it describes.
void ChestOpeningUI::close() {
  stopOpenUntilFull();
  if (browser_.timers) {
    for (Timers::TimerId id : timeouts_) browser_.timers->clearTimer(id);
    for (Timers::TimerId id : frames_) browser_.timers->cancelAnimationFrame(id);
  }
  timeouts_.clear();
  frames_.clear();
  drag_.reset();
  unlisten();
  artifactPoolCache_.clear();
  resetToDefaults();
  dom_.removeElement(kWindowId);
  shown_.clear();
}

// Ends the run without the result page or the completion callback, which belong to
// finishOpenUntilFull(). Rewards of earlier steps are already applied and stay with the player.
void ChestOpeningUI::stopOpenUntilFull() {
  if (!openUntilFullActive_) return;
  openUntilFullActive_ = false;
  if (browser_.timers)
    for (Timers::TimerId id : frames_) browser_.timers->cancelAnimationFrame(id);
  frames_.clear();
}

void ChestOpeningUI::notifyInventoryFull() {
  if (host_.onInventoryFull) host_.onInventoryFull(translateText("chestUI.inventoryFull"));
}

// Without a host callback the grid counts as never full, so nothing is blocked.
bool ChestOpeningUI::inventoryFull() const { return host_.isInventoryFull && host_.isInventoryFull(); }

bool ChestOpeningUI::blocked(std::string_view type) const {
  return isChestTypeBlocked(chestTypeConfigOrDefault(type), inventoryFull(), autoDiscardConfig_);
}

// The multiplier and bonus are read once here, so all chests of one batch resolve with the same
// values. Missing callbacks give the neutral 1 and 0. The context points at the window's own pool
// cache, so it must not outlive the window.
ChestResolveContext ChestOpeningUI::snapshot() {
  ChestResolveContext context;
  context.sacrificeMultiplier = host_.sacrificeMultiplier ? host_.sacrificeMultiplier() : 1;
  context.materialChanceBonus = host_.materialChanceBonus ? host_.materialChanceBonus() : 0;
  context.poolCache = &artifactPoolCache_;
  return context;
}

// Answers what the host applied, which may be less than what was offered, and callers show that
// list rather than their own.
std::vector<ChestReward> ChestOpeningUI::applyRewards(const std::vector<ChestReward>& rewards, bool deferUiRefresh) {
  std::vector<ChestReward> applied;
  if (!host_.apply || rewards.empty()) return applied;
  try {
    applied = host_.apply(rewards, deferUiRefresh);
  } catch (...) {
    // Nothing was applied, so no chest is taken from the window's counts either.
    return {};
  }
  // Only chests behind applied rewards are taken off, and each count stops at 0. If 10 chests are
  // held and the applied rewards account for 4, 6 remain.
  const ChestCounts taken = chestsTakenBy(applied);
  for (size_t i = 0; i < kChestTypeCount; ++i)
    chestCounts_.byType[i] = std::max(0.0, chestCounts_.byType[i] - taken.byType[i]);
  return applied;
}

// Without timers the step runs at once, so a whole animation collapses into one synchronous call.
// With timers the id is kept so that close() and the destructor can cancel it.
void ChestOpeningUI::afterTimeout(double ms, std::function<void()> then) {
  if (!browser_.timers) {
    then();
    return;
  }
  timeouts_.push_back(browser_.timers->setTimeout(ms, std::move(then)));
}

// The count is checked before the block, so an empty type is ignored silently and the full notice
// appears only when there was a chest to open.
void ChestOpeningUI::openOne() {
  if (isAnimating_ || openUntilFullActive_) return;
  const std::string type = selectedEquipmentChestType_;
  if (chestCounts_.of(type) <= 0) return;
  if (blocked(type)) {
    notifyInventoryFull();
    return;
  }
  lastOpenCount_ = 1;
  openCount(1, true, true);
}

// With a batch size of 100 and 7 chests held, 7 are opened, and since 7 is at most 12 the
// animation plays. With 40 held the result comes at once.
void ChestOpeningUI::openBatch() {
  if (isAnimating_ || openUntilFullActive_) return;
  const std::string type = selectedEquipmentChestType_;
  const double count = std::min(batchOpenCount_, chestCounts_.of(type));
  if (count <= 0) return;
  if (blocked(type)) {
    notifyInventoryFull();
    return;
  }
  // The wanted size is remembered, not the reduced one, so the result page's next button can offer
  // the full batch again if more chests arrive.
  lastOpenCount_ = batchOpenCount_;
  openCount(count, count <= kChestAnimatedBatchMax, false);
}

// Animated openings go from shake to pop to result: 600 + 400 ms for a single chest, 500 + 300 ms
// for a small batch. Rewards are rolled and applied only at the end, so closing the window midway
// costs no chest.
void ChestOpeningUI::openCount(double count, bool animate, bool single) {
  if (!animate) {
    resolveAndShow(count);
    return;
  }
  // Set for the whole animation, because resolveAndShow() reads the selected type only at the end
  // and selectRarity() must not change it in between.
  isAnimating_ = true;
  anim_ = ChestAnim::Shake;
  showResult_ = false;
  refresh();
  afterTimeout(single ? kShakeMs : kBatchShakeMs, [this, count, single] {
    anim_ = ChestAnim::Pop;
    refresh();
    afterTimeout(single ? kRevealMs : kBatchRevealMs, [this, count] {
      // The lock is lifted before the rewards are resolved, so the controls respond again once the
      // result is drawn.
      isAnimating_ = false;
      anim_ = ChestAnim::None;
      resolveAndShow(count);
    });
  });
}

// Opens `count` chests of the selected type; the caller has already limited the count to what is
// held and checked the block. The host's random source is dereferenced here, so it must be set
// before the first chest is opened.
void ChestOpeningUI::resolveAndShow(double count) {
  const ChestTypeConfig& config = chestTypeConfigOrDefault(selectedEquipmentChestType_);
  const ChestResolveContext context = snapshot();
  Random& random = *host_.random;
  std::vector<ChestReward> rewards;
  // From 500 chests on, the batch is resolved in bulk; 499 are still rolled one by one.
  if (count >= kChestBulkThreshold) {
    rewards = resolveChestRewardsBulk(config, count, context, autoDiscardConfig_.rarities, random);
  } else {
    for (double i = 0; i < count; ++i) rewards.push_back(resolveChestReward(config, context, random));
  }
  // The page shows the applied rewards, so it is an empty summary when the host applied none.
  shownRewards_ = applyRewards(rewards, false);
  showResult_ = true;
  refresh();
}

void ChestOpeningUI::startOpenUntilFull() {
  if (isAnimating_ || openUntilFullActive_) return;
  // Tested before any field changes, so a refused press leaves the current page and earlier
  // rewards in place.
  if (!nextOpenableChestType(selectedEquipmentChestType_, chestCounts_, inventoryFull(), autoDiscardConfig_)) {
    notifyInventoryFull();
    return;
  }
  openUntilFullActive_ = true;
  runRewards_.clear();
  showResult_ = false;
  lastRunningRefresh_ = browser_.timers ? browser_.timers->now() : 0;
  refresh();
  // Without timers there are no frames to spread the work over, so the run goes through to its end
  // inside this call.
  if (!browser_.timers) {
    while (openUntilFullActive_ && openUntilFullStep()) {
    }
    finishOpenUntilFull();
    return;
  }
  frames_.push_back(browser_.timers->requestAnimationFrame([this](double) { runFrame(); }));
}

// Does as many steps as fit in about 10 ms, then yields to the next frame. The time is checked
// after a step, so at least one step runs per frame and a slow one may exceed the budget.
void ChestOpeningUI::runFrame() {
  // The frame that called this is spent, so its id is dropped and the list holds only the next
  // pending one.
  frames_.clear();
  if (!openUntilFullActive_) return;
  Timers& timers = *browser_.timers;
  const double start = timers.now();
  bool more = true;
  do {
    more = openUntilFullStep();
  } while (more && timers.now() - start < kFrameBudgetMs);
  if (!more) {
    finishOpenUntilFull();
    return;
  }
  // Redrawing is held to once per 250 ms, as rebuilding the markup every frame would eat into the
  // time for opening chests.
  if (timers.now() - lastRunningRefresh_ >= kRunningRefreshMs) {
    lastRunningRefresh_ = timers.now();
    refresh();
  }
  frames_.push_back(timers.requestAnimationFrame([this](double) { runFrame(); }));
}

// Picks the type anew each time, since the last step may have emptied the previous one or filled
// the grid.
bool ChestOpeningUI::openUntilFullStep() {
  const auto type = nextOpenableChestType(selectedEquipmentChestType_, chestCounts_, inventoryFull(), autoDiscardConfig_);
  if (!type) return false;
  // The selection follows the run, so the window shows the chest being opened and the next search
  // starts from it.
  selectedEquipmentChestType_ = std::string(*type);
  const ChestTypeConfig& config = chestTypeConfigOrDefault(*type);
  const double held = chestCounts_.of(config.type);
  const bool bulk = config.group == ChestGroup::Material ||
                    canResolveEquipmentChestsInBulk(config, autoDiscardConfig_.rarities, &artifactPoolCache_);
  // A type that can be resolved in bulk is emptied in one step; others go in slices of at most
  // 500. With all rewards applied, 1200 chests take steps of 500, 500 and 200, the last of them
  // rolled one by one.
  const double count = bulk ? held : std::min(held, kChestOpenUntilFullBatch);
  const ChestResolveContext context = snapshot();
  Random& random = *host_.random;
  std::vector<ChestReward> rewards;
  if (bulk || count >= kChestBulkThreshold) {
    rewards = resolveChestRewardsBulk(config, count, context, autoDiscardConfig_.rarities, random);
  } else {
    for (double i = 0; i < count; ++i) rewards.push_back(resolveChestReward(config, context, random));
  }
  const std::vector<ChestReward> applied = applyRewards(rewards, true);
  runRewards_.insert(runRewards_.end(), applied.begin(), applied.end());
  // A partly applied batch ends the run, as when 320 of 500 rewards went in. An empty one must end
  // it too: the counts would not have changed, and the same type would be chosen again without
  // end.
  return !applied.empty() && applied.size() == rewards.size();
}

// Moves the gathered rewards to the result page. The full notice appears only when the grid is
// full, no filter rule is set and chests of some type remain.
void ChestOpeningUI::finishOpenUntilFull() {
  // Remembered before the flag is cleared, so the completion callback is skipped if the run was
  // stopped before it got here.
  const bool wasRunning = openUntilFullActive_;
  openUntilFullActive_ = false;
  shownRewards_ = runRewards_;
  showResult_ = true;
  refresh();
  if (inventoryFull() && !autoDiscardConfig_.any()) {
    bool anyLeft = false;
    for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS) anyLeft = anyLeft || chestCounts_.of(config.type) > 0;
    if (anyLeft) notifyInventoryFull();
  }
  if (wasRunning && host_.onOpenUntilFullComplete) host_.onOpenUntilFullComplete();
}

void ChestOpeningUI::selectRarity(std::string_view rarity) {
  if (isAnimating_ || openUntilFullActive_) return;
  const std::string type = chestTypeId(ChestGroup::Equipment, rarity);
  // An unknown rarity, including the empty text of a button without one, leaves the selection
  // unchanged.
  if (!findChestTypeConfig(type)) return;
  selectedEquipmentChestType_ = type;
  showResult_ = false;
  refresh();
}

void ChestOpeningUI::setBatchSize(std::string_view text) {
  if (isAnimating_ || openUntilFullActive_) return;
  batchOpenCount_ = parseChestBatchSize(text);
  // Written directly because refresh() skips equal markup: with 5000 stored, typing 9999 is
  // clamped to 5000 again and the markup stays the same.
  dom_.setAttribute(kBatchInputId, "value", js::numberToString(batchOpenCount_));
  refresh();
}

void ChestOpeningUI::toggleDiscardSelectedRarity() {
  if (isAnimating_ || openUntilFullActive_) return;
  const std::string rarity(chestTypeConfigOrDefault(selectedEquipmentChestType_).rarity);
  std::vector<std::string> rarities = autoDiscardConfig_.rarities;
  if (autoDiscardConfig_.has(rarity))
    std::erase(rarities, rarity);
  else
    rarities.push_back(rarity);
  // The added rarity sits at the end of the list, and normalizing puts it back in the fixed rarity
  // order. The host gets the finished filter before the redraw.
  autoDiscardConfig_ = normalizeChestAutoDiscardConfig(rarities, autoDiscardConfig_.discardDuplicates);
  if (host_.onAutoDiscardConfigChange) host_.onAutoDiscardConfigChange(autoDiscardConfig_);
  refresh();
}

void ChestOpeningUI::toggleDiscardDuplicates() {
  if (isAnimating_ || openUntilFullActive_) return;
  autoDiscardConfig_.discardDuplicates = !autoDiscardConfig_.discardDuplicates;
  if (host_.onAutoDiscardConfigChange) host_.onAutoDiscardConfigChange(autoDiscardConfig_);
  refresh();
}

void ChestOpeningUI::backToChests() {
  showResult_ = false;
  refresh();
}

// The markup is compared as a whole and written in one piece, so an unchanged window keeps its
// nodes, and any change replaces everything inside it.
void ChestOpeningUI::refresh() {
  if (!isOpen()) return;
  const Markup markup = render();
  if (markup.html() == shown_) return;
  dom_.setMarkup(kWindowId, markup);
  shown_ = markup.html();
}

// Reads only fields and host callbacks and changes nothing; showResult_ alone decides which of the
// two pages follows the header.
Markup ChestOpeningUI::render() const {
  MarkupBuilder b;
  b.open("div").attr("class", "chest-window-header").attr("id", kHeaderId);
  b.open("span").attr("class", "chest-window-title").text(translateText("chestUI.windowTitle")).close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn chest-help-btn").attr("data-action", "chest-help");
  b.attr("title", translateText("chestUI.helpTitle") + "\n" + translateText("chestUI.helpBody") + "\n" +
                      translateText("chestUI.helpDiscard"));
  b.text("?").close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn chest-close-btn").attr("data-action", "chest-close");
  b.attr("title", translateText("chestUI.close")).text("\u00d7").close();
  b.close();
  if (showResult_)
    renderResult(b);
  else
    renderSpin(b);
  return b.build();
}

// While an animation or a run is going, the visible controls of this page are disabled, matching
// the early returns in their handlers.
void ChestOpeningUI::renderSpin(MarkupBuilder& b) const {
  const bool busy = isAnimating_ || openUntilFullActive_;
  const ChestTypeConfig& selected = chestTypeConfigOrDefault(selectedEquipmentChestType_);
  const double held = chestCounts_.of(selected.type);
  const bool isBlocked = blocked(selected.type);
  double equipmentTotal = 0;
  for (const ChestTypeConfig& config : CHEST_TYPE_CONFIGS)
    if (config.group == ChestGroup::Equipment) equipmentTotal += chestCounts_.of(config.type);

  b.open("div").attr("class", "chest-spin-view");
  b.open("div").attr("class", "chest-group-selector");
  b.open("button").attr("type", "button").attr("class", "qwib-btn chest-group-btn").attr("data-action", "chest-group");
  b.attr("data-group", "material").attr("hidden").text(translateText("chestUI.selectorExpedition")).close();
  b.open("button").attr("type", "button").attr("class", "qwib-btn chest-group-btn active").attr("data-action", "chest-group");
  b.attr("data-group", "equipment");
  if (busy) b.attr("disabled");
  b.text(translateText("chestUI.selectorEquipment") + " " + chestWindowCount(equipmentTotal)).close();
  b.close();

  b.open("div").attr("class", "chest-rarity-picker");
  for (std::string_view rarity : kParrotGearRarities) {
    const std::string type = chestTypeId(ChestGroup::Equipment, rarity);
    b.open("button").attr("type", "button");
    // The class marks the selected rarity; each button also carries its rarity in data-rarity,
    // which onClick() reads back.
    b.attr("class", type == selected.type ? "qwib-btn chest-rarity-btn active" : "qwib-btn chest-rarity-btn");
    b.attr("data-action", "chest-rarity").attr("data-rarity", rarity).attr("title", chestRarityName(rarity));
    if (busy) b.attr("disabled");
    b.open("span").attr("class", "chest-rarity-icon").attr("style", chestIconStyle(chestIconKey(rarity))).close();
    b.text(chestWindowCount(chestCounts_.of(type))).close();
  }
  b.close();

  std::string boxClass = "chest-box";
  if (anim_ == ChestAnim::Shake) boxClass += " chest-anim-shake";
  if (anim_ == ChestAnim::Pop) boxClass += " chest-anim-pop";
  b.open("div").attr("class", boxClass).attr("data-rarity", selected.rarity);
  b.open("span").attr("class", anim_ == ChestAnim::Pop ? "chest-glow chest-glow-on" : "chest-glow");
  b.attr("style", chestIconStyle(chestGlowIconKey(selected.rarity))).close();
  b.open("span").attr("class", "chest-sprite").attr("style", chestIconStyle(chestIconKey(selected.rarity))).close();
  b.close();

  std::string counter = translateText("chestUI.chests") + ": " + formatNumber(held);
  if (isBlocked) counter += " | " + translateText("chestUI.inventoryFull");
  b.open("div").attr("class", "chest-counter").text(counter).close();

  const std::string shortFull = translateText("chestUI.invFullShort");
  // The label tells what a press would really open: batch size 100 with 30 held shows 30. With
  // none held it shows 1 on a disabled button.
  const double batch = std::max(1.0, std::min(batchOpenCount_, held));
  b.open("div").attr("class", "chest-open-buttons");
  // A blocked type changes the labels but doesn't disable the buttons, so a press can still bring
  // up the full notice.
  chestWindowButton(b, "chest-open-1", "chest-open-btn", isBlocked ? shortFull : translateText("chestUI.open1"),
                    busy || held <= 0);
  chestWindowButton(b, "chest-open-batch", "chest-open-btn",
                    isBlocked ? shortFull : chestWindowFormat("chestUI.openCount", "count", formatNumber(batch)),
                    busy || held <= 0);
  // Not disabled when the selected type is empty, because the run can move on to another type that
  // has chests.
  chestWindowButton(b, "chest-open-full", "chest-open-btn",
                    isBlocked ? shortFull : translateText("chestUI.openUntilFull"), busy);
  b.close();

  b.open("label").attr("class", "chest-batch-size").text(translateText("chestUI.batchSize"));
  b.open("input").attr("id", kBatchInputId).attr("type", "number").attr("min", "1").attr("max", "5000");
  b.attr("step", "1").attr("value", js::numberToString(batchOpenCount_));
  if (busy) b.attr("disabled");
  b.close();
  b.close();

  const std::string rarityWord = translateText("misc.rarityWord_" + std::string(selected.rarity));
  b.open("div").attr("class", "chest-discard-row");
  chestWindowButton(b, "chest-discard-rarity",
                    autoDiscardConfig_.has(selected.rarity) ? "chest-discard-btn active" : "chest-discard-btn",
                    chestWindowFormat("chestUI.discardRarity", "rarity", rarityWord), busy);
  chestWindowButton(b, "chest-dupes", autoDiscardConfig_.discardDuplicates ? "chest-discard-btn active" : "chest-discard-btn",
                    translateText("chestUI.dupes"), busy);
  b.close();
  b.close();
}

// Exactly one applied reward gets the detailed card; several, or none, get the summary.
void ChestOpeningUI::renderResult(MarkupBuilder& b) const {
  const ChestOwnedAmount owned = host_.ownedAmount;
  b.open("div").attr("class", "chest-result-view");
  if (shownRewards_.size() == 1)
    b.append(renderChestRewardCard(shownRewards_.front(), owned));
  else
    b.append(renderChestBatchSummary(shownRewards_, owned));
  const double left = chestCounts_.of(selectedEquipmentChestType_);
  b.open("div").attr("class", "chest-result-buttons");
  if (left > 0) {
    // With a last batch of 100 and 40 chests left the button offers 40, the same limit openBatch()
    // applies when it is pressed.
    const double next = std::max(1.0, std::min(lastOpenCount_, left));
    chestWindowButton(b, "chest-next", "chest-open-btn",
                      chestWindowFormat("chestUI.openNext", "count", formatNumber(next)), false);
    chestWindowButton(b, "chest-done", "chest-done-btn", translateText("chestUI.done"), false);
  } else {
    // With nothing left to open, the done button is the only one and takes the look of the main
    // button.
    chestWindowButton(b, "chest-done", "chest-open-btn", translateText("chestUI.done"), false);
  }
  b.close();
  b.close();
}

// Does nothing when listeners are already registered, so a click is never handled twice.
void ChestOpeningUI::listen() {
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("change", [this](DomEvent& e) {
    // The listener isn't tied to an element, so changes of other fields are told apart by the
    // target's id.
    if (e.targetId == kBatchInputId) setBatchSize(dom_.inputValue(kBatchInputId).value_or(""));
  }));
}

void ChestOpeningUI::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

// Hears clicks from outside this window too, so actions without the "chest-" prefix are dropped
// before the comparisons.
void ChestOpeningUI::onClick(DomEvent& e) {
  const std::string action = e.action();
  if (!action.starts_with("chest-")) return;
  if (action == "chest-close") {
    // close() removes the listener that is running this handler, so nothing may touch the window's
    // state after it.
    close();
  } else if (action == "chest-rarity") {
    selectRarity(e.dataValue("rarity").value_or(""));
  } else if (action == "chest-open-1") {
    openOne();
  } else if (action == "chest-open-batch") {
    openBatch();
  } else if (action == "chest-open-full") {
    startOpenUntilFull();
  } else if (action == "chest-discard-rarity") {
    toggleDiscardSelectedRarity();
  } else if (action == "chest-dupes") {
    toggleDiscardDuplicates();
  } else if (action == "chest-next") {
    // A last count of 1 repeats the single press with its longer animation; anything else goes
    // through openBatch(), which uses the current batch size.
    if (lastOpenCount_ == 1) {
      showResult_ = false;
      openOne();
    } else {
      openBatch();
    }
  } else if (action == "chest-done") {
    backToChests();
  }
}

}  // namespace qwib
