#pragma once
// Starting the Steam session at start-up, or carrying on without one.
#include <cstdint>
#include <memory>
#include <string>

#include "src/steam_requests/steam_client.h"
#include "src/steam_requests/steam_state.h"

namespace qwib::host {

// The reason printed for a failed start.
const char* steamInitFailureReason(SteamInitResult result);

// Exports SteamAppId and SteamGameId, starts the client and builds the state,
// printing the success line to `writeOut` or the failure line to `writeError`.
// Throws std::runtime_error when an environment variable cannot be set.
std::unique_ptr<SharedSteamState> init_steam_state(uint32_t appId, std::shared_ptr<SteamClient> client,
                                                   const ErrorSink& writeOut, const ErrorSink& writeError);

}  // namespace qwib::host
