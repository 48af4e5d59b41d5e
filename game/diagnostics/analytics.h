#pragma once
// The local analytics log: a list of at most 2000 events in browser storage
// ("qwib_analytics_events_v1") that never leaves the browser. Storage failures
// are swallowed.
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

class WebStorage;

class AnalyticsLog {
 public:
  static constexpr std::string_view kStorageKey = "qwib_analytics_events_v1";
  static constexpr size_t kMaxEvents = 2000;

  // `wallClockMs` stamps `at`; `sessionMs` counts from the page's analytics start.
  AnalyticsLog(WebStorage& storage, std::function<double()> wallClockMs, std::function<double()> sessionMs);

  // {name, at, sessionSeconds, data} (data only when it is not null). The list is
  // read once per page; a write refused for quota is retried with its newer half.
  void recordAnalyticsEvent(std::string_view name, const Json& data = nullptr);
  // Once per page and system, and only when the log has no such event yet.
  void recordSystemFirstOpen(std::string_view system);

  const Json& events();

 private:
  void load();

  WebStorage& storage_;
  std::function<double()> wallClockMs_;
  std::function<double()> sessionMs_;
  Json events_ = Json::array();
  bool loaded_ = false;
  std::set<std::string, std::less<>> openedThisPage_;
};

}  // namespace qwib
