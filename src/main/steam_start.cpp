/*
 * Sets the environment, starts the client and fills in the shared state, whose lock is held
 * throughout. A failed start still returns a state, only without a client, so callers get a
 * non-null pointer either way.
 */
#include "src/main/steam_start.h"

#include <cstdlib>
#include <stdexcept>

#include "src/steam_requests/steam_client.h"

namespace qwib::host {

// The default also takes in results not named here.
const char* steamInitFailureReason(SteamInitResult result) {
  switch (result) {
    case SteamInitResult::Failed:
      return "Some other failure";
    case SteamInitResult::VersionMismatch:
      return "Steam client appears to be out of date";
    default:
      return "We cannot connect to Steam, steam probably isn't running";
  }
}

std::unique_ptr<SharedSteamState> init_steam_state(uint32_t appId, std::shared_ptr<SteamClient> client,
                                                   const ErrorSink& writeOut, const ErrorSink& writeError) {
  std::string id = std::to_string(appId);
  // Set before init runs; the 1 overwrites an inherited value.
  if (setenv("SteamAppId", id.c_str(), 1) != 0) throw std::runtime_error("cannot set SteamAppId");
  if (setenv("SteamGameId", id.c_str(), 1) != 0) throw std::runtime_error("cannot set SteamGameId");

  auto shared = std::make_unique<SharedSteamState>();
  auto lock = shared->lock();
  SteamState& state = *lock;

  SteamInitOutcome outcome = client->init(steamInterfaceVersions());
  if (outcome.result != SteamInitResult::Ok) {
    // The client's own detail message is dropped on purpose.
    writeError("[Steam] Could not initialise (App ID " + id + "): " + steamInitFailureReason(outcome.result) + "\n");
    return shared;
  }
  client->enableManualDispatch();
  // The callback captures stats_ready alone, so it needs neither the state nor its lock.
  auto statsReady = state.stats_ready;
  state.stats_callback =
      client->registerCallback(kSteamUserStatsReceived, [statsReady, writeError](const SteamCallbackData& data) {
        on_user_stats_received(*statsReady, data.resultCode, writeError);
      });
  // Requested only after the callback is registered, so the answer finds a listener.
  client->requestCurrentStats();
  writeOut("[Steam] Initialised successfully - App ID " + id + "\n");
  // The parameter is given up here; later steps go through state.
  state.client = std::move(client);
  state.callback_runner = true;
  state.stats_requested = true;
  pump_callbacks(state);
  return shared;
}

}  // namespace qwib::host
