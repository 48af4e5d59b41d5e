#pragma once
// Our Steam client layer: what the host needs of a Steam client session. The
// client library is not part of this program; a session either comes from an
// implementation of this interface or is absent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qwib::host {

enum class SteamInitResult {
  Ok,
  Failed,           // a generic failure
  NoSteamClient,    // the Steam client is not running
  VersionMismatch,  // the Steam client is older than the interfaces asked for
  Other,            // anything else that kept the session from starting
};

struct SteamInitOutcome {
  SteamInitResult result = SteamInitResult::Other;
  std::string detail;  // the client's own message; never printed
};

// Callback kinds the host handles.
inline constexpr int kSteamUserStatsReceived = 1101;
inline constexpr int kSteamWebApiTicketResponse = 168;

struct SteamCallbackData {
  int kind = 0;
  int resultCode = 0;  // EResult
  std::vector<uint8_t> payload;
};

using SteamCallbackHandler = std::function<void(const SteamCallbackData&)>;

class SteamClient {
 public:
  virtual ~SteamClient() = default;

  // Starts the session against the given interface versions.
  virtual SteamInitOutcome init(const std::vector<std::string>& interfaceVersions) = 0;
  // From now on callbacks reach their handlers only inside runCallbacks().
  virtual void enableManualDispatch() = 0;
  // Registers the handler of one callback kind, replacing an earlier one; the
  // handler stays registered while the answered token lives.
  virtual std::shared_ptr<void> registerCallback(int kind, SteamCallbackHandler handler) = 0;
  // Delivers every pending callback to its handler, on the calling thread.
  virtual void runCallbacks() = 0;

  virtual void requestCurrentStats() = 0;
  virtual void cancelAuthTicket(uint32_t ticket) = 0;
  virtual void shutdown() = 0;
};

// The default here: no Steam client runs on this machine.
std::shared_ptr<SteamClient> makeNotRunningSteamClient();

// The interface versions the host is built against.
const std::vector<std::string>& steamInterfaceVersions();

}  // namespace qwib::host
