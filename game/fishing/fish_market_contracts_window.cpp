/*
 * Draws the contract board of the fish market and turns clicks on it into calls to the market
 * manager. The window stores no contracts: each refresh rebuilds the markup from the manager and
 * writes it to the page when it differs from the last one. Clicks come through one document
 * listener, are told apart by their action name, and end in another refresh. A claim refused
 * because the bonuses are full sets pendingClaim_, which swaps the whole body for a choice of the
 * bonus to replace. The window either floats by itself or sits embedded in a container.
 */
#include "game/fishing/fish_market_contracts_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/markup.h"
#include "game/i18n/localization.h"
#include "game/ui/windows/window_drag.h"

namespace qwib {
namespace {

// Actions carry this window's prefix: clicks arrive through the document's delegation.
constexpr std::string_view kFmAccept = "fm-accept";
constexpr std::string_view kFmClaim = "fm-claim";
constexpr std::string_view kFmAbandon = "fm-abandon";
constexpr std::string_view kFmPin = "fm-pin";
constexpr std::string_view kFmReroll = "fm-reroll";
constexpr std::string_view kFmReplace = "fm-replace";
constexpr std::string_view kFmCancel = "fm-cancel";
constexpr std::string_view kFmClose = "fm-close";

std::string fmText(std::string_view key, TextValues values = {}) { return formatText(key, values).text; }

std::string fmRarityColor(std::string_view rarity) {
  const std::optional<int> i = fishMarketRarityIndex(rarity);
  // An unknown rarity takes the colour of the first table row.
  return FISH_MARKET_RARITY_TABLE[i.value_or(0)].color;
}

std::string fmBuffName(std::string_view type) {
  const FishMarketBuffType* t = findFishMarketBuffType(type);
  // A type missing from the table shows its raw id, so the reward line is not left blank.
  return t ? translateText(t->nameKey) : std::string(type);
}

// Rounds down, so 4.9 owned fish are not shown as 5; NaN and infinity show as 0.
std::string fmWhole(double x) { return js::numberToString(std::isfinite(x) ? std::floor(x) : 0); }

void fmButton(MarkupBuilder& b, std::string_view action, std::string_view label, std::string_view contractId = "",
              bool disabled = false) {
  b.open("button").attr("type", "button").attr("class", "fish-market-btn").attr("data-action", action);
  // Buttons that concern no single contract leave the attribute out, and onAction then reads an
  // empty id.
  if (!contractId.empty()) b.attr("data-contract", contractId);
  if (disabled) b.attr("disabled");
  b.text(label).close();
}

}  // namespace

FishMarketContractsWindow::FishMarketContractsWindow(Browser& browser, FishMarketManager& market,
                                                     FishMarketContractsWindowHost host)
    : browser_(browser), dom_(*browser.dom), market_(market), host_(std::move(host)) {}

FishMarketContractsWindow::~FishMarketContractsWindow() {
  // The listener captures this window, so it must not outlast it.
  if (listening_) dom_.removeEventListener(listener_);
}

bool FishMarketContractsWindow::isOpen() { return dom_.exists(kWindowId); }

void FishMarketContractsWindow::open() {
  if (!isOpen()) {
    // Without a parent to attach to, nothing else is set up and no listener is left behind.
    if (!dom_.createElement(host_.parentId, "div", kWindowId)) return;
    dom_.setAttribute(kWindowId, "class", "qwib-hud-container fish-market-window");
    // The new element is empty; a remembered markup equal to the next one would make refresh skip
    // it.
    shown_.clear();
    pendingClaim_.reset();
  }
  // Opening a window that is already open must not add a second listener, or each click would act
  // twice.
  if (!listening_) {
    listener_ = dom_.addEventListener("click", [this](DomEvent& e) { onAction(e); });
    listening_ = true;
  }
  // The manager is brought up to date first, so that the first drawing shows its current offers.
  market_.sync();
  refresh();
  // An embedded board moves and stacks with its host, so it gets neither a drag handler nor a
  // raise to the front.
  if (embedded_) return;
  if (!drag_ && browser_.windows) {
    DragOptions options;
    // Pressing a button in the header must click it and not start a drag.
    options.ignoreSelector = "button, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  if (host_.bringToFront) host_.bringToFront(kWindowId);
}

void FishMarketContractsWindow::mountInto(std::string_view containerId) {
  // An open window has to be removed first, because open would otherwise leave the element under
  // its old parent.
  if (isOpen()) close();
  // Set before open, which checks it to leave out dragging.
  embedded_ = true;
  host_.parentId = std::string(containerId);
  open();
  // This comes after open, which gives a new element the class of a floating window.
  dom_.setAttribute(kWindowId, "class", "fish-market-window is-embedded");
}

void FishMarketContractsWindow::unmount() {
  close();
  embedded_ = false;
}

void FishMarketContractsWindow::close() {
  drag_.reset();
  if (listening_) dom_.removeEventListener(listener_);
  listening_ = false;
  // An unfinished replacement choice is dropped, so the next opening starts on the contract list.
  pendingClaim_.reset();
  dom_.removeElement(kWindowId);
  shown_.clear();
}

bool FishMarketContractsWindow::handleEscape() {
  if (!isOpen()) return false;
  if (embedded_ && !pendingClaim_) return false;  // the hosting window takes Escape
  // Escape steps back one level: first from the replacement choice to the list, then out of the
  // window. The result tells the caller whether the key was used.
  if (pendingClaim_) {
    pendingClaim_.reset();
    refresh();
  } else {
    close();
  }
  return true;
}

void FishMarketContractsWindow::refresh() {
  if (!isOpen()) return;
  const Markup markup = render();
  // Identical markup is not written again, which leaves the existing elements in place while
  // nothing visible changes.
  if (markup.html() == shown_) return;
  dom_.setMarkup(kWindowId, markup);
  shown_ = markup.html();
}

// Condenses the board into one text, so two states can be compared without drawing them.
// Countdowns and the numbers of fish owned are left out, so it stays the same while just those
// change.
std::string FishMarketContractsWindow::renderSignature() const {
  const Json& m = market_.getState();
  auto num = [&](const char* key) {
    auto it = m.find(key);
    return it != m.end() && it->is_number() ? js::numberToString(it->get<double>()) : std::string("0");
  };
  std::string sig = num("dailyCycle") + "|" + num("rerollIndex") + "|" + num("rerollsRemaining") + "|" +
                    num("contractReputationXp") + "|" + std::to_string(market_.getContractAcceptedSlotLimit());
  // The A and O marks keep a contract that moves from offered to accepted from giving the same
  // text. A locked requirement for 3 fish adds ",3L", and a pinned contract ends in ",P".
  for (bool accepted : {true, false})
    for (const auto& c : accepted ? market_.acceptedContracts() : market_.offers()) {
      sig += accepted ? "|A:" : "|O:";
      sig += c.id;
      for (const auto& r : c.requirements)
        sig += "," + js::numberToString(r.count) + (market_.isRequirementLocked(r) ? "L" : "");
      sig += "," + js::numberToString(c.reward.reputation) + "," + c.reward.buffType + "," +
             js::numberToString(c.reward.value) + "," + js::numberToString(c.reward.durationMs);
      if (market_.isContractPinned(c.id)) sig += ",P";
    }
  return sig;
}

Markup FishMarketContractsWindow::render() const {
  MarkupBuilder b;
  b.open("div").attr("class", "fish-market-header").attr("id", kHeaderId);
  b.element("span", translateText("fishMarket.penguins.contractClerk"));
  fmButton(b, kFmClose, translateText("fishMarket.contracts.close"));
  b.close();
  // The header is drawn before this branch, so the close button stays available during the choice.
  if (pendingClaim_) {
    renderReplacement(b);
    return b.build();
  }
  renderSummary(b);
  b.element("h3", translateText("fishMarket.contracts.accepted"));
  const std::vector<FishContract> accepted = market_.acceptedContracts();
  if (accepted.empty()) b.element("p", translateText("fishMarket.contracts.noAccepted"));
  for (const auto& c : accepted) renderContract(b, c, true);
  b.element("h3", translateText("fishMarket.contracts.offers"));
  const std::vector<FishContract> offers = market_.offers();
  if (offers.empty()) b.element("p", translateText("fishMarket.contracts.noOffers"));
  for (const auto& c : offers) renderContract(b, c, false);
  return b.build();
}

void FishMarketContractsWindow::renderSummary(MarkupBuilder& b) const {
  const ContractReputationProgress rep = market_.getContractReputationProgress();
  b.open("div").attr("class", "fish-market-summary");
  b.open("div").attr("class", "fish-market-rank");
  b.element("span", fmText("fishMarket.contracts.rank", {{"level", std::to_string(rep.level)}}));
  // Progress is counted from the start of the current rank: with 130 points, a rank starting at
  // 100 and the next at 250, it reads "30 / 150". The last rank has no next threshold and shows
  // the maximum text.
  b.element("span", rep.next ? fmWhole(rep.xp - rep.current) + " / " + fmWhole(*rep.next - rep.current)
                             : translateText("fishMarket.contracts.max"));
  b.open("div").attr("class", "fish-market-bar");
  b.open("div").attr("class", "fish-market-bar-fill").attr("style", "width: " + js::toFixed(rep.progress * 100, 1) + "%").close();
  b.close();
  b.close();

  const int limit = market_.getContractAcceptedSlotLimit();
  const int used = static_cast<int>(market_.acceptedContracts().size());
  std::string squares;
  // A limit of 3 with 2 in use draws two filled squares and one empty. Should more be in use than
  // the limit, the squares stop at the limit while the number beside them shows the real count.
  for (int i = 0; i < limit; ++i) squares += i < used ? "\u25A0" : "\u25A1";
  b.open("div").attr("class", "fish-market-slots");
  b.element("span", translateText("fishMarket.contracts.acceptedSlots"));
  b.element("span", squares + " " + std::to_string(used) + "/" + std::to_string(limit));
  const int buffs = market_.getActiveContractBuffCount();
  // Running bonuses share their limit with the accepted slots. The warning sign appears once that
  // limit is reached, when a further claim may need a replacement.
  b.element("span", fmText("fishMarket.contracts.activeBonuses",
                           {{"current", std::to_string(buffs)}, {"limit", std::to_string(limit)}}) +
                        (buffs >= limit ? " \u26A0" : ""));
  const double cooldown = market_.getContractAcceptCooldownRemaining();
  if (cooldown > 0)
    b.element("span", fmText("fishMarket.contracts.acceptCooldown", {{"time", formatFishMarketDuration(cooldown)}}));
  b.close();

  b.open("div").attr("class", "fish-market-refresh");
  b.element("span", translateText("fishMarket.contracts.boardRefresh"));
  b.element("span", formatFishMarketDuration(market_.getTimeUntilRefresh()));
  const Json& m = market_.getState();
  auto left = m.find("rerollsRemaining");
  const double rerolls = left != m.end() && left->is_number() ? left->get<double>() : 0;
  // Written as a negated comparison so that NaN disables the button as well.
  fmButton(b, kFmReroll, translateText("fishMarket.contracts.reroll"), "", !(rerolls > 0));
  b.element("span", fmText("fishMarket.contracts.rerollsLeft", {{"count", fmWhole(rerolls)}}));
  b.close();
  b.close();
}

void FishMarketContractsWindow::renderContract(MarkupBuilder& b, const FishContract& c, bool accepted) const {
  const std::string color = fmRarityColor(c.reward.rarity);
  b.open("div").attr("class", "fish-market-card").attr("data-contract", c.id).attr("style", "border-color: " + color);
  bool anyLocked = false;
  for (const auto& r : c.requirements) {
    const double owned = market_.getAvailableFishCountForRequirement(r);
    const bool locked = market_.isRequirementLocked(r);
    anyLocked = anyLocked || locked;
    const std::string name = host_.fishName ? host_.fishName(r.fishId) : r.fishId;
    // A lock outranks the count: a locked fish shows red even when enough are owned. Otherwise
    // green means enough and amber too few.
    const char* tone = locked ? "#fca5a5" : owned >= r.count ? "#22c55e" : "#f59e0b";
    b.open("div").attr("class", "fish-market-requirement").attr("data-fish", r.fishId);
    b.element("span", r.shiny ? fmText("fishMarket.contracts.shinyName", {{"name", name}}) : name);
    b.open("span").attr("style", std::string("color: ") + tone).text(fmWhole(owned) + " / " + fmWhole(r.count)).close();
    b.close();
  }
  // One hint serves the whole card, however many of its requirements are locked.
  if (anyLocked) b.element("div", translateText("fishMarket.contracts.lockedHint"));
  b.open("div").attr("class", "fish-market-reward");
  b.element("span", fmText("fishMarket.contracts.reputation", {{"amount", fmWhole(c.reward.reputation)}}));
  b.open("span").attr("style", "color: " + color)
      .text(fmBuffName(c.reward.buffType) + " " + formatFishMarketMultiplier(c.reward.value))
      .close();
  b.element("span", fmText("fishMarket.contracts.forTime", {{"time", formatFishMarketDuration(c.reward.durationMs)}}));
  b.close();
  b.open("div").attr("class", "fish-market-actions");
  if (accepted) {
    // The manager decides whether the contract can be claimed; the colours above are not
    // consulted.
    fmButton(b, kFmClaim, translateText("fishMarket.contracts.claim"), c.id, !market_.canClaimContract(c.id));
    fmButton(b, kFmAbandon, translateText("fishMarket.contracts.abandon"), c.id);
    fmButton(b, kFmPin, translateText(market_.isContractPinned(c.id) ? "fishMarket.contracts.pinned" : "fishMarket.contracts.pin"), c.id);
  } else {
    fmButton(b, kFmAccept, translateText("fishMarket.contracts.accept"), c.id);
  }
  b.close();
  b.close();
}

// Must be called with pendingClaim_ set, since it is dereferenced for each accepted contract. If
// the pending contract is no longer among them, the reward line is simply absent.
void FishMarketContractsWindow::renderReplacement(MarkupBuilder& b) const {
  b.open("div").attr("class", "fish-market-replace");
  b.element("h3", translateText("fishMarket.replace.title"));
  for (const auto& c : market_.acceptedContracts()) {
    if (c.id != *pendingClaim_) continue;
    b.element("p", translateText("fishMarket.replace.reward") + fmBuffName(c.reward.buffType) + " " +
                       formatFishMarketMultiplier(c.reward.value) + " " +
                       fmText("fishMarket.contracts.forTime", {{"time", formatFishMarketDuration(c.reward.durationMs)}}));
  }
  b.element("p", translateText("fishMarket.replace.help"));
  const Json& buffs = market_.getState().contains("activeContractBuffs") ? market_.getState()["activeContractBuffs"] : Json();
  int index = 0;
  // The manager's references identify a bonus by type, source contract and expiry but carry no
  // value or rarity. Those are looked up in the saved record by the same three keys; without a
  // match the card shows a value of 0 and the common colour.
  for (const auto& ref : market_.activeContractBuffs()) {
    double value = 0;
    std::string rarity = "common";
    if (buffs.is_object() && buffs.contains(ref.buffType) && buffs[ref.buffType].is_array())
      for (const Json& entry : buffs[ref.buffType])
        if (entry.value("sourceContractId", std::string()) == ref.sourceContractId &&
            entry.value("expiresAt", 0.0) == ref.expiresAt) {
          value = entry.value("value", 0.0);
          rarity = entry.value("rarity", std::string("common"));
        }
    b.open("div").attr("class", "fish-market-card");
    b.open("span").attr("style", "color: " + fmRarityColor(rarity))
        .text(fmBuffName(ref.buffType) + " " + formatFishMarketMultiplier(value))
        .close();
    b.element("span", fmText("fishMarket.replace.remaining",
                             {{"time", formatFishMarketDuration(ref.expiresAt - market_.now())}}));
    // The button carries the position in the manager's list, counted from 0, which onAction
    // resolves against the list it fetches on the click.
    b.open("button").attr("type", "button").attr("class", "fish-market-btn").attr("data-action", kFmReplace)
        .attr("data-buff-index", std::to_string(index++)).text(translateText("fishMarket.replace.replace")).close();
    b.close();
  }
  fmButton(b, kFmCancel, translateText("fishMarket.replace.cancel"));
  b.close();
}

void FishMarketContractsWindow::claim(const std::string& id, const std::optional<FishMarketBuffRef>& replace) {
  const FishMarketResult result = market_.claimContract(id, replace);
  // The choice opens just for a first attempt refused for this reason with the bonuses exactly at
  // the limit. An attempt that already names a replacement falls through and shows its result, so
  // the choice cannot loop.
  if (!result.ok && !replace && result.message == "fishMarket.messages.bonusLimit" &&
      market_.getActiveContractBuffCount() == market_.getContractAcceptedSlotLimit()) {
    pendingClaim_ = id;  // the choice first; the claim runs again with it
    refresh();
    return;
  }
  // When the call came from the choice, id refers to the text inside pendingClaim_, so it must not
  // be used after this reset.
  pendingClaim_.reset();
  if (host_.showResult) host_.showResult(result);
  refresh();
}

void FishMarketContractsWindow::onAction(const DomEvent& e) {
  const std::string action = e.action();
  // The listener hears clicks from the whole document, so actions without this window's prefix are
  // ignored.
  if (action.rfind("fm-", 0) != 0 || !isOpen()) return;
  // The id as the attribute carried it; the manager compares it with the record's ids.
  const std::string id = e.dataValue("contract").value_or("");
  // Reroll and accept fill this and share the ending below; the other branches finish by
  // themselves and return.
  FishMarketResult result;
  if (action == kFmClose) {
    // An embedded board lets its host do the closing if the host gave a callback; otherwise it
    // closes itself.
    if (embedded_ && host_.onEmbeddedClose) host_.onEmbeddedClose();
    else close();
    return;
  }
  if (action == kFmCancel) {
    pendingClaim_.reset();
    refresh();
    return;
  }
  if (action == kFmReroll) {
    result = market_.forceRefresh();
  } else if (action == kFmAccept) {
    result = market_.acceptContract(id);
  } else if (action == kFmClaim) {
    claim(id, std::nullopt);
    return;
  } else if (action == kFmReplace) {
    // A replace click has no meaning once the choice has been cancelled or settled.
    if (!pendingClaim_) return;
    const std::vector<FishMarketBuffRef> running = market_.activeContractBuffs();
    // The attribute data-buff-index is read under its camel-case name. It is compared as text, so
    // a missing or non-numeric value matches no bonus.
    const std::string index = e.dataValue("buffIndex").value_or("");
    // Even without a match a placeholder reference is passed on, never an empty optional, because
    // claim would take that for a first attempt and open the choice again.
    std::optional<FishMarketBuffRef> choice;
    for (size_t i = 0; i < running.size(); ++i)
      if (std::to_string(i) == index) choice = running[i];
    // A choice that no longer matches is refused by the claim as "bonuses changed".
    claim(*pendingClaim_, choice ? choice : FishMarketBuffRef{"", "", -1});
    return;
  } else if (action == kFmPin) {
    market_.togglePinnedContract(id);
    refresh();
    return;
  } else if (action == kFmAbandon) {
    // The id is captured by copy because a confirmation may run this after the click handler has
    // returned. The window object must still exist then; if it was merely closed, refresh does
    // nothing.
    auto abandon = [this, id] {
      const FishMarketResult r = market_.abandonContract(id);
      if (host_.showResult) host_.showResult(r);
      refresh();
    };
    if (host_.confirmAbandon) host_.confirmAbandon(id, abandon);
    else abandon();
    return;
  } else {
    return;
  }
  // Success and refusal are both passed to the host, and the board is redrawn either way.
  if (host_.showResult) host_.showResult(result);
  refresh();
}

}  // namespace qwib
