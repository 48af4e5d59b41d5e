/*
 * Implements the client for a machine without Steam: init reports NoSteamClient and the other
 * calls do nothing. The interface version list that a session is started with is also kept here.
 */
#include "src/steam_requests/steam_client.h"

namespace qwib::host {
namespace {

class NotRunningSteamClient : public SteamClient {
 public:
  SteamInitOutcome init(const std::vector<std::string>&) override {
    return {SteamInitResult::NoSteamClient, "no Steam client is running"};
  }
  void enableManualDispatch() override {}
  // The handler is dropped uncalled, and the null token keeps nothing registered.
  std::shared_ptr<void> registerCallback(int, SteamCallbackHandler) override { return nullptr; }
  void runCallbacks() override {}
  void requestCurrentStats() override {}
  void cancelAuthTicket(uint32_t) override {}
  void shutdown() override {}
};

}  // namespace

std::shared_ptr<SteamClient> makeNotRunningSteamClient() { return std::make_shared<NotRunningSteamClient>(); }

const std::vector<std::string>& steamInterfaceVersions() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::string> versions = {
      "SteamUser023", "SteamFriends017", "SteamUtils010", "SteamUserStats012", "SteamRemoteStorage016",
  };
  return versions;
}

}  // namespace qwib::host
