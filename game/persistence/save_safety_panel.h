#pragma once
// The one place where the player sees that a save is in danger and decides what happens to it: another
// tab holds the save, the stored save could not be read (read-only recovery), a write failed (a full
// storage among others), or saves go to browser storage alone (the save database did not open). It reads the save
// manager's and the controller's status and acts only through their operations. Sync and conflict views come with the
// online client.
#include <functional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/pending.h"
#include "game/browser/dom.h"
#include "game/persistence/persistence_status.h"
#include "game/persistence/save_safety_view.h"

namespace qwib {

struct Browser;
class SaveManager;
class PersistenceController;
class SaveFileTransfer;

struct SaveSafetyPorts {
  SaveManager* manager = nullptr;
  PersistenceController* controller = nullptr;  // null: the plain provider, one tab's saves
  SaveFileTransfer* transfer = nullptr;
  std::function<Json()> currentState;  // the state as a save writes it
};

class SaveSafetyPanel {
 public:
  static constexpr std::string_view kElementId = "qwib-save-safety-panel";
  static constexpr std::string_view kPrimaryId = "save-safety-primary";
  static constexpr std::string_view kSecondaryId = "save-safety-secondary";
  static constexpr std::string_view kCloseId = "save-safety-close";
  // The window event that opens the panel on request.
  static constexpr std::string_view kShowEvent = "qwib:show-save-status";

  // Mounting replaces an earlier panel (its teardown runs first).
  SaveSafetyPanel(Browser& browser, SaveSafetyPorts ports);
  ~SaveSafetyPanel();
  SaveSafetyPanel(const SaveSafetyPanel&) = delete;
  SaveSafetyPanel& operator=(const SaveSafetyPanel&) = delete;

  void render();
  // Clears the dismissal, the operation error and the notice, and shows what there is.
  void openOnRequest();
  bool busy() const { return busy_; }
  const std::string& operationError() const { return operationError_; }
  SaveSafetyView shownView() const { return shownView_; }

 private:
  // An operation answers the notice to show (empty: none) or fails with a SaveError code.
  using Operation = std::function<Pending<std::string>()>;

  void teardown();
  void run(Operation op);
  void onClick(const std::string& id);
  Pending<std::string> exportCopy(const std::string& text, const std::string& tag);
  Pending<std::string> confirmRecovered(bool startNew);
  Pending<std::string> retry();
  Pending<std::string> changeOwner(bool takeOver);
  std::optional<std::string> unreadableText() const;

  Browser& browser_;
  SaveSafetyPorts ports_;
  PersistenceStatus status_;
  bool anotherTabActive_ = false;
  bool mirrorOnly_ = false;
  bool mounted_ = false;
  bool busy_ = false;
  std::string operationError_;
  std::string notice_;
  std::string dismissedKey_;
  SaveSafetyView shownView_ = SaveSafetyView::None;
  std::string rendered_;  // what the element shows now
  std::function<void()> unsubscribeManager_;
  std::function<void()> unsubscribeController_;
  Dom::ListenerId clickListener_ = 0;
  int windowListener_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
