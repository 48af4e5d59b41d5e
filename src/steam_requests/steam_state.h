#pragma once
// The process's one Steam session and the bookkeeping of host work that waits for
// a Steam callback. It lives behind one mutex and is used only on the main thread;
// callbacks run only inside pump_callbacks.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "src/main/one_shot.h"
#include "src/steam_requests/guarded.h"

namespace qwib::host {

class HostApp;
class SteamClient;

using SteamClock = std::chrono::steady_clock;

struct TicketPending {};
struct TicketFailed {};
struct TicketReady {
  std::string text;
};
using TicketResult = std::variant<TicketPending, TicketFailed, TicketReady>;

struct WebApiTicketRequest {
  std::vector<OneShotSender<std::optional<std::string>>> waiters;  // 1 to 16
  SteamClock::time_point deadline;                                 // creation + 5 s
  std::shared_ptr<Guarded<TicketResult>> result;
  std::shared_ptr<void> response_callback;
  uint32_t ticket = 0;
};

struct DeferredAchievementSync {
  std::vector<std::string> ids;
  std::vector<OneShotSender<std::vector<std::string>>> waiters;
  SteamClock::time_point deadline;  // creation + 750 ms
};

// Sets the achievements of `ids` and answers the ids that are achieved.
using AchievementApplier =
    std::function<std::vector<std::string>(SteamClient& client, const std::vector<std::string>& ids)>;

struct SteamState {
  std::shared_ptr<SteamClient> client;
  bool callback_runner = false;  // present exactly when client is
  std::shared_ptr<std::atomic<bool>> stats_ready = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<void> stats_callback;
  bool stats_requested = false;
  std::optional<WebApiTicketRequest> ticket_request;
  std::optional<uint32_t> live_ticket;
  std::deque<DeferredAchievementSync> deferred_syncs;  // at most kMaxDeferredSyncs
  bool pump_running = false;
  AchievementApplier apply_achievements;
};

inline constexpr std::size_t kMaxDeferredSyncs = 16;
inline constexpr std::chrono::milliseconds kSteamPumpInterval{25};

using SharedSteamState = Guarded<SteamState>;

// Runs pending callbacks, then finishes or keeps the ticket request and the
// deferred syncs against one clock reading. Main thread, lock held by the caller.
void pump_callbacks(SteamState& state);
void pump_callbacks(SteamState& state, SteamClock::time_point now);

void complete_waiters(std::vector<OneShotSender<std::vector<std::string>>>& waiters,
                      const std::vector<std::string>& ids);

// With the lock held: starts one SteamCallbackPump when work is pending and none runs.
void apply_pump_start_rule(SteamState& state, HostApp& app);

// Every 25 ms asks the main thread to pump until nothing is pending.
void SteamCallbackPump(HostApp& app);

// The main-thread step of the pump: answers whether work is still pending.
void pump_on_main_thread(HostApp& app, OneShotSender<bool> reply);

enum class RunEvent { Ready, Resumed, MainEventsCleared, Exit, ExitRequested, Other };

// Pumps on ready, resumed and main-events-cleared; never waits for the lock.
void steam_run_event_hook(HostApp& app, RunEvent event);

// The user-stats-received handler: EResult 1 makes the stats ready, anything else
// logs the failure and clears them.
using ErrorSink = std::function<void(std::string_view)>;
void on_user_stats_received(std::atomic<bool>& stats_ready, int resultCode, const ErrorSink& writeError);

// "EResult N" with the result's name where it is a common one.
std::string describeSteamResult(int resultCode);

}  // namespace qwib::host
