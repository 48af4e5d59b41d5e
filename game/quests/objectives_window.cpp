/*
 * Builds the window's markup from the quest manager's views and the host's callbacks, and keeps it
 * current at two levels. refresh() puts what decides the layout into a structure string; when that
 * differs from the one last shown, rebuild() replaces the whole markup, and patch() then writes
 * the changing texts and bar widths. Opening, ticking and the tab, pin and swap clicks all go
 * through refresh(). cards_ and patched_ describe the markup of the last rebuild and are cleared
 * by the next. One click listener, present while the window is open, routes clicks by their
 * data-action.
 */
#include "game/quests/objectives_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/quests/quest_texts.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

constexpr std::string_view kOwClose = "qm-close";
constexpr std::string_view kOwTab = "qm-tab";
constexpr std::string_view kOwSubTab = "qm-subtab";
constexpr std::string_view kOwPin = "qm-pin";
constexpr std::string_view kOwSwap = "qm-swap";

// Whole number for display: 3.9 gives "3", a negative value "0", and NaN or infinity "0" as well.
std::string owWhole(double v) { return js::numberToString(std::isfinite(v) ? std::floor(std::max(0.0, v)) : 0); }

// Index 2 with "fill" gives "qm-card-2-fill", and with an empty part "qm-card-2", the card itself.
// renderQuestCard() writes these ids and patch() looks them up, so both must build them here.
std::string owCardId(size_t index, std::string_view part) {
  return "qm-card-" + std::to_string(index) + (part.empty() ? "" : "-") + std::string(part);
}

// Percent with at most one decimal: 0.3333 becomes 333.3, rounds to 333 and gives "33.3%". Ratios
// outside 0 to 1 are clamped, so the bar never leaves its track.
std::string owPercent(double ratio) { return js::numberToString(std::round(std::clamp(ratio, 0.0, 1.0) * 1000) / 10) + "%"; }

void owTabButton(MarkupBuilder& b, std::string_view action, std::string_view attr, std::string_view value,
                 std::string_view label, bool active) {
  b.open("button").attr("type", "button").attr("class", active ? "quest-merchant-tab is-active" : "quest-merchant-tab");
  b.attr("data-action", action).attr(attr, value).text(label).close();
}

}  // namespace

ObjectivesWindow::ObjectivesWindow(Browser& browser, QuestMerchantManager& quests, ObjectivesWindowHost host)
    : browser_(browser), dom_(*browser.dom), quests_(quests), host_(std::move(host)) {}

// The listener captures this, so it has to go before the object does.
ObjectivesWindow::~ObjectivesWindow() {
  if (listening_) dom_.removeEventListener(listener_);
}

bool ObjectivesWindow::isOpen() { return dom_.exists(kWindowId); }

// A callback the host left unset counts as not available. An unknown or empty name ends at goals,
// the one tab without a condition.
std::string ObjectivesWindow::availableTab(std::string_view wanted) {
  if (wanted == "quests" && host_.questsAvailable && host_.questsAvailable()) return "quests";
  if (wanted == "contracts" && host_.contractsAvailable && host_.contractsAvailable()) return "contracts";
  return "goals";
}

