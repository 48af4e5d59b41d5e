/*
 * Builds the interface parts in one constructor, giving each the host callbacks it needs and
 * routing journal opacity and icon positions back through the layer's own methods. `init` then
 * attaches listeners and fonts, and the destructor takes the resize listener off again. The
 * position methods work between three spaces: world points, the canvas's own pixels and browser
 * client pixels. The canvas's rendered width over the host's screen width is the scale between the
 * last two.
 */
#include "game/ui/windows/window_layer.h"

#include <algorithm>
#include <cmath>

#include "game/browser/browser.h"
#include "game/browser/dom.h"
#include "game/browser/windows.h"
#include "game/ui/field_journal/field_journal.h"
#include "game/ui/float_texts/float_texts.h"
#include "game/ui/float_texts/flying_icons.h"
#include "game/ui/tooltips/game_tooltip.h"
#include "game/ui/windows/game_confirmation.h"
#include "game/ui/windows/game_fonts.h"
#include "game/ui/windows/managed_windows.h"
#include "game/ui/windows/menu_refresh_deferral.h"

namespace qwib {

// `host` is moved into `host_` before the body runs, so the body reads only `host_`; the parameter
// is spent by then. `browser.dom` must already be set, because the fonts take it by reference
// here.
WindowLayer::WindowLayer(Browser& browser, Host host) : browser_(browser), host_(std::move(host)) {
  managed_ = std::make_unique<ManagedWindows>(browser);
  confirmations_ = std::make_unique<GameConfirmation>(browser);
  fonts_ = std::make_unique<GameFonts>(*browser.dom);
  tooltip_ = std::make_unique<GameTooltip>(browser);
  // The opacity callbacks capture `this`, which holds because the layer can be neither copied nor
  // moved.
  journal_ = std::make_unique<FieldJournal>(
      browser, FieldJournal::Host{
                   host_.translate,
                   host_.usesMobileLayout,
                   [this](std::string_view id) { return getWindowUiOpacity(id); },
                   [this](std::string_view id, double opacity) { setWindowUiOpacity(id, opacity); },
               });
  floatTexts_ = std::make_unique<FloatTexts>(browser, FloatTexts::Host{
                                                          host_.floatTextsEnabled,
                                                          host_.currentMap,
                                                          host_.camera,
                                                          host_.zoom,
                                                          host_.screenWidth,
                                                          host_.bridgeFloatTextCooldownMs,
                                                          host_.frameNumber,
                                                      });
  menuRefreshes_ = std::make_unique<MenuRefreshDeferral>(browser);
  icons_ = std::make_unique<FlyingIcons>(
      browser, FlyingIcons::Host{[this](Vec2 p) { return worldToClient(p); }, host_.playerPosition});
}

// The resize callback uses `journal_`, so it is removed here in the body, before the members are
// destroyed. An id of 0 means none was added.
WindowLayer::~WindowLayer() {
  if (resizeListener_ && browser_.windows) browser_.windows->removeEventListener(resizeListener_);
}

// A null canvas skips only the canvas font remap. The id check keeps a second call from adding
// another resize listener; the other steps run again on each call.
void WindowLayer::init(Canvas2D* canvas, std::string_view fontMode, std::string_view language) {
  managed_->initManagedWindowFocus();
  tooltip_->installGlobalListeners();
  fonts_->applyGameFont(fontMode, language);
  if (canvas) fonts_->installCanvasFontRemap(*canvas);
  if (browser_.windows && !resizeListener_) {
    resizeListener_ =
        browser_.windows->addEventListener("resize", [this](const WindowEvent&) { journal_->handleResize(); });
  }
}

// The camera offset is zoomed, then scaled to the rendered canvas. With the canvas at left 100 and
// 400 wide for a screen width of 800, the scale is 0.5; world x 150, camera x 50 and zoom 2 give
// 100 + 100 * 2 * 0.5 = 200. The width's scale serves both axes, so the canvas must keep its
// proportions. A missing or zero width gives no point.
std::optional<Vec2> WindowLayer::worldToClient(Vec2 world) {
  auto rect = browser_.dom->boundingClientRect(FloatTexts::kCanvas);
  const double width = host_.screenWidth ? host_.screenWidth() : 0;
  if (!rect || width <= 0 || rect->width <= 0) return std::nullopt;
  const Vec2 cam = host_.camera ? host_.camera() : Vec2{};
  const double zoom = host_.zoom ? host_.zoom() : 1;
  const double scale = rect->width / width;
  return Vec2{rect->left + (world.x - cam.x) * zoom * scale, rect->top + (world.y - cam.y) * zoom * scale};
}

void WindowLayer::showCursorFloatText(std::string_view text, double dx, double dy, std::string_view color,
                                      std::string_view styleKey, std::string_view className) {
  // `dx` and `dy` are added after the zoom, so they stay the same number of screen pixels at every
  // zoom.
  const Vec2 world = host_.pointerWorld ? host_.pointerWorld() : Vec2{};
  const Vec2 cam = host_.camera ? host_.camera() : Vec2{};
  const double zoom = host_.zoom ? host_.zoom() : 1;
  std::string cls = className.empty() ? "float-text" : std::string(className);
  if (cls.find("float-text-topmost") == std::string::npos) cls += " float-text-topmost";
  floatTexts_->showScreenFloatText(text, (world.x - cam.x) * zoom + dx, (world.y - cam.y) * zoom + dy, color, styleKey,
                                   cls);
}

// The reverse of the client conversion: a client point less the canvas corner, divided by the
// scale. With the canvas at left 100 and a scale of 0.5, client x 200 becomes screen x 200.
// Nothing is shown when the canvas or the element has no width.
void WindowLayer::showFloatTextOverElement(std::string_view text, std::string_view elementId, bool centred,
                                           std::string_view color) {
  Dom& dom = *browser_.dom;
  auto canvas = dom.boundingClientRect(FloatTexts::kCanvas);
  const double width = host_.screenWidth ? host_.screenWidth() : 0;
  if (!canvas || canvas->width <= 0 || width <= 0) return;
  const double scale = canvas->width / width;
  double cx = canvas->left + canvas->width / 2, cy = canvas->top + canvas->height / 2;
  if (!centred) {
    auto el = dom.boundingClientRect(elementId);
    if (!el || el->width <= 0) return;
    cx = el->left + el->width / 2;
    cy = el->top - 6;
  }
  floatTexts_->showScreenNotice(text, (cx - canvas->left) / scale, (cy - canvas->top) / scale, color,
                                "float-text float-text-topmost float-text-centered float-text-solid float-text-notice");
}

double WindowLayer::getWindowUiOpacity(std::string_view windowId) const {
  auto it = opacities_.find(windowId);
  return it == opacities_.end() ? 1 : it->second;
}

void WindowLayer::setWindowUiOpacity(std::string_view windowId, double opacity) {
  // NaN would pass through the clamp unchanged, so it is dropped and the earlier value stays.
  if (!std::isfinite(opacity)) return;
  opacities_[std::string(windowId)] = std::clamp(opacity, 0.2, 1.0);
}

}  // namespace qwib
