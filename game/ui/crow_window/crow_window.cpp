/*
 * Shows the crow's progress in a window that is rebuilt in full or patched in place. The host
 * supplies a view; render() turns it into markup and remembers a signature and the joined live
 * texts, which refresh() and updateLiveValues() compare with the next view to decide whether there
 * is work to do. Clicks arrive through listeners held from open() to close(), change the help,
 * config and minimise flags and lead back to render(). The reqwib goes through a ready check and,
 * where the host has one, a confirmation before the host runs it.
 */
#include "game/ui/crow_window/crow_window.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/i18n/localization.h"
#include "game/mine/crow_rules.h"
#include "game/ui/windows/window_drag.h"
#include "game/ui/windows/window_opacity.h"

namespace qwib {

namespace {

std::string crowText(std::string_view key, TextValues values) { return formatText(key, values).text; }
// NaN and infinities are shown as 0, so a broken number never reaches the page or the signature as
// text.
std::string crowNum(double v) { return js::numberToString(std::isfinite(v) ? v : 0); }
std::string crowFactor(double v) { return "\u00d7" + js::toFixed(v, 2); }

void crowButton(MarkupBuilder& b, std::string_view action, std::string_view cls, std::string_view label,
                std::string_view title = "") {
  b.open("button").attr("type", "button").attr("class", cls).attr("data-action", action);
  if (!title.empty()) b.attr("title", title).attr("aria-label", title);
  b.text(label).close();
}

struct CrowLive {
  std::string level, xp, fill, peck, training;
};

// Formats the changing texts in one place, so a full render and an in-place update write the same
// strings. With 45 of 60 XP the fill is 0.75 and the style "width:75.0%"; a need of zero or less
// gives an empty bar instead of a division by zero.
CrowLive crowLiveValues(const CrowMenuView& v) {
  const double fill = v.xpNeeded > 0 ? std::clamp(v.xp / v.xpNeeded, 0.0, 1.0) : 0;
  return {crowText("misc.crowLevel", {{"value", crowNum(v.level)}}),
          crowNum(std::floor(v.xp)) + " / " + crowNum(v.xpNeeded), "width:" + js::toFixed(100 * fill, 1) + "%",
          js::toFixed(v.interval, 2) + "s", crowText("misc.crowTrainingLevel", {{"level", crowNum(v.trainingLevel)}})};
}

void crowReqwibRow(MarkupBuilder& b, std::string_view label, const std::string& now, const std::string& after,
                   std::string_view gain = "", std::string_view help = "") {
  b.open("div").attr("class", "crow-reqwib-row");
  if (!help.empty()) b.attr("data-game-tooltip-desc", help);
  // The cell order is label, current value, arrow, value after. The table's head row uses the same
  // four cells with blanks, so a change here must be made there too.
  b.element("span", label).element("span", now).element("span", "\u2192").element("strong", after);
  if (!gain.empty()) b.element("em", gain);
  b.close();
}

void crowRequirement(MarkupBuilder& b, const std::string& label, bool met, const std::string& help) {
  b.open("span").attr("class", met ? "crow-req is-met" : "crow-req").attr("data-game-tooltip-desc", help);
  b.text(label + " " + (met ? "\u2713" : "\u00d7")).close();
}

}  // namespace

// Three unlocks 1, 0, 1 with count 3, area 2 and a ready reqwib give "3|2|101|ur". XP, level and
// interval are left out on purpose of cost: they change the signature only when they flip ready(),
// and otherwise go through updateLiveValues().
std::string crowMenuSignature(const CrowMenuView& v) {
  std::string s = crowNum(v.reqwibCount) + "|" + crowNum(v.area) + "|";
  for (bool t : v.trackUnlocks) s += t ? '1' : '0';
  s += v.reqwibUnlocked ? "|u" : "|-";
  s += v.hasNext ? (v.ready() ? "r" : "n") : "m";
  return s;
}

std::string crowMenuDps(double v) {
  if (!std::isfinite(v)) return "0";
  // Thousands are cut down, not rounded: 1290 becomes 12 hundreds and shows "1.2K". Values of a
  // million or more take the plain branch below, as do those under 1000.
  if (v >= 1000 && v < 1e6) return js::toFixed(std::floor(v / 100) / 10, 1) + "K";
  return js::numberToString(std::round(v * 10) / 10);
}

CrowWindow::CrowWindow(Browser& browser, CrowWindowHost host)
    : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

// The listeners capture this, so they must be gone before the object is.
CrowWindow::~CrowWindow() { unlisten(); }

bool CrowWindow::isOpen() { return dom_.exists(kWindowId); }

void CrowWindow::open() {
  if (isOpen()) return;
  // A failed creation, such as a missing parent, ends here before any flag, listener or drag is
  // set up.
  if (!dom_.createElement(host_.parentId, "div", kWindowId)) return;
  dom_.setAttribute(kWindowId, "class", "qwib-hud-container companion-window crow-window");
  dom_.setStyle(kWindowId, "left", "20px");
  dom_.setStyle(kWindowId, "bottom", "20px");
  dom_.setStyle(kWindowId, "z-index", "3400");
  helpOpen_ = configOpen_ = minimised_ = false;
  applyWindowOpacity(dom_, kWindowId, storedOpacity());
  listen();
  // The header that the drag is bound to is part of the rendered markup, so rendering comes before
  // the WindowDrag is made.
  render();
  if (browser_.windows) {
    DragOptions options;
    options.ignoreSelector = "button, input, [data-no-drag=\"true\"]";
    drag_ = std::make_unique<WindowDrag>(browser_, std::string(kHeaderId), std::string(kWindowId), options);
  }
  if (host_.bringToFront) host_.bringToFront(kWindowId);
}

void CrowWindow::close() {
  // The drag goes first, while the elements it was given still exist. Clearing the signature and
  // live texts below makes the closed window forget what it last showed.
  drag_.reset();
  unlisten();
  configOpen_ = false;
  if (dom_.exists(kWindowId)) dom_.removeElement(kWindowId);
  signature_.clear();
  live_.clear();
}

void CrowWindow::toggle() {
  if (isOpen())
    close();
  else
    open();
}

void CrowWindow::render() {
  if (!isOpen() || !host_.view) return;
  const CrowMenuView v = host_.view();
  dom_.setMarkup(kWindowId, markup(v, helpOpen_, configOpen_, minimised_, storedOpacity()));
  // Signature and live texts are taken from the same view as the markup. Fetching a second view
  // here could record a state that was never drawn, and the next refresh would then miss the
  // change.
  signature_ = crowMenuSignature(v);
  const CrowLive live = crowLiveValues(v);
  live_ = live.level + live.xp + live.fill + live.peck + live.training;
}

void CrowWindow::refresh() {
  if (!isOpen() || !host_.view) return;
  if (crowMenuSignature(host_.view()) != signature_) render();
}

void CrowWindow::updateLiveValues() {
  if (!isOpen() || !host_.view) return;
  const CrowLive live = crowLiveValues(host_.view());
  const std::string joined = live.level + live.xp + live.fill + live.peck + live.training;
  // Joining the five texts makes one comparison enough: if none changed, the DOM is not touched.
  // The ids written below are those markup() gives to the matching elements.
  if (joined == live_) return;
  live_ = joined;
  dom_.setText(kLevelId, live.level);
  dom_.setText(kXpTextId, live.xp);
  dom_.setAttribute(kXpFillId, "style", live.fill);
  dom_.setText(kPeckId, live.peck);
  dom_.setText(kTrainingId, live.training);
}

void CrowWindow::askReqwib() {
  if (!host_.view) return;
  const CrowMenuView v = host_.view();
  if (!v.ready()) return;
  // The gain is the ratio of the next damage factor to the current one. A ratio of at least 2 is
  // announced as 100 percent, anything smaller as 25, and the table in markup() uses the same
  // test.
  const double gain = crowReqwibDamageFactor(v.reqwibCount + 1) / crowReqwibDamageFactor(v.reqwibCount);
  std::vector<std::string> lines = {
      crowText("misc.crowConfirmLine", {{"level", crowNum(v.level)}}),
      crowText("misc.crowConfirmGain", {{"damage", gain >= 2 ? "100" : "25"}})};
  // Captures this, so the window object must outlive an open confirmation. Closing the window
  // meanwhile is fine, as render() does nothing when it is not open. A refusal by the host leaves
  // the display as it was.
  auto run = [this] {
    if (host_.reqwib && host_.reqwib()) render();
  };
  if (host_.confirm)
    host_.confirm(translateText("misc.crowConfirmTitle"), std::move(lines), run);
  else
    run();
}

double CrowWindow::storedOpacity() const { return host_.opacity ? host_.opacity(kWindowId) : 1; }

void CrowWindow::listen() {
  // A second call would otherwise register the handlers twice, and a toggle clicked once would
  // flip twice.
  if (!listeners_.empty()) return;
  listeners_.push_back(dom_.addEventListener("click", [this](DomEvent& e) { onClick(e); }));
  listeners_.push_back(dom_.addEventListener("input", [this](DomEvent& e) {
    if (e.targetId == kOpacitySliderId) onOpacityInput();
  }));
}

void CrowWindow::unlisten() {
  for (Dom::ListenerId id : listeners_) dom_.removeEventListener(id);
  listeners_.clear();
}

void CrowWindow::onOpacityInput() {
  const std::optional<double> opacity = readWindowOpacitySlider(dom_, kOpacitySliderId);
  if (!opacity) return;
  // Applies the value at once for a live preview, then hands it to the host. The label is written
  // from storedOpacity(), so it shows what the host kept, not what was asked.
  applyWindowOpacity(dom_, kWindowId, *opacity);
  if (host_.setOpacity) host_.setOpacity(kWindowId, *opacity);
  showWindowOpacity(dom_, kOpacitySliderId, kOpacityValueId, storedOpacity());
}

void CrowWindow::onClick(DomEvent& e) {
  const std::string action = e.dataValue("action").value_or("");
  // A click outside both the panel and its gear closes the panel. The gear must be excluded:
  // otherwise the flag would be cleared here and the toggle below would open the panel again.
  if (configOpen_ && !dom_.eventTargetClosest("#" + std::string(kConfigId) + ", #" + std::string(kGearId))) {
    configOpen_ = false;
    // A click without a crow action has no later step that would redraw, so the closed panel is
    // drawn here.
    if (!action.starts_with("crow-")) {
      render();
      return;
    }
  }
  if (!action.starts_with("crow-")) return;
  if (action == "crow-close") {
    close();
    return;
  }
  if (action == "crow-help") {
    helpOpen_ = !helpOpen_;
  } else if (action == "crow-config") {
    configOpen_ = !configOpen_;
  } else if (action == "crow-minimise") {
    minimised_ = !minimised_;
  } else if (action == "crow-reqwib") {
    askReqwib();
    return;
  } else {
    return;
  }
  render();
}

// Builds the content top down and leaves early in three cases: minimised stops after the header
// and an open config panel, a locked reqwib after the card and help, and a maxed one after the
// table. Elements opened before a return must be closed by then.
Markup CrowWindow::markup(const CrowMenuView& v, bool helpOpen, bool configOpen, bool minimised, double opacity) {
  MarkupBuilder b;
  b.open("div").attr("id", kHeaderId).attr("class", "companion-window-header");
  b.open("span").attr("class", "companion-window-title").text(translateText("misc.crowTitle")).close();
  crowButton(b, "crow-help", "qwib-btn companion-window-help", "?", translateText("misc.crowHelpTitle"));
  const std::string gear = translateText("misc.uiConfig");
  b.open("button").attr("type", "button").attr("id", kGearId).attr("class", "qwib-btn companion-window-gear");
  b.attr("data-action", "crow-config").attr("title", gear).attr("aria-label", gear).text("\u2699").close();
  crowButton(b, "crow-minimise", "qwib-btn companion-window-minimise", minimised ? "+" : "\u2013",
             translateText("misc.crowMinimise"));
  crowButton(b, "crow-close", "qwib-btn companion-window-close", "X", translateText("misc.crowClose"));
  b.close();
  if (configOpen) {
    b.open("div").attr("id", kConfigId).attr("class", "window-ui-config-panel");
    renderWindowOpacityControls(b, kOpacitySliderId, kOpacityValueId, opacity);
    b.close();
  }
  if (minimised) return b.build();
  if (helpOpen) {
    b.open("div").attr("class", "crow-help").attr("style", "--crow-accent:#7dd3fc");
    b.element("h3", translateText("misc.crowHelpTitle"));
    b.element("p", translateText("misc.crowHelpBody"));
    b.close();
  }
  const CrowLive live = crowLiveValues(v);
  b.open("div").attr("class", "crow-card");
  b.open("div").attr("id", kLevelId).attr("class", "crow-level-badge").text(live.level).close();
  b.open("div").attr("class", "crow-xp");
  b.element("span", translateText("misc.crowXp"));
  b.open("div").attr("class", "crow-xp-bar");
  b.open("div").attr("id", kXpFillId).attr("class", "crow-xp-fill").attr("style", live.fill).close();
  b.open("span").attr("id", kXpTextId).attr("class", "crow-xp-text").text(live.xp).close();
  b.close().close();
  b.open("div").attr("class", "crow-metric");
  b.element("span", translateText("misc.crowPeck"));
  b.open("strong").attr("id", kPeckId).text(live.peck).close();
  b.open("small").attr("id", kTrainingId).text(live.training).close();
  b.close();
  b.close();
  if (!v.reqwibUnlocked) return b.build();

  // A pending golden vein shows a full bar whatever the work says. Otherwise work is held to 0..30
  // and rounded to tenths: 12.34 reads "12.3 / 30" and fills 41.0%.
  const double work = v.goldPending ? 30 : std::round(std::clamp(v.goldWork, 0.0, 30.0) * 10) / 10;
  b.open("div").attr("class", "crow-gold").attr("data-game-tooltip-desc", translateText("misc.crowNextGoldTip"));
  b.element("span", translateText("misc.crowNextGold"));
  b.open("div").attr("class", "crow-gold-bar");
  b.open("div").attr("class", "crow-gold-fill").attr("style", "width:" + js::toFixed(100 * work / 30, 1) + "%").close();
  b.close();
  b.element("strong", crowNum(work) + " / 30");
  b.close();

  const double n = v.reqwibCount;
  b.open("div").attr("class", "crow-reqwib").attr("style", "--crow-accent:#a78bfa");
  b.open("div").attr("class", "crow-reqwib-head");
  b.element("h3", translateText("misc.crowReqwibTitle"));
  const std::string factors =
      translateText("misc.crowReqwibHelp") + "\n" +
      crowText("misc.crowReqwibFactors", {{"damage", js::toFixed(crowReqwibDamageFactor(n), 2)},
                                      {"rarity", js::toFixed(crowReqwibRarityFactor(n), 2)},
                                      {"gold", js::toFixed(crowReqwibGoldFactor(n), 2)},
                                      {"xp", js::toFixed(crowReqwibXpFactor(n), 2)}});
  b.open("span").attr("class", "crow-reqwib-help").attr("data-game-tooltip-desc", factors).text("?").close();
  b.element("span", crowNum(n) + "/" + (v.deepReqwib ? std::string("\u221e") : std::string("8")));
  b.close();
  b.open("div").attr("class", "crow-reqwib-table");
  b.open("div").attr("class", "crow-reqwib-row is-head");
  b.element("span", "").element("span", translateText("misc.crowNow")).element("span", "").element(
      "strong", translateText("misc.crowAfter"));
  b.close();
  // One peck deals 1 plus the bonus, divided by the seconds per peck. The 0.01 floor prevents a
  // division by zero. No bonus at 0.55 seconds gives 1.818, shown as "1.8"; a gain of 1.25 would
  // show "2.3" after.
  const double dps = (1 + (std::isfinite(v.damageBonus) ? v.damageBonus : 0)) / std::max(0.01, v.interval);
  const double gain = crowReqwibDamageFactor(n + 1) / crowReqwibDamageFactor(n);
  crowReqwibRow(b, translateText("misc.crowDps"), crowMenuDps(dps), crowMenuDps(dps * gain), gain >= 2 ? "+100%" : "+25%",
                translateText("misc.crowDpsHelp"));
  crowReqwibRow(b, translateText("misc.crowRareOres"), crowFactor(crowReqwibRarityFactor(n)),
                crowFactor(crowReqwibRarityFactor(n + 1)));
  crowReqwibRow(b, translateText("misc.crowGold"), crowFactor(crowReqwibGoldFactor(n)),
                crowFactor(crowReqwibGoldFactor(n + 1)));
  crowReqwibRow(b, translateText("misc.crowXp"), crowFactor(crowReqwibXpFactor(n)), crowFactor(crowReqwibXpFactor(n + 1)));
  b.close();
  if (!v.hasNext) {
    b.open("div").attr("class", "crow-reqwib-maxed").text(translateText("misc.maxed")).close();
    b.close();
    return b.build();
  }
  b.open("div").attr("class", "crow-reqwib-reqs");
  crowRequirement(b, crowText("misc.crowLevel", {{"value", crowNum(v.nextLevel)}}), v.levelMet,
                  crowText("misc.crowReqLevelHelp", {{"level", crowNum(v.nextLevel)}}));
  crowRequirement(b, crowText("misc.crowReqGiant", {{"area", crowNum(v.nextGiants)}}), v.giantsMet,
                  crowText("misc.crowReqGiantHelp", {{"area", crowNum(v.nextGiants)}}));
  b.close();
  b.element("p", translateText("misc.crowResetLine"));
  b.open("button").attr("type", "button").attr("id", "crow-reqwib-btn");
  b.attr("class", v.ready() ? "qwib-btn is-primary crow-reqwib-btn" : "qwib-btn crow-reqwib-btn");
  b.attr("data-action", "crow-reqwib");
  // The disabled button covers the moment of drawing; askReqwib() asks for a fresh view and checks
  // ready() again, since the state may have changed since.
  if (!v.ready()) b.attr("disabled");
  b.text(translateText("misc.crowReqwibButton")).close();
  b.close();
  return b.build();
}

}  // namespace qwib