void ObjectivesWindow::open(std::string_view tab) {
  // Without a tab the last one comes back, because close() leaves tab_ and subTab_ as they are.
  const std::string wanted = tab.empty() ? tab_ : std::string(tab);
  if (!isOpen()) {
    // Without a parent to hold the window nothing else is set up, neither the listener nor the
    // drag.
    if (!dom_.createElement(host_.parentId, "div", kWindowId)) return;
    dom_.setAttribute(kWindowId, "class", "qwib-hud-container quest-merchant-window");
    dom_.setAttribute(kWindowId, "role", "dialog");
    // A new element holds no markup yet; an empty stored structure differs from any real one and
    // so forces refresh() to rebuild.
    shownStructure_.clear();
  }
  tab_ = availableTab(wanted);
  // open() on a window already open merely switches the tab. The flag keeps a second listener from
  // being added, which would handle each click twice and so undo a pin at once.
  if (!listening_) {
    listener_ = dom_.addEventListener("click", [this](DomEvent& e) { onAction(e); });
    listening_ = true;
  }
  const double now = host_.nowMs ? host_.nowMs() : 0;
  // Sync comes before refresh(), so the first drawing already shows the synced quests. The host
  // hears of it only when sync() reports a change.
  if (quests_.sync(now) && host_.onChanged) host_.onChanged();
  quests_.markViewed(now);
  refresh();
  // After refresh(), because the header that the drag names exists only once rebuild() has run.
  // Buttons are excluded so that pressing the close button does not start a drag.
  if (!drag_ && browser_.windows) {
    DragOptions options;
    options.ignoreSelector = "button, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  if (host_.bringToFront) host_.bringToFront(kWindowId);
}

void ObjectivesWindow::close() {
  drag_.reset();
  if (listening_) dom_.removeEventListener(listener_);
  listening_ = false;
  // Unmounted while its container is still in the page; removing the window first would take the
  // container away from under the panel.
  if (contractsMounted_ && host_.unmountContracts) host_.unmountContracts();
  contractsMounted_ = false;
  dom_.removeElement(kWindowId);
  shownStructure_.clear();
  patched_.clear();
  goalList_.reset();
}

void ObjectivesWindow::toggle() {
  if (isOpen()) close();
  else open();
}

// True only when a window was open and has now been closed, so a caller can tell whether the key
// had an effect here.
bool ObjectivesWindow::handleEscape() {
  if (!isOpen()) return false;
  close();
  return true;
}

void ObjectivesWindow::tick() {
  if (!isOpen()) return;
  if (quests_.sync(host_.nowMs ? host_.nowMs() : 0) && host_.onChanged) host_.onChanged();
  refresh();
}

// The fingerprint that refresh() compares. With both optional tabs available, the goals tab gives
// "goals|active|" plus the title plus "|QC". The translated title is part of it, so a language
// change that alters the title redraws the window. Progress counts are left out on purpose: they
// change often and patch() handles them. Any new element that appears or disappears with some
// state needs a mark here, or it stays stale.
std::string ObjectivesWindow::structure() {
  std::string s = tab_ + "|" + subTab_ + "|" + translateText("questMerchant.objectivesTitle");
  s += host_.questsAvailable && host_.questsAvailable() ? "|Q" : "|-";
  s += host_.contractsAvailable && host_.contractsAvailable() ? "C" : "-";
  // The other two tabs need no more detail: patch() draws the goals on each refresh, and the
  // host's panel fills the contracts container.
  if (tab_ != "quests") return s;
  // One mark per card: its id, then "+" when completed, "P" when pinned, "R" when it can be
  // swapped, and the order's id. A completed, pinned quest with id x and no order adds "|x+P".
  auto add = [&](const QuestView& v) {
    s += "|";
    s += v.definition->id;
    s += v.isCompleted ? "+" : "";
    s += quests_.isQuestPinned(v.definition->id) ? "P" : "";
    s += v.canReroll ? "R" : "";
    s += v.order ? v.order->id : "";
  };
  if (subTab_ == "index") {
    for (QuestFamily f : {QuestFamily::FloorKill, QuestFamily::BossClear, QuestFamily::EnemyHunt})
      for (const QuestView& v : quests_.getQuestIndexViews(f)) add(v);
  } else if (subTab_ == "bonuses") {
    // Bonus lines have no element ids for patch() to write to, so their values belong in the
    // structure and a changed value rebuilds the list.
    for (const QuestBonusEntry& e : quests_.getBonusEntries()) s += "|" + std::string(e.stat) + js::numberToString(e.value);
  } else {
    for (const QuestView& v : quests_.getActiveQuestViews()) add(v);
    // The same holds for the pending line: its count is plain text inside the markup.
    s += "|pending" + std::to_string(quests_.pendingRewardCount());
  }
  return s;
}

void ObjectivesWindow::refresh() {
  if (!isOpen()) return;
  // What is available can change while the window is open; a tab that is gone falls back to goals
  // before the structure is computed.
  tab_ = availableTab(tab_);
  const std::string s = structure();
  if (s != shownStructure_) {
    rebuild();
    shownStructure_ = s;
  }
  // Also needed right after a rebuild, which leaves the countdown and the goals container empty.
  patch();
}

// The count is capped at the target, so 12 of 10 reads "10 / 10".
std::string ObjectivesWindow::progressText(const QuestView& v) const {
  return owWhole(std::min(v.current, v.target)) + " / " + owWhole(v.target);
}

std::string ObjectivesWindow::rewardText(const QuestView& v) const {
  const std::string account = host_.flockAccountId ? host_.flockAccountId() : std::string();
  return questRewardText(v, quests_, [](std::string_view key) { return translateText(key); }, account);
}

void ObjectivesWindow::renderQuestCard(MarkupBuilder& b, const QuestView& v, size_t index) {
  const QuestDefinition& q = *v.definition;
  // The index must equal the card's position in cards_, since patch() derives the element ids from
  // that position. It holds because rebuild() clears the list, the callers count from 0 and each
  // call adds one entry. The pointer is kept rather than the view, so the definition has to
  // outlive the rendered card.
  cards_.push_back(&q);
  const bool pinned = quests_.isQuestPinned(q.id);
  b.open("div").attr("class", v.isCompleted ? "quest-merchant-card is-completed" : "quest-merchant-card");
  b.attr("id", owCardId(index, "")).attr("data-quest", q.id);
  b.open("div").attr("class", "quest-merchant-card-head");
  b.element("span", translateText(questTitleKey(q)));
  b.open("span").attr("class", "quest-merchant-card-type").text(translateText(questTypeLabelKey(q.type))).close();
  b.open("span").attr("class", "quest-merchant-card-state");
  b.text(translateText(v.isCompleted ? "questMerchant.states.completed"
                       : v.isActive  ? "questMerchant.states.active"
                                     : "questMerchant.states.open"));
  b.close();
  b.close();
  b.open("div").attr("class", "quest-merchant-card-objective");
  b.text(questObjectiveText(v, [](std::string_view key) { return translateText(key); }));
  b.close();
  b.open("div").attr("class", "quest-merchant-card-bar");
  b.open("div").attr("class", "quest-merchant-card-fill").attr("id", owCardId(index, "fill"));
  b.attr("style", "width:" + owPercent(v.progressRatio)).close();
  b.close();
  b.open("div").attr("class", "quest-merchant-card-foot");
  b.open("span").attr("class", "quest-merchant-card-progress").attr("id", owCardId(index, "progress"));
  b.text(progressText(v)).close();
  b.open("span").attr("class", "quest-merchant-card-reward").attr("id", owCardId(index, "reward"));
  b.text(rewardText(v)).close();
  // Only a running quest can be pinned from its card; completed and not yet active ones, as the
  // index also lists them, get no pin button.
  if (v.isActive && !v.isCompleted) {
    b.open("button").attr("type", "button").attr("class", pinned ? "quest-merchant-pin is-pinned" : "quest-merchant-pin");
    b.attr("data-action", kOwPin).attr("data-quest", q.id);
    b.attr("title", translateText(pinned ? "questMerchant.pin.unpinTitle" : "questMerchant.pin.pinTitle"));
    b.text(translateText(pinned ? "questMerchant.pin.pinned" : "questMerchant.pin.pin")).close();
  }
  if (v.canReroll) {
    b.open("button").attr("type", "button").attr("class", "quest-merchant-swap");
    b.attr("data-action", kOwSwap).attr("data-quest", q.id);
    b.text(translateText("questMerchant.orders.reroll")).close();
  }
  b.close();
  b.close();
}

void ObjectivesWindow::renderActive(MarkupBuilder& b) {
  const std::vector<QuestView> views = quests_.getActiveQuestViews();
  // Runs on across both sections, as the element ids must be unique in the whole window.
  // renderIndex() does the same across its families.
  size_t index = 0;
  for (QuestType type : {QuestType::Main, QuestType::Daily}) {
    b.open("h3").attr("class", "quest-merchant-section");
    b.text(translateText(type == QuestType::Main ? "questMerchant.sections.main" : "questMerchant.sections.daily"));
    b.close();
    bool any = false;
    for (const QuestView& v : views) {
      if (v.definition->type != type) continue;
      // Finished main quests live in the index; the active list keeps what is still to do.
      if (type == QuestType::Main && v.isCompleted) continue;
      renderQuestCard(b, v, index++);
      any = true;
    }
    // Reached too when main quests exist but are all completed, since the skips above leave the
    // flag unset.
    if (!any) {
      b.open("p").attr("class", "quest-merchant-empty");
      b.text(translateText(type == QuestType::Main ? "questMerchant.empty.main" : "questMerchant.empty.active"));
      b.close();
    }
  }
  if (const size_t pending = quests_.pendingRewardCount(); pending > 0) {
    b.open("p").attr("class", "quest-merchant-pending");
    b.text(formatText("questMerchant.orders.pending", {{"count", std::to_string(pending)}}).text).close();
  }
}

void ObjectivesWindow::renderIndex(MarkupBuilder& b) {
  size_t index = 0;
  for (QuestFamily f : {QuestFamily::FloorKill, QuestFamily::BossClear, QuestFamily::EnemyHunt}) {
    b.open("h3").attr("class", "quest-merchant-section").text(translateText(questFamilyLabelKey(f))).close();
    for (const QuestView& v : quests_.getQuestIndexViews(f)) renderQuestCard(b, v, index++);
  }
}

void ObjectivesWindow::renderBonuses(MarkupBuilder& b) {
  const std::vector<QuestBonusEntry> entries = quests_.getBonusEntries();
  if (entries.empty()) {
    b.open("p").attr("class", "quest-merchant-empty").text(translateText("questMerchant.empty.bonuses")).close();
    return;
  }
  b.open("ul").attr("class", "quest-merchant-bonuses");
  for (const QuestBonusEntry& e : entries) {
    b.open("li");
    b.text(questBonusText(e, [](std::string_view key) { return translateText(key); }));
    if (e.legacy > 0) {
      b.open("span").attr("class", "quest-merchant-bonus-legacy");
      // The formatter is given a factor, not a share: a legacy part of 0.05 goes in as 1.05.
      b.text(formatText("questMerchant.labels.legacyPart", {{"amount", formatQuestGainPercent(1 + e.legacy)}}).text);
      b.close();
    }
    b.close();
  }
  b.close();
}

void ObjectivesWindow::rebuild() {
  cards_.clear();
  patched_.clear();
  // The new markup replaces the container the contracts panel sits in, so the panel is taken out
  // first and mounted again below if its tab is still shown.
  if (contractsMounted_ && host_.unmountContracts) host_.unmountContracts();
  contractsMounted_ = false;
  const bool questsOk = host_.questsAvailable && host_.questsAvailable();
  const bool contractsOk = host_.contractsAvailable && host_.contractsAvailable();
  MarkupBuilder b;
  b.open("div").attr("class", "quest-merchant-header").attr("id", kHeaderId);
  b.open("span").attr("class", "quest-merchant-title").text(translateText("questMerchant.objectivesTitle")).close();
  b.open("span").attr("class", "quest-merchant-help").attr("tabindex", "0");
  b.attr("title", translateText("questMerchant.help.title") + "\n" + translateText("questMerchant.help.body"));
  b.text("?").close();
  b.open("span").attr("class", "quest-merchant-countdown").attr("id", kCountdownId).text("").close();
  b.open("button").attr("type", "button").attr("class", "quest-merchant-close").attr("data-action", kOwClose);
  b.text(translateText("questMerchant.close")).close();
  b.close();
  b.open("div").attr("class", "quest-merchant-tabs");
  owTabButton(b, kOwTab, "data-tab", "goals", translateText("questMerchant.objectivesTabs.goals"), tab_ == "goals");
  if (questsOk)
    owTabButton(b, kOwTab, "data-tab", "quests", translateText("questMerchant.objectivesTabs.quests"), tab_ == "quests");
  if (contractsOk)
    owTabButton(b, kOwTab, "data-tab", "contracts", translateText("questMerchant.objectivesTabs.contracts"),
                tab_ == "contracts");
  b.close();
  b.open("div").attr("class", "quest-merchant-body").attr("id", kBodyId);
  if (tab_ == "quests") {
    b.open("div").attr("class", "quest-merchant-subtabs");
    // Each name serves three times: as the data-subtab value that onAction() accepts, as the value
    // compared with subTab_, and as the end of the label's translation key.
    for (std::string_view sub : {"active", "index", "bonuses"})
      owTabButton(b, kOwSubTab, "data-subtab", sub, translateText("questMerchant.tabs." + std::string(sub)), subTab_ == sub);
    b.close();
    if (subTab_ == "index") renderIndex(b);
    else if (subTab_ == "bonuses") renderBonuses(b);
    else renderActive(b);
  } else if (tab_ == "contracts") {
    b.open("div").attr("class", "quest-merchant-contracts").attr("id", kContractsId).close();
  } else {
    b.open("div").attr("class", "quest-merchant-goals objectives-goals").attr("id", kGoalsId).close();
  }
  b.close();
  dom_.setMarkup(kWindowId, b.build());
  // The old goals container went with the old markup, so the list starts afresh on the new one.
  goalList_ = std::make_unique<GoalList>(dom_);
  // Must follow setMarkup(), which creates the container. The flag is set only after a real mount,
  // so every unmount call has a mount before it.
  if (tab_ == "contracts" && host_.mountContracts) {
    host_.mountContracts(kContractsId);
    contractsMounted_ = true;
  }
}

void ObjectivesWindow::patch() {
  auto set = [&](const std::string& id, const std::string& value, bool style) {
    // A new entry starts as an empty string, so the first non-empty value after a rebuild is
    // written. The value is remembered only when the Dom accepts it; a failed write is tried again
    // at the next refresh.
    std::string& last = patched_[id];
    if (last == value) return;
    if (style ? dom_.setStyle(id, "width", value) : dom_.setText(id, value)) last = value;
  };
  const double now = host_.nowMs ? host_.nowMs() : 0;
  if (quests_.isUnlocked()) set(std::string(kCountdownId), formatQuestMerchantCountdown(quests_.getTimeUntilRefresh(now)), false);
  if (tab_ == "goals" && goalList_ && host_.goals) goalList_->renderGoalList(kGoalsId, host_.goals());
  for (size_t i = 0; i < cards_.size(); ++i) {
    // A fresh view each time; the one used for rendering holds the counts of that moment.
    const QuestView v = quests_.viewOf(*cards_[i]);
    set(owCardId(i, "progress"), progressText(v), false);
    set(owCardId(i, "reward"), rewardText(v), false);
    set(owCardId(i, "fill"), owPercent(v.progressRatio), true);
  }
}

void ObjectivesWindow::onAction(const DomEvent& e) {
  const std::string action = e.action();
  // The listener is not tied to the window's element, so clicks from elsewhere on the page arrive
  // too; the "qm-" prefix sorts them out.
  if (action.rfind("qm-", 0) != 0 || !isOpen()) return;
  if (action == kOwClose) {
    close();
    return;
  }
  if (action == kOwTab) {
    tab_ = availableTab(e.dataValue("tab").value_or(""));
    refresh();
    return;
  }
  if (action == kOwSubTab) {
    const std::string sub = e.dataValue("subtab").value_or("");
    // An unknown name leaves the current sub-tab, whereas an unknown tab falls back to goals.
    if (sub == "active" || sub == "index" || sub == "bonuses") subTab_ = sub;
    refresh();
    return;
  }
  // The id as the attribute carried it; the manager takes only catalogue quests.
  const std::string id = e.dataValue("quest").value_or("");
  bool changed = false;
  if (action == kOwPin) changed = quests_.togglePinnedQuest(id);
  else if (action == kOwSwap) changed = quests_.rerollOrder(id, host_.nowMs ? host_.nowMs() : 0);
  if (changed && host_.onChanged) host_.onChanged();
  // A pin or swap alters the marks in structure(), so this rebuilds the cards with the new button
  // states.
  refresh();
}

}  // namespace qwib
