#pragma once
// The one tooltip of the page, shared by code, the tooltip data attributes and the
// title attributes it takes over. Shown as a manual popover where the browser has
// them, else (or when showing throws) as a block.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

struct Browser;

struct TooltipSize {
  double width = 1;
  double height = 1;
};
struct TooltipPoint {
  double left = 0;
  double top = 0;
};

class GameTooltip {
 public:
  static constexpr std::string_view kId = "game-tooltip";
  static constexpr std::string_view kDefaultAccent = "#566c86";
  static constexpr std::string_view kDataSource = "[data-game-tooltip-desc]";
  static constexpr std::string_view kTitleSource = "[title], [data-native-title]";

  // 15 px right of and below the pointer, flipped left or up at the window's edges, never above 8 px.
  static TooltipPoint placeAtPointer(TooltipSize size, double clientX, double clientY, double viewWidth,
                                     double viewHeight);
  // Centred above the element with an 8 px gap, else below; clamped 8 px inside the window.
  static TooltipPoint placeAtElement(TooltipSize size, const DomRect& element, double viewWidth, double viewHeight);
  // #rgb, #rrggbb, rgb(...) or rgba(...) with numbers only.
  static bool isColorValue(std::string_view text);

  explicit GameTooltip(Browser& browser);
  ~GameTooltip();
  GameTooltip(const GameTooltip&) = delete;
  GameTooltip& operator=(const GameTooltip&) = delete;

  // Lines that buffing features add under the description of a data tooltip:
  // given the anchor's id, the texts to show.
  using BuffLines = std::function<std::vector<std::string>(std::string_view anchorId)>;
  void addBuffLineSource(BuffLines source) { buffSources_.push_back(std::move(source)); }

  // Programmatic show, owner "custom".
  void showGameTooltip(std::string_view title, std::string_view description, double clientX, double clientY,
                       std::string_view accent = kDefaultAccent, std::string_view anchorId = "");
  // Fills and shows the tooltip for another owner ("hud-button") at an element.
  void showFor(std::string_view owner, std::string_view title, std::string_view description, std::string_view accent,
               std::string_view anchorId);
  void hideGameTooltip();
  // Hides it when the container holds the anchor.
  void hideGameTooltipFor(std::string_view containerId);
  void setNativeTitle(std::string_view id, std::string_view text);

  // The document-wide listeners; once (the body gets data-global-game-tooltips="1").
  void installGlobalListeners();

  bool shown() const { return shown_; }
  const std::string& owner() const { return owner_; }
  const std::string& anchor() const { return anchor_; }

 private:
  void ensureElement();
  void fill(std::string_view title, std::string_view description, std::string_view accent, std::string_view anchorId,
            bool withData);
  void show(std::string_view owner, std::string_view anchorId);
  TooltipSize measure();
  void moveToPointer(double clientX, double clientY);
  void moveToElement(std::string_view id);
  // The data source or titled source the event hit; empty when none.
  std::string dataSource();
  std::string titleSource();
  std::string takeNativeTitle(const std::string& id);
  void showData(const std::string& id);
  void showNative(const std::string& id, const std::string& text);

  Browser& browser_;
  Dom& dom_;
  bool shown_ = false;
  std::string owner_;
  std::string anchor_;
  std::vector<BuffLines> buffSources_;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
