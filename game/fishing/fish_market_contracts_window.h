#pragma once
// The clerk's contracts window "fish-market-window" (a managed window, dragged by its header): the
// reputation summary, the accepted contracts and the board offers, and the replacement
// choice when a claim would exceed the running bonuses. Contract ids travel only as
// escaped data-* attributes and are compared with the record's ids, never parsed.
// Re-rendered when its markup changes (timers move once a minute).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/browser/dom.h"
#include "game/fishing/fish_market_manager.h"

namespace qwib {

struct Browser;
class Markup;
class MarkupBuilder;
class WindowDrag;

struct FishMarketContractsWindowHost {
  // The translated name of a species.
  std::function<std::string(std::string_view fishId)> fishName;
  // A result to float over the player (green on success, red on refusal).
  std::function<void(const FishMarketResult& result)> showResult;
  // Asks before an abandon: title, lines, buttons; `confirm` runs on the second button.
  std::function<void(std::string_view contractId, std::function<void()> confirm)> confirmAbandon;
  std::function<void(std::string_view id)> bringToFront;
  // Embedded: what its close button does (the hosting window closes).
  std::function<void()> onEmbeddedClose;
  std::string parentId = "game-area";
};

class FishMarketContractsWindow {
 public:
  static constexpr std::string_view kWindowId = "fish-market-window";
  static constexpr std::string_view kHeaderId = "fish-market-window-header";

  // `browser` gives the DOM and, when it has windows, the header's drag.
  FishMarketContractsWindow(Browser& browser, FishMarketManager& market, FishMarketContractsWindowHost host);
  ~FishMarketContractsWindow();
  FishMarketContractsWindow(const FishMarketContractsWindow&) = delete;
  FishMarketContractsWindow& operator=(const FishMarketContractsWindow&) = delete;

  bool isOpen();
  void open();
  // The panel inside another window's container (no drag of its own); unmount removes it.
  void mountInto(std::string_view containerId);
  void unmount();
  void close();
  // Escape: the replacement choice first, then the window. True when it took the key.
  bool handleEscape();
  // Re-renders when the content changed.
  void refresh();
  // What a full redraw depends on: cycle, rerolls, reputation, slots, contracts, pins.
  std::string renderSignature() const;
  // The contract whose claim waits for a replacement choice, if any.
  const std::optional<std::string>& pendingClaim() const { return pendingClaim_; }

  // The click of a button of the window (its data-action and data-contract / data-buff-* values).
  void onAction(const DomEvent& e);

 private:
  Markup render() const;
  void renderSummary(MarkupBuilder& b) const;
  void renderContract(MarkupBuilder& b, const FishContract& c, bool accepted) const;
  void renderReplacement(MarkupBuilder& b) const;
  void claim(const std::string& id, const std::optional<FishMarketBuffRef>& replace);

  Browser& browser_;
  Dom& dom_;
  FishMarketManager& market_;
  FishMarketContractsWindowHost host_;
  std::optional<std::string> pendingClaim_;
  std::string shown_;
  Dom::ListenerId listener_ = 0;
  bool listening_ = false;
  std::unique_ptr<WindowDrag> drag_;
  bool embedded_ = false;
};

}  // namespace qwib
