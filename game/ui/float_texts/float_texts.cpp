/*
 * Turns text requests into short-lived DOM elements taken from two reused pools. A canvas text
 * passes through request, which on a busy map gathers it under a key until flushBatches runs;
 * display then picks a pool entry, maps the point to its layer and writes the element. Texts
 * placed by client coordinates skip batching and use their own pool. Both paths end in holdUntil,
 * and a shared release timer later hides the elements whose time is up and frees their entries.
 * Timer ids of 0 mean no timer is armed, so each callback clears its id before doing its work.
 */
#include "game/ui/float_texts/float_texts.h"

#include <algorithm>
#include <cmath>

#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/media.h"
#include "game/browser/timers.h"
#include "game/ui/windows/window_geometry.h"

namespace qwib {

namespace {

// Matches whole space-separated words: searching "float-text" in "float-text-aura float-text"
// rejects the first hit because "-" follows it and accepts the second.
bool hasClassWord(std::string_view list, std::string_view word) {
  size_t at = 0;
  while ((at = list.find(word, at)) != std::string_view::npos) {
    const bool startOk = at == 0 || list[at - 1] == ' ';
    const bool endOk = at + word.size() == list.size() || list[at + word.size()] == ' ';
    if (startOk && endOk) return true;
    at += word.size();
  }
  return false;
}

// The numbers follow the order of the Space enum, which request casts to int; reordering the enum
// would change the batch keys.
const char* spaceWord(int space) { return space == 0 ? "world" : space == 1 ? "screen" : "aura"; }

}  // namespace

// Makes amounts that differ only in their digits share a batch: "+5" and "+1,234.5" both become
// "+#", while "+5K" becomes "+#K" and stays apart.
std::string FloatTexts::textShape(std::string_view text) {
  std::string out;
  bool inRun = false;
  for (char c : text) {
    const bool numeric = (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%';
    if (numeric) {
      if (!inRun) out += '#';
      inRun = true;
    } else {
      out += c;
      inRun = false;
    }
  }
  return out;
}

// Map 0 is also what request assumes when the host gives no currentMap, so texts are batched in
// that case.
bool FloatTexts::isBusyMap(int map) { return map == 2 || map == 0 || map == 9 || map == 30; }

std::string FloatTexts::batchSpace(int map, std::string_view space) {
  if (map == 2) return std::string(space == "world" ? "bridge" : space);
  if (space == "world") return "field";
  return "field-" + std::string(space);
}

FloatTexts::FloatTexts(Browser& browser, Host host) : browser_(browser), dom_(*browser.dom), host_(std::move(host)) {}

// Both timer callbacks capture this, so they are cancelled before the object goes.
FloatTexts::~FloatTexts() {
  if (batchTimer_ && browser_.timers) browser_.timers->clearTimer(batchTimer_);
  if (releaseTimer_ && browser_.timers) browser_.timers->clearTimer(releaseTimer_);
}

int FloatTexts::inUse() const {
  int n = 0;
  for (const auto& e : pool_) n += e.inUse;
  for (const auto& e : domPool_) n += e.inUse;
  return n;
}

// Without an enabled callback the setting counts as on, and without media the document counts as
// visible.
bool FloatTexts::canShow() {
  if (host_.enabled && !host_.enabled()) return false;
  return !(browser_.media && browser_.media->documentHidden());
}

void FloatTexts::showFloatText(std::string_view text, double x, double y, std::string_view color,
                               std::string_view styleKey, std::string_view className) {
  request(Space::World, text, x, y, color, styleKey, className);
}

void FloatTexts::showScreenFloatText(std::string_view text, double x, double y, std::string_view color,
                                     std::string_view styleKey, std::string_view className) {
  request(Space::Screen, text, x, y, color, styleKey, className);
}

// The offset is added in world units, so camera zoom scales it too. display places aura texts like
// world texts; the separate space keeps their default batch keys apart.
void FloatTexts::showFloatTextWithAura(std::string_view text, double x, double y, std::string_view color,
                                       double xOffset, std::string_view styleKey) {
  request(Space::Aura, text, x + xOffset, y, color, styleKey, "float-text float-text-aura");
}

// Goes straight to display, so repeated notices neither merge nor wait for a cooldown, though the
// setting and a hidden document still suppress them.
void FloatTexts::showScreenNotice(std::string_view text, double x, double y, std::string_view color,
                                  std::string_view className) {
  if (!std::isfinite(x) || !std::isfinite(y) || !canShow()) return;
  display(Space::Screen, std::string(text), x, y, std::string(color), std::string(className));
}

void FloatTexts::request(Space space, std::string_view text, double x, double y, std::string_view color,
                         std::string_view styleKey, std::string_view className) {
  if (!std::isfinite(x) || !std::isfinite(y) || !canShow()) return;
  const int map = host_.currentMap ? host_.currentMap() : 0;
  if (!isBusyMap(map)) {
    display(space, std::string(text), x, y, std::string(color), std::string(className));
    return;
  }
  const std::string spaceName = batchSpace(map, spaceWord(static_cast<int>(space)));
  // A caller's style key replaces the whole default key, so requests sharing it merge even when
  // their text, colour or space differ.
  std::string key = !styleKey.empty()
                        ? std::string(styleKey)
                        : spaceName + ":" + textShape(text) + ":" + std::string(color) + ":" + std::string(className);
  auto it = std::find_if(batches_.begin(), batches_.end(), [&](const auto& b) { return b.first == key; });
  // The latest text, position and colour win, while class and space stay those of the first
  // request. The count is of requests, not a sum: "+5", "+7" and "+6" under one key show as "+6
  // +3".
  if (it != batches_.end()) {
    Batch& b = it->second;
    ++b.count;
    b.text = std::string(text);
    b.x = x;
    b.y = y;
    b.color = std::string(color);
    return;
  }
  batches_.emplace_back(std::move(key),
                        Batch{std::string(text), x, y, std::string(color), std::string(className), 1, space});
  // The first new batch starts the wait and later ones join it, so a steady stream of requests
  // cannot keep postponing the flush.
  if (!batchTimer_ && browser_.timers) {
    batchTimer_ = browser_.timers->setTimeout(kBatchMs, [this] {
      batchTimer_ = 0;
      flushBatches();
    });
  }
}

void FloatTexts::flushBatches() {
  std::vector<std::pair<std::string, Batch>> batches;
  // The list is emptied before the check below, so batches gathered before the setting went off or
  // the document was hidden are dropped rather than shown later.
  batches.swap(batches_);
  if (!canShow()) return;
  const double now = browser_.timers ? browser_.timers->now() : 0;
  const int map = host_.currentMap ? host_.currentMap() : 0;
  double cooldown = kFieldCooldownMs;
  if (map == 2) {
    cooldown = host_.bridgeCooldownMs ? host_.bridgeCooldownMs() : kBridgeCooldownMs;
    if (!std::isfinite(cooldown) || cooldown < 0) cooldown = kBridgeCooldownMs;
  }
  for (auto& [key, b] : batches) {
    auto blocked = cooldowns_.find(key);
    // A blocked batch is discarded, not delayed, and does not prolong the rest. A key shown at
    // 1000 with a 48 ms cooldown is blocked until 1048, and a flush at exactly 1048 shows it
    // again.
    if (blocked != cooldowns_.end() && blocked->second > now) continue;
    std::string text = b.text;
    if (b.count > 1) text += " +" + std::to_string(b.count);
    display(b.space, text, b.x, b.y, b.color, b.className);
    cooldowns_[key] = now + cooldown;
  }
  // Drops expired keys only, so cooldowns still running survive even if the map stays above the
  // limit.
  if (cooldowns_.size() > kCooldownPruneAbove) {
    for (auto it = cooldowns_.begin(); it != cooldowns_.end();)
      it = it->second <= now ? cooldowns_.erase(it) : std::next(it);
  }
}

// An empty result means the game area does not exist, and display then shows nothing. The viewport
// layer is instead created on first use and stays in place after releaseAll.
std::string FloatTexts::ensureLayer(bool topmost) {
  if (!topmost) return dom_.exists(kGameArea) ? std::string(kGameArea) : "";
  if (!dom_.exists(kViewportLayer)) {
    dom_.createElement(Dom::kBody, "div", kViewportLayer);
    dom_.setAttribute(kViewportLayer, "class", "float-text-container");
    dom_.setAttribute(kViewportLayer, "aria-hidden", "true");
  }
  return std::string(kViewportLayer);
}

// Gives the canvas origin in the layer's own units and the layer units per canvas pixel. With the
// canvas at left 30, the layer at left 10 and a layer scale of 2, offsetX is 10. An 800-pixel
// canvas displayed 400 wide in an unscaled layer gives scale 0.5. Results are cached per layer for
// one frame; a negative frame number disables the cache.
FloatTexts::Placement FloatTexts::placement(const std::string& layer) {
  const long frame = host_.frameNumber ? host_.frameNumber() : -1;
  auto it = placements_.find(layer);
  if (it != placements_.end() && frame >= 0 && it->second.first == frame) return it->second.second;
  Placement p;
  auto canvas = dom_.boundingClientRect(kCanvas);
  if (canvas) {
    DomRect layerRect = layer == kViewportLayer ? DomRect{} : dom_.boundingClientRect(layer).value_or(DomRect{});
    const ElementScale layerScale = layer == kViewportLayer ? ElementScale{} : getElementScale(dom_, layer);
    p.offsetX = (canvas->left - layerRect.left) / layerScale.x;
    p.offsetY = (canvas->top - layerRect.top) / layerScale.y;
    const double width = host_.canvasWidth ? host_.canvasWidth() : 0;
    if (width > 0 && canvas->width > 0) p.scale = canvas->width / width / layerScale.x;
  }
  placements_[layer] = {frame, p};
  return p;
}

void FloatTexts::display(Space space, const std::string& text, double x, double y, const std::string& color,
                         const std::string& className) {
  const bool topmost = hasClassWord(className, "float-text-topmost");
  const std::string layer = ensureLayer(topmost);
  // Leaves before an entry is claimed, so a missing layer does not use up the pool.
  if (layer.empty()) return;
  if (pool_.empty()) {
    for (int i = 0; i < kPoolSize; ++i) pool_.push_back(Entry{"float-text-" + std::to_string(i), "", false, 0, 0});
  }
  auto freeIt = std::find_if(pool_.begin(), pool_.end(), [](const Entry& e) { return !e.inUse; });
  Entry* entry;
  if (freeIt != pool_.end()) {
    entry = &*freeIt;
  } else {
    // With every entry busy, texts still on screen are taken over in turn.
    entry = &pool_[cursor_];
    cursor_ = (cursor_ + 1) % pool_.size();
  }
  entry->inUse = true;

  const Placement p = placement(layer);
  double px, py;
  if (space == Space::Screen) {
    px = p.offsetX + x * p.scale;
    py = p.offsetY + y * p.scale;
  } else {
    const Vec2 cam = host_.camera ? host_.camera() : Vec2{};
    const double zoom = host_.zoom ? host_.zoom() : 1;
    // With camera x 100, zoom 2, scale 0.5 and offset 20, world x 110 lands at 20 + 10 * 2 * 0.5 =
    // 30.
    px = p.offsetX + (x - cam.x) * zoom * p.scale;
    py = p.offsetY + (y - cam.y) * zoom * p.scale;
  }
  const bool progress = hasClassWord(className, "float-text-progress");
  double lifeMs = 600;
  std::string classes = className;
  std::string lane;
  if (progress) {
    // Successive progress texts cycle through three lanes, so those shown close together do not
    // cover each other.
    static constexpr int kLanes[] = {-12, 0, 12};
    lane = pixelText(kLanes[progressLane_]);
    progressLane_ = (progressLane_ + 1) % 3;
    lifeMs = 1250;
  } else {
    // Element.animate and its keyframes cost far more per text than a class. The
    // name alternates on every show, so the rise starts over even when no style
    // pass saw the element hidden in between.
    entry->again = !entry->again;
    classes += entry->again ? " float-text-rise-again" : " float-text-rise";
  }
  const std::string left = pixelText(std::round(px)), top = pixelText(std::round(py));
  Dom::StyleWrites styles{{"color", color}, {"left", left}, {"top", top}, {"display", "block"}};
  if (progress) styles.emplace_back("--pinned-tracker-progress-float-lane", lane);
  // One call to the page; the element is made again only when it went missing.
  const std::string& id = entry->id;
  // A new entry has an empty layer, so its first use builds the element. A changed layer also
  // rebuilds it, because the position was computed relative to the new parent.
  if (entry->layer != layer || !dom_.setTextClassAndStyles(id, text, classes, styles)) {
    dom_.removeElement(id);
    dom_.createElement(layer, "div", id);
    dom_.setAttribute(id, "aria-hidden", "true");
    entry->layer = layer;
    dom_.setTextClassAndStyles(id, text, classes, styles);
  }
  holdUntil(*entry, lifeMs);
}

// An earlier end than the armed one replaces the timer: a 600 ms text shown just after a 1250 ms
// one must not wait for it. A later end leaves the timer alone, since each release arms the next.
void FloatTexts::holdUntil(Entry& entry, double lifeMs) {
  if (!browser_.timers) return;
  entry.endsAt = browser_.timers->now() + lifeMs;
  if (releaseTimer_ && entry.endsAt < releaseAt_) {
    browser_.timers->clearTimer(releaseTimer_);
    releaseTimer_ = 0;
  }
  armRelease();
}

// One timer for both pools, set for the earliest end: a timer per text cost about
// half a millisecond each when set from deep inside a game step.
void FloatTexts::armRelease() {
  if (releaseTimer_ || !browser_.timers) return;
  double earliest = INFINITY;
  for (const auto* pool : {&pool_, &domPool_})
    for (const auto& e : *pool)
      if (e.inUse) earliest = std::min(earliest, e.endsAt);
  // No entry is in use, so the timer stays off until the next text.
  if (!std::isfinite(earliest)) return;
  releaseAt_ = earliest;
  releaseTimer_ = browser_.timers->setTimeout(std::max(0.0, earliest - browser_.timers->now()), [this] {
    releaseTimer_ = 0;
    releaseFinished();
  });
}

// Hides elements but keeps them in the page for reuse. An entry taken over since the timer was set
// has a later end and is passed over; the closing armRelease call covers it.
void FloatTexts::releaseFinished() {
  // A browser timer may fire a little before the clock reaches its end.
  static constexpr double kSlackMs = 1;
  const double now = browser_.timers->now();
  for (auto* pool : {&pool_, &domPool_}) {
    for (auto& e : *pool) {
      if (!e.inUse || e.endsAt > now + kSlackMs) continue;
      e.inUse = false;
      e.animation = 0;
      dom_.setStyle(e.id, "display", "none");
    }
  }
  armRelease();
}

void FloatTexts::showDOMFloatText(std::string_view text, double clientX, double clientY, std::string_view color,
                                  double sizePx) {
  if (!std::isfinite(clientX) || !std::isfinite(clientY) || !canShow() || !dom_.exists(Dom::kBody)) return;
  if (domPool_.empty()) {
    for (int i = 0; i < kDomPoolSize; ++i)
      domPool_.push_back(Entry{"dom-float-text-" + std::to_string(i), "", false, 0, 0});
  }
  auto freeIt = std::find_if(domPool_.begin(), domPool_.end(), [](const Entry& e) { return !e.inUse; });
  Entry* entry;
  if (freeIt != domPool_.end()) {
    entry = &*freeIt;
  } else {
    entry = &domPool_[domCursor_];
    domCursor_ = (domCursor_ + 1) % domPool_.size();
  }
  if (!dom_.exists(entry->id)) {
    dom_.createElement(Dom::kBody, "div", entry->id);
    dom_.setAttribute(entry->id, "class", "dom-float-text");
    dom_.setAttribute(entry->id, "aria-hidden", "true");
  }
  // An entry taken over while busy may still be animating, which would override the styles written
  // below.
  if (entry->animation) dom_.cancelAnimation(entry->animation);
  entry->inUse = true;
  // A fresh number for each show lets the frame callback below tell whether the entry has since
  // been reused.
  const int run = entry->run = ++runCounter_;
  const std::string id = entry->id;
  dom_.setText(id, text);
  dom_.setStyle(id, "color", color);
  dom_.setStyle(id, "font-size", pixelText(std::isfinite(sizePx) && sizePx > 0 ? sizePx : 12));
  dom_.setStyle(id, "left", pixelText(std::round(clientX)));
  dom_.setStyle(id, "top", pixelText(std::round(clientY)));
  dom_.setStyle(id, "display", "block");
  // Puts back the starting position and opacity, which the fallback without animations leaves at
  // their end values.
  dom_.setStyle(id, "transform", "translate(-50%, -50%)");
  dom_.setStyle(id, "opacity", "1");
  DomAnimation a;
  a.keyframesJson =
      R"J([{"transform":"translate(-50%, -50%)","opacity":1},{"transform":"translate(-50%, calc(-50% - 40px))","opacity":0}])J";
  a.durationMs = 1000;
  a.easing = "ease-out";
  a.fill = "forwards";
  entry->animation = dom_.animate(id, a);
  if (!browser_.timers) return;
  if (!entry->animation) {
    // Without element animations: one style change on the next frame, eased by the style sheet.
    browser_.timers->requestAnimationFrame([this, id, run, index = size_t(entry - domPool_.data())](double) {
      // The pool may have been cleared or refilled by now, hence an index and a run check instead
      // of a pointer. releaseAll does not reset runCounter_, so an old run cannot match a new
      // entry.
      if (index >= domPool_.size() || domPool_[index].run != run) return;
      dom_.setStyle(id, "transform", "translate(-50%, calc(-50% - 40px))");
      dom_.setStyle(id, "opacity", "0");
    });
  }
  holdUntil(*entry, 1000);
}

// The pools are emptied as well as their elements, so the next text fills them again from the
// start.
void FloatTexts::releaseAll() {
  for (auto* pool : {&pool_, &domPool_}) {
    for (auto& e : *pool) {
      if (e.animation) dom_.cancelAnimation(e.animation);
      dom_.removeElement(e.id);
    }
    pool->clear();
  }
  cursor_ = domCursor_ = 0;
  batches_.clear();
  cooldowns_.clear();
  placements_.clear();
  if (batchTimer_ && browser_.timers) browser_.timers->clearTimer(batchTimer_);
  batchTimer_ = 0;
  if (releaseTimer_ && browser_.timers) browser_.timers->clearTimer(releaseTimer_);
  releaseTimer_ = 0;
}

}  // namespace qwib
