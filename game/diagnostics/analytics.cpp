/*
 * Keeps an event list in memory and writes the whole of it to local storage after each recorded
 * event. Reading and recording both go through load(), so the stored list is fetched on first use
 * and not at construction. recordSystemFirstOpen() searches that list and hands a new opening to
 * recordAnalyticsEvent().
 */
#include "game/diagnostics/analytics.h"

#include "game/base/js_text.h"
#include "game/browser/web_storage.h"

namespace qwib {

AnalyticsLog::AnalyticsLog(WebStorage& storage, std::function<double()> wallClockMs, std::function<double()> sessionMs)
    : storage_(storage), wallClockMs_(std::move(wallClockMs)), sessionMs_(std::move(sessionMs)) {}

void AnalyticsLog::load() {
  if (loaded_) return;
  // Set before the read, so stored text that is missing or not an array leaves an empty log and is
  // not read again.
  loaded_ = true;
  events_ = Json::array();
  const auto text = storage_.get(StorageArea::Local, kStorageKey);
  if (!text) return;
  Json parsed = readJsonText(*text);
  if (parsed.is_array()) events_ = std::move(parsed);
}

const Json& AnalyticsLog::events() {
  load();
  return events_;
}

void AnalyticsLog::recordAnalyticsEvent(std::string_view name, const Json& data) {
  load();
  Json event = Json::object();
  event["name"] = std::string(name);
  event["at"] = wallClockMs_();
  event["sessionSeconds"] = js::mathRound(sessionMs_() / 1000);
  if (!data.is_null()) event["data"] = data;
  events_.push_back(std::move(event));
  // Also trims a stored list that was already too long: 2005 loaded events and a new one make
  // 2006, so the first 6 go.
  if (events_.size() > kMaxEvents) events_.erase(events_.begin(), events_.begin() + (events_.size() - kMaxEvents));
  if (storage_.set(StorageArea::Local, kStorageKey, js::stringify(events_))) return;
  // Over quota: keep the newer half.
  Json half = Json::array();
  // Five events keep indexes 2 to 4; the newest stays even when it is alone.
  for (size_t i = events_.size() / 2; i < events_.size(); ++i) half.push_back(events_[i]);
  events_ = std::move(half);
  storage_.set(StorageArea::Local, kStorageKey, js::stringify(events_));
}

void AnalyticsLog::recordSystemFirstOpen(std::string_view system) {
  if (openedThisPage_.count(system)) return;
  // Noted before the search, so later calls on this page skip the scan whichever way it ends.
  openedThisPage_.insert(std::string(system));
  for (const Json& event : events()) {
    if (!event.is_object()) continue;
    auto name = event.find("name");
    auto data = event.find("data");
    if (name == event.end() || *name != "system_first_open" || data == event.end() || !data->is_object()) continue;
    auto s = data->find("system");
    if (s != data->end() && s->is_string() && s->get<std::string>() == system) return;
  }
  recordAnalyticsEvent("system_first_open", Json{{"system", std::string(system)}});
}

}  // namespace qwib
