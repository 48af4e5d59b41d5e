#pragma once
// What the settings window reads of the game and the actions it asks of it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/base/pending.h"
#include "game/input/movement_mode.h"
#include "game/persistence/persistence_status.h"
#include "game/persistence/save_file_transfer.h"
#include "game/ui/hud/currency_badges.h"
#include "game/ui/windows/game_confirmation.h"

namespace qwib {

class RoomClient;

struct SettingsHost {
  std::function<Json&()> settings;  // `state.settings`, normalised
  std::function<void()> save;
  std::function<void()> requestSave;
  std::function<void()> playClick;
  std::function<void()> refreshHud;  // the utility bar and the floating buttons
  std::function<void()> applyUserInterfaceSettings;
  std::function<void(bool enabled)> setScientific;
  std::function<void(bool hidden)> setFloatTextHidden;
  std::function<void()> chatDisabled;  // closes the chats, forgets the held chat key, syncs the chat panel
  std::function<void()> updateCurrencyHud;
  std::function<CurrencyBadgeFacts()> badgeFacts;
  std::function<void()> applyMobileMode;

  // The sound manager: its settings record, and a record applied to it.
  std::function<Json()> soundSnapshot;
  std::function<void(const Json& record)> applySound;

  // The language change: a forced flush, the switch (stores "qwib_language"), the reload.
  std::function<Pending<FlushResult>()> flushSave;
  std::function<void(const std::string& code)> setLanguage;
  std::function<void()> reload;
  std::function<bool(ConfirmationOptions)> showConfirmation;

  std::function<void()> exportSave;
  std::function<Pending<std::optional<ImportResult>>(std::string_view inputId)> importFromInput;

  std::function<RoomClient*()> roomClient;  // null: no client
  std::function<double()> roomMultiplier;
  std::function<void(const std::string& text)> showMultiplayerMessage;
  std::function<void()> forgetOtherPlayers;

  // Host mode with Steam available.
  std::function<bool()> discordPresenceSupported;
  std::function<void()> dispatchDiscordPreference;  // the window event

  std::function<MovementMode()> movementMode;
  std::function<double()> evolutionCount;
  std::function<bool()> profileEnabled;
  std::function<bool()> startScreenAvailable;  // "EXIT TO TITLE" is offered
  std::function<void()> exitToTitle;
};

}  // namespace qwib
