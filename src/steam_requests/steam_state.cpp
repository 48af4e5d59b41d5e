/*
 * Drives work that waits for Steam until it is answered or its deadline passes.
 * apply_pump_start_rule starts a SteamCallbackPump, which posts pump_on_main_thread each round;
 * that locks the state, calls pump_callbacks and replies whether another round is needed.
 * steam_run_event_hook enters pump_callbacks from the run loop as well. The shared SteamState
 * holds the requests, their waiters and the pump_running flag.
 */
#include "src/steam_requests/steam_state.h"

#include "src/main/host_app.h"
#include "src/main/task_runtime.h"
#include "src/steam_requests/steam_client.h"

namespace qwib::host {
namespace {

bool anyOpen(const auto& waiters) {
  for (const auto& w : waiters) {
    if (w.isOpen()) return true;
  }
  return false;
}

// Ends a request without a ticket: the client is told to cancel, live_ticket is cleared and the
// waiters get nullopt.
void giveUpTicket(SteamState& state, WebApiTicketRequest& request) {
  if (state.client) state.client->cancelAuthTicket(request.ticket);
  state.live_ticket.reset();
  for (auto& w : request.waiters) w.send(std::nullopt);
}

void ticketPhase(SteamState& state, SteamClock::time_point now) {
  if (!state.ticket_request) return;
  // The request leaves the state first and is put back only while its result is still pending.
  WebApiTicketRequest request = std::move(*state.ticket_request);
  state.ticket_request.reset();
  // The deadline is tested before the result, so a ticket found at or after it is given up even if
  // it is ready.
  if (!anyOpen(request.waiters) || now >= request.deadline) {
    giveUpTicket(state, request);
    return;
  }
  // This failure stands if the slot's lock is broken, since its value cannot be relied on then.
  TicketResult result = TicketFailed{};
  {
    auto slot = request.result->lock();
    if (!slot.broken()) {
      result = std::move(*slot);
      *slot = TicketPending{};
    }
  }
  if (std::holds_alternative<TicketPending>(result)) {
    state.ticket_request = std::move(request);
  } else if (auto* ready = std::get_if<TicketReady>(&result)) {
    // live_ticket is left as it is here, unlike in giveUpTicket.
    for (auto& w : request.waiters) w.send(ready->text);
  } else {
    giveUpTicket(state, request);
  }
}

void deferredPhase(SteamState& state, SteamClock::time_point now) {
  bool ready = state.stats_ready->load();
  // The count is fixed up front because syncs that must wait go back to the end of the queue and
  // would otherwise be met again in this pass. One full turn keeps their order: A, B, C with B
  // expired leaves A, C.
  std::size_t n = state.deferred_syncs.size();
  if (n == 0) return;
  for (std::size_t i = 0; i < n; ++i) {
    DeferredAchievementSync sync = std::move(state.deferred_syncs.front());
    state.deferred_syncs.pop_front();
    if (!anyOpen(sync.waiters)) continue;
    // The deadline comes before readiness: a late sync is answered with an empty list and its
    // achievements are not applied.
    if (now >= sync.deadline) {
      complete_waiters(sync.waiters, {});
    } else if (ready) {
      std::vector<std::string> achieved;
      if (state.client && state.apply_achievements) achieved = state.apply_achievements(*state.client, sync.ids);
      complete_waiters(sync.waiters, achieved);
    } else {
      state.deferred_syncs.push_back(std::move(sync));
    }
  }
  // Reached only if the pass began with syncs. When the last of them ends without stats, the
  // request flag is cleared.
  if (!ready && state.deferred_syncs.empty()) state.stats_requested = false;
}

}  // namespace

void pump_callbacks(SteamState& state) { pump_callbacks(state, SteamClock::now()); }

void pump_callbacks(SteamState& state, SteamClock::time_point now) {
  // Callbacks run first, so a ticket or stats result they bring is seen by the two phases of the
  // same pass.
  if (state.callback_runner && state.client) state.client->runCallbacks();
  ticketPhase(state, now);
  deferredPhase(state, now);
}

void complete_waiters(std::vector<OneShotSender<std::vector<std::string>>>& waiters,
                      const std::vector<std::string>& ids) {
  for (auto& w : waiters) {
    if (w.isOpen()) w.send(ids);
  }
  waiters.clear();
}

void apply_pump_start_rule(SteamState& state, HostApp& app) {
  if (state.pump_running) return;
  if (!state.ticket_request && state.deferred_syncs.empty()) return;
  // Set under the caller's lock before the task starts, so a second call cannot start another
  // pump.
  state.pump_running = true;
  app.tasks().spawn([&app] { SteamCallbackPump(app); });
}

void SteamCallbackPump(HostApp& app) {
  app.tasks().runAfter(kSteamPumpInterval, [&app] {
    auto [sender, receiver] = makeOneShot<bool>();
    if (!app.postToMain([&app, sender = std::make_shared<OneShotSender<bool>>(std::move(sender))]() mutable {
          pump_on_main_thread(app, std::move(*sender));
        })) {
      return;
    }
    receiver.then([&app](std::optional<bool> pending) {
      // Only a true answer starts the next round; false or a missing value ends the chain.
      if (pending && *pending) SteamCallbackPump(app);
    });
  });
}

void pump_on_main_thread(HostApp& app, OneShotSender<bool> reply) {
  auto shared = app.states().get<SharedSteamState>();
  if (!shared) return;
  auto lock = shared->lock();
  if (lock.broken()) return;
  pump_callbacks(*lock);
  // Tested under the same lock as the pumping, so work added later finds pump_running false and
  // can start a new pump.
  if (!lock->ticket_request && lock->deferred_syncs.empty()) {
    lock->pump_running = false;
    reply.send(false);
  } else {
    reply.send(true);
  }
}

void steam_run_event_hook(HostApp& app, RunEvent event) {
  if (event != RunEvent::Ready && event != RunEvent::Resumed && event != RunEvent::MainEventsCleared) return;
  auto shared = app.states().get<SharedSteamState>();
  if (!shared) return;
  auto lock = shared->tryLock();
  // If the lock is taken, this pass is skipped and the work stays in the state for a later one.
  if (!lock || lock->broken()) return;
  pump_callbacks(**lock);
}

void on_user_stats_received(std::atomic<bool>& stats_ready, int resultCode, const ErrorSink& writeError) {
  if (resultCode == 1) {
    stats_ready.store(true);
    return;
  }
  // A failure also undoes an earlier success, so syncs wait again until stats arrive or their
  // deadline passes.
  stats_ready.store(false);
  writeError("[Steam] User stats callback failed: " + describeSteamResult(resultCode) + "\n");
}

// 16 gives "EResult 16 (timeout)"; a code without a name here, such as 4, gives just "EResult 4".
std::string describeSteamResult(int resultCode) {
  const char* name = nullptr;
  switch (resultCode) {
    case 2:
      name = "generic failure";
      break;
    case 3:
      name = "no connection";
      break;
    case 5:
      name = "invalid password";
      break;
    case 6:
      name = "logged in elsewhere";
      break;
    case 8:
      name = "invalid parameter";
      break;
    case 9:
      name = "file not found";
      break;
    case 10:
      name = "busy";
      break;
    case 15:
      name = "access denied";
      break;
    case 16:
      name = "timeout";
      break;
    case 20:
      name = "service unavailable";
      break;
    case 21:
      name = "not logged on";
      break;
    case 25:
      name = "limit exceeded";
      break;
    default:
      break;
  }
  std::string text = "EResult " + std::to_string(resultCode);
  if (name) text += std::string(" (") + name + ")";
  return text;
}

}  // namespace qwib::host
