/*
 * Keeps a record's keys in the order they were loaded, and converts field values to and from Json.
 * order_ holds one slot per key: a field as its index, an extra as ~index into extras_, so the
 * sign tells them apart. noteField() and noteExtra() add slots during a load that beginLoad()
 * starts, and eraseExtra() renumbers them, since slots and extras_ must stay in step. The
 * readValue, toJson and writeJsonText overloads handle one value each, and the last helpers put
 * array-index extras in numeric order for the writer.
 */
#include "game/base/state_record.h"

#include <algorithm>

#include "game/base/amounts.h"
#include "game/base/stable_order.h"

namespace qwib {

const Json* RecordKeys::extra(std::string_view key) const {
  for (const auto& entry : extras_)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

Json* RecordKeys::extra(std::string_view key) {
  for (auto& entry : extras_)
    if (entry.first == key) return &entry.second;
  return nullptr;
}

void RecordKeys::setExtra(std::string_view key, Json value) {
  if (Json* existing = extra(key)) {
    *existing = std::move(value);
    return;
  }
  noteExtra(std::string(key), std::move(value));
}

// Takes the last extra each time, so no other extra needs renumbering, and passes a copy of the
// key because the erase destroys the original.
void RecordKeys::eraseExtras() {
  while (!extras_.empty()) eraseExtra(std::string(extras_.back().first));
}

bool RecordKeys::eraseExtra(std::string_view key) {
  for (size_t i = 0; i < extras_.size(); ++i) {
    if (extras_[i].first != key) continue;
    extras_.erase(extras_.begin() + static_cast<std::ptrdiff_t>(i));
    const int32_t gone = ~static_cast<int32_t>(i);
    std::vector<int32_t> kept;
    kept.reserve(order_.size());
    for (int32_t slot : order_) {
      // Erasing extra 1 makes gone -2: slots 0, -1, -2, 3, -3 become 0, -1, 3, -2.
      if (slot == gone) continue;
      // Extras after the erased one move down by one index: ~j becomes ~(j - 1).
      kept.push_back(slot < gone ? slot + 1 : slot);
    }
    // Looked up in the old order_, before kept replaces it: settled_ shrinks only when the erased
    // slot lay among the first settled_ slots.
    const size_t before = static_cast<size_t>(std::find(order_.begin(), order_.end(), gone) - order_.begin());
    if (before < settled_) --settled_;
    order_ = std::move(kept);
    return true;
  }
  return false;
}

void RecordKeys::beginLoad(size_t fieldCount) {
  order_.clear();
  settled_ = 0;
  extras_.clear();
  // Each field counts as missing until noteField() reports a usable value; one present but
  // unusable keeps its place in order_ and stays missing.
  missing_.assign(fieldCount, true);
  loaded_ = true;
}

void RecordKeys::noteField(size_t field, bool usable) {
  order_.push_back(static_cast<int32_t>(field));
  if (field < missing_.size()) missing_[field] = !usable;
}

void RecordKeys::noteExtra(std::string key, Json value) {
  order_.push_back(~static_cast<int32_t>(extras_.size()));
  extras_.emplace_back(std::move(key), std::move(value));
}

bool readValue(const Json& in, bool& out) {
  if (!in.is_boolean()) return false;
  out = in.get<bool>();
  return true;
}

bool readValue(const Json& in, double& out) {
  if (!in.is_number()) return false;
  out = in.get<double>();
  return true;
}

bool readValue(const Json& in, std::string& out) {
  if (!in.is_string()) return false;
  out = in.get<std::string>();
  return true;
}

bool readValue(const Json& in, Json& out) {
  out = in;
  return true;
}

bool readValue(const Json& in, IdRef& out) {
  if (in.is_string()) {
    out.id = in.get<std::string>();
    return true;
  }
  // Null is a valid empty reference. Another type also clears the id but returns false, unlike the
  // bool, number and string overloads, which leave out unchanged on failure.
  out.id.reset();
  return in.is_null();
}

Json toJson(bool value) { return Json(value); }
Json toJson(double value) { return Json(value); }
Json toJson(const std::string& value) { return Json(value); }
Json toJson(const Json& value) { return value; }
Json toJson(const IdRef& value) { return value.id ? Json(*value.id) : Json(); }

void writeJsonText(JsonTextWriter& w, bool value) { w.boolean(value); }
void writeJsonText(JsonTextWriter& w, double value) { w.number(value); }
void writeJsonText(JsonTextWriter& w, const std::string& value) { w.string(value); }
void writeJsonText(JsonTextWriter& w, const Json& value) { w.json(value); }
void writeJsonText(JsonTextWriter& w, const IdRef& value) {
  if (value.id) {
    w.string(*value.id);
  } else {
    w.null();
  }
}

bool hasArrayIndexExtra(const RecordKeys& keys) {
  return std::any_of(keys.extras().begin(), keys.extras().end(),
                     [](const auto& extra) { return js::isArrayIndexKey(extra.first); });
}

void writeArrayIndexExtras(JsonTextWriter& w, const RecordKeys& keys) {
  std::vector<std::pair<uint64_t, const std::pair<std::string, Json>*>> indexed;
  for (const auto& extra : keys.extras())
    if (js::isArrayIndexKey(extra.first)) indexed.emplace_back(std::stoull(extra.first), &extra);
  stableSortBy(indexed, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [index, extra] : indexed) {
    w.key(extra->first);
    w.json(extra->second);
  }
}

bool isAmountValue(const Json& value) { return value.is_number() || (value.is_string() && isReadableAmount(value)); }

}  // namespace qwib
