#pragma once
// The field journal: dockable panels in the corner of the game area (the buffs
// drawer, the chat dock, and a goal dock that never becomes available), with
// badges and their mirrors, an opacity panel per dock and remembered places.
// Dock state lives in the elements' classes and data attributes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/browser/dom.h"

namespace qwib {

struct Browser;
class Markup;
class WindowDrag;

class FieldJournal {
 public:
  static constexpr std::string_view kId = "field-journal";
  static constexpr std::string_view kStoreKey = "qwib_field_journal_positions_v1";
  static constexpr std::string_view kDocks[] = {"goal", "buffs", "chat"};

  struct Host {
    std::function<std::string(std::string_view key)> translate;
    std::function<bool()> usesMobileLayout;
    std::function<double(std::string_view windowId)> getWindowUiOpacity;  // null: 1
    std::function<void(std::string_view windowId, double opacity)> setWindowUiOpacity;
  };

  FieldJournal(Browser& browser, Host host);
  ~FieldJournal();
  FieldJournal(const FieldJournal&) = delete;
  FieldJournal& operator=(const FieldJournal&) = delete;

  static bool isDock(std::string_view dock);

  // The aside's id, created on first use; empty without game-area.
  std::string ensureFieldJournal();
  bool mountFieldJournalDock(std::string_view dock, const Markup& content);
  void setFieldJournalDockAvailable(std::string_view dock, bool available);
  void toggleFieldJournalDock(std::string_view dock);
  void closeFieldJournalDocks();
  bool isFieldJournalDockOpen(std::string_view dock);
  bool isFieldJournalDockAvailable(std::string_view dock);
  // Empty or "0" hides the badge, here and in its mirrors.
  void setFieldJournalBadge(std::string_view dock, std::string_view value);
  void bindFieldJournalExternalBadge(std::string_view dock, std::string_view elementId);
  void toggleOpacityPanel(std::string_view dock);
  void closeOpacityPanels();
  bool anyOpacityPanelOpen();
  // Re-reads every dock's opacity from the host.
  void applyOpacities();
  // "fieldjournalchange": {activeTab, openTabs, open}.
  void onChange(std::function<void(const Json& detail)> listener) { changeListeners_.push_back(std::move(listener)); }
  // On a window resize: panels close, placed docks are clamped again.
  void handleResize();
  bool isResizingChat() const { return resize_.active; }

  static std::string sheetId(std::string_view dock) { return "field-journal-" + std::string(dock); }
  static std::string tabId(std::string_view dock) { return "field-journal-tab-" + std::string(dock); }
  static std::string panelId(std::string_view dock) { return "field-journal-panel-" + std::string(dock); }
  static std::string configPanelId(std::string_view dock) { return "field-journal-config-panel-" + std::string(dock); }
  static std::string sliderId(std::string_view dock) { return "field-journal-opacity-" + std::string(dock); }

 private:
  void build();
  void resync();
  void dispatchChange();
  void placeDock(std::string_view dock);
  void clampDock(std::string_view dock);
  void raise(std::string_view dock);
  void placeOpacityPanel(std::string_view dock);
  void applyOpacity(std::string_view dock, double opacity);
  std::optional<std::pair<double, double>> storedPosition(std::string_view dock);
  void storePosition(std::string_view dock);
  double scale();
  void onClick(DomEvent& e);
  void onKeyDown(DomEvent& e);
  // The chat dock's resize handle: pointer and arrow keys, the bottom edge kept.
  bool canResizeChat();
  void onResizeDown(DomEvent& e);
  void onResizeMove(DomEvent& e);
  void onResizeEnd(DomEvent& e);
  void resizeChatTo(double width, double height, double bottom);
  void clampChatSize();
  std::string badge(std::string_view dock);

  Browser& browser_;
  Dom& dom_;
  Host host_;
  bool built_ = false;
  std::vector<std::pair<std::string, std::string>> mirrors_;  // dock, element id
  std::vector<std::function<void(const Json&)>> changeListeners_;
  std::vector<Dom::ListenerId> listeners_;
  Dom::ObserverId resizeObserver_ = 0;
  std::vector<std::unique_ptr<WindowDrag>> drags_;
  struct ChatResize {
    bool active = false;
    int pointerId = 0;
    double x = 0, y = 0, width = 0, height = 0, bottom = 0;
  } resize_;
};

}  // namespace qwib
