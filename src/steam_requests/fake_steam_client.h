#pragma once
// A scriptable Steam client for tests: the initialisation result is chosen by the
// test, callbacks are queued by it, and every call is recorded.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "src/steam_requests/steam_client.h"

namespace qwib::host {

class FakeSteamClient : public SteamClient {
 public:
  explicit FakeSteamClient(SteamInitResult initResult = SteamInitResult::Ok) : initResult_(initResult) {}

  SteamInitOutcome init(const std::vector<std::string>& interfaceVersions) override;
  void enableManualDispatch() override;
  std::shared_ptr<void> registerCallback(int kind, SteamCallbackHandler handler) override;
  void runCallbacks() override;
  void requestCurrentStats() override;
  void cancelAuthTicket(uint32_t ticket) override;
  void shutdown() override;

  // Queued until the next runCallbacks().
  void queueCallback(SteamCallbackData data);

  // What the host did, in order: "init", "manual-dispatch", "register:1101",
  // "run-callbacks", "request-stats", "cancel-ticket:N", "shutdown".
  std::vector<std::string> calls() const;
  std::vector<std::string> interfaceVersions() const;
  bool hasHandler(int kind) const;

 private:
  void record(std::string call);

  mutable std::mutex m_;
  SteamInitResult initResult_;
  std::vector<std::string> calls_;
  std::vector<std::string> versions_;
  std::map<int, std::weak_ptr<SteamCallbackHandler>> handlers_;
  std::deque<SteamCallbackData> pending_;
};

// "ok", "failed", "no-steam", "version-mismatch", "other"; nullopt for anything else.
std::optional<SteamInitResult> parseSteamInitResult(const std::string& text);

}  // namespace qwib::host
