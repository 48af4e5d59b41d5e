/*
 * Stands in for a Steam session by keeping a log of the host's calls and a queue of scripted
 * callbacks. registerCallback files a handler by kind, queueCallback adds data, and runCallbacks
 * brings the two together on the calling thread. One mutex guards the log, the handlers and the
 * queue.
 */
#include "src/steam_requests/fake_steam_client.h"

namespace qwib::host {

SteamInitOutcome FakeSteamClient::init(const std::vector<std::string>& interfaceVersions) {
  // record takes m_ itself and the mutex is not recursive, so it must run before the lock below.
  record("init");
  std::lock_guard<std::mutex> lock(m_);
  versions_ = interfaceVersions;
  return {initResult_, "fake client: scripted result"};
}

void FakeSteamClient::enableManualDispatch() { record("manual-dispatch"); }

std::shared_ptr<void> FakeSteamClient::registerCallback(int kind, SteamCallbackHandler handler) {
  record("register:" + std::to_string(kind));
  auto token = std::make_shared<SteamCallbackHandler>(std::move(handler));
  std::lock_guard<std::mutex> lock(m_);
  // The map keeps a weak pointer only. The returned token owns the handler, and dropping it ends
  // the registration.
  handlers_[kind] = token;
  return token;
}

void FakeSteamClient::runCallbacks() {
  record("run-callbacks");
  // The lock is released before the handler runs, so a handler may call back into this client.
  // Callbacks it queues are delivered in this same run. Data whose kind has no living handler is
  // discarded.
  for (;;) {
    SteamCallbackData next;
    std::shared_ptr<SteamCallbackHandler> handler;
    {
      std::lock_guard<std::mutex> lock(m_);
      if (pending_.empty()) return;
      next = std::move(pending_.front());
      pending_.pop_front();
      auto it = handlers_.find(next.kind);
      if (it != handlers_.end()) handler = it->second.lock();
    }
    if (handler) (*handler)(next);
  }
}

void FakeSteamClient::requestCurrentStats() { record("request-stats"); }
void FakeSteamClient::cancelAuthTicket(uint32_t ticket) { record("cancel-ticket:" + std::to_string(ticket)); }
void FakeSteamClient::shutdown() { record("shutdown"); }

void FakeSteamClient::queueCallback(SteamCallbackData data) {
  std::lock_guard<std::mutex> lock(m_);
  pending_.push_back(std::move(data));
}

std::vector<std::string> FakeSteamClient::calls() const {
  std::lock_guard<std::mutex> lock(m_);
  return calls_;
}

std::vector<std::string> FakeSteamClient::interfaceVersions() const {
  std::lock_guard<std::mutex> lock(m_);
  return versions_;
}

bool FakeSteamClient::hasHandler(int kind) const {
  std::lock_guard<std::mutex> lock(m_);
  auto it = handlers_.find(kind);
  // An entry outlives its token in the map, so finding the kind is not enough.
  return it != handlers_.end() && !it->second.expired();
}

void FakeSteamClient::record(std::string call) {
  std::lock_guard<std::mutex> lock(m_);
  calls_.push_back(std::move(call));
}

std::optional<SteamInitResult> parseSteamInitResult(const std::string& text) {
  if (text == "ok") return SteamInitResult::Ok;
  if (text == "failed") return SteamInitResult::Failed;
  if (text == "no-steam") return SteamInitResult::NoSteamClient;
  if (text == "version-mismatch") return SteamInitResult::VersionMismatch;
  if (text == "other") return SteamInitResult::Other;
  return std::nullopt;
}

}  // namespace qwib::host
