#pragma once
// Typed records of the saved state. A record names its known keys once, in a table
// of FieldSpecs (key, member, codec). Reading keeps the text's key order and every
// key the table does not name; writing gives them back in that order. Known keys the
// text lacked come right after the loaded keys (where a normaliser filling them in
// would have put them), and keys added later after those. So a save keeps its key
// order through a load and a write, and never loses data the code did not understand.
//
// A record struct has default member values equal to its default record and a
// `RecordKeys keys` member. readRecord starts from those defaults, so a key that is
// absent (or of the wrong type) keeps its default and is marked missing; the record's
// normaliser reads the marks and clears them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/base/json_text_writer.h"

namespace qwib {

class RecordKeys {
 public:
  // True when the loaded text had the record but lacked this field, or held it with
  // a type the field cannot take.
  bool isMissing(size_t field) const { return field < missing_.size() && missing_[field]; }
  void clearMissing() { missing_.clear(); }
  void clearMissing(size_t field) {
    if (field < missing_.size()) missing_[field] = false;
  }
  // The record came from a JSON object (as opposed to being created from defaults).
  bool loadedFromText() const { return loaded_; }

  // Keys no field names. A new key goes to the end.
  const Json* extra(std::string_view key) const;
  Json* extra(std::string_view key);
  void setExtra(std::string_view key, Json value);
  bool eraseExtra(std::string_view key);
  void eraseExtras();
  const std::vector<std::pair<std::string, Json>>& extras() const { return extras_; }

  // For the record codec only.
  void beginLoad(size_t fieldCount);
  void noteField(size_t field, bool usable);
  void noteExtra(std::string key, Json value);
  void endLoad() { settled_ = order_.size(); }
  // Calls emit(field, nullptr) for a known field (it answers whether it wrote the
  // key) or emit(fieldCount, &extra) for an unknown key, in write order.
  template <class Emit>
  void forEachSlot(size_t fieldCount, Emit&& emit) const;

 private:
  // >= 0: a known field; < 0: ~index into extras_. Mutable: a write fixes the place
  // of known keys that became present, so later writes keep that order.
  mutable std::vector<int32_t> order_;
  // Slots before this index come from the text (and known keys placed right after
  // it); later ones were added after the load.
  mutable size_t settled_ = 0;
  std::vector<std::pair<std::string, Json>> extras_;
  std::vector<bool> missing_;
  bool loaded_ = false;
};

template <class R>
struct FieldSpec {
  const char* name;
  bool (*read)(R&, const Json&);  // false: unusable value; the member keeps its default
  bool (*present)(const R&);      // whether the key is written
  Json (*write)(const R&);
  // The same value written as text; null: `write`'s tree is written.
  void (*writeText)(const R&, JsonTextWriter&) = nullptr;
};

// An id or null: slots and references (`potionSlot`, layout cells, ...).
struct IdRef {
  std::optional<std::string> id;
  IdRef() = default;
  IdRef(std::nullptr_t) {}                              // NOLINT
  IdRef(std::string value) : id(std::move(value)) {}    // NOLINT
  IdRef(const char* value) : id(std::string(value)) {}  // NOLINT
  bool isNull() const { return !id.has_value(); }
  // Null and the empty text are both an empty cell.
  bool isEmpty() const { return !id || id->empty(); }
  bool is(std::string_view value) const { return id && *id == value; }
  bool operator==(const IdRef& other) const = default;
};

// Codecs of the plain field types.
bool readValue(const Json& in, bool& out);
bool readValue(const Json& in, double& out);
bool readValue(const Json& in, std::string& out);
bool readValue(const Json& in, Json& out);
bool readValue(const Json& in, IdRef& out);
Json toJson(bool value);
Json toJson(double value);
Json toJson(const std::string& value);
Json toJson(const Json& value);
Json toJson(const IdRef& value);
template <class T>
bool isPresent(const T&) {
  return true;
}

// The text of toJson(value), written straight to a writer. A type without its own
// overload is written through its toJson tree.
void writeJsonText(JsonTextWriter& w, bool value);
void writeJsonText(JsonTextWriter& w, double value);
void writeJsonText(JsonTextWriter& w, const std::string& value);
void writeJsonText(JsonTextWriter& w, const Json& value);
void writeJsonText(JsonTextWriter& w, const IdRef& value);
template <class T>
void writeJsonText(JsonTextWriter& w, const T& value) {
  w.json(toJson(value));
}
template <class T>
void writeJsonText(JsonTextWriter& w, const std::optional<T>& value) {
  if (value) {
    writeJsonText(w, *value);
  } else {
    w.null();
  }
}
template <class T>
void writeJsonText(JsonTextWriter& w, const std::vector<T>& values) {
  w.beginArray();
  for (const T& value : values) writeJsonText(w, value);
  w.endArray();
}

template <class T>
bool readValue(const Json& in, std::optional<T>& out);
template <class T>
Json toJson(const std::optional<T>& value);
template <class T>
bool readValue(const Json& in, std::vector<T>& out);
template <class T>
Json toJson(const std::vector<T>& values);

// An optional member is a key that may be absent: written only when it holds a value.
template <class T>
bool readValue(const Json& in, std::optional<T>& out) {
  T value{};
  if (!readValue(in, value)) {
    out.reset();
    return false;
  }
  out = std::move(value);
  return true;
}
template <class T>
bool isPresent(const std::optional<T>& value) {
  return value.has_value();
}
template <class T>
Json toJson(const std::optional<T>& value) {
  return value ? toJson(*value) : Json();
}

// A list keeps the elements its element type can take and drops the others.
template <class T>
bool readValue(const Json& in, std::vector<T>& out) {
  out.clear();
  if (!in.is_array()) return false;
  out.reserve(in.size());
  for (const Json& element : in) {
    T value{};
    if (readValue(element, value)) out.push_back(std::move(value));
  }
  return true;
}
template <class T>
Json toJson(const std::vector<T>& values) {
  Json out = Json::array();
  for (const T& value : values) out.push_back(toJson(value));
  return out;
}

// Reads an object into a record (which first takes its defaults). False when `in`
// is not an object: the record is then its default.
template <class R>
bool readRecord(const Json& in, R& out, std::span<const FieldSpec<R>> fields);
template <class R>
Json writeRecord(const R& record, std::span<const FieldSpec<R>> fields);
// The text of writeRecord(record, fields), written without building the tree. Each member
// of `overrides` (an object) replaces the record's key of that name where it stands, or
// comes after the record's keys when the record has no such key: the text of the tree
// with `out[key] = value` done for each of them.
template <class R>
void writeRecordText(JsonTextWriter& w, const R& record, std::span<const FieldSpec<R>> fields,
                     const Json* overrides = nullptr);
// Index of a field by key; fields.size() when none.
template <class R>
size_t fieldIndex(std::span<const FieldSpec<R>> fields, std::string_view name);
// Whether the loaded text lacked that field (see RecordKeys::isMissing).
template <class R>
bool isMissing(const R& record, std::span<const FieldSpec<R>> fields, std::string_view name) {
  return record.keys.isMissing(fieldIndex(fields, name));
}

template <class M>
struct MemberOf;
template <class R, class T>
struct MemberOf<T R::*> {
  using Record = R;
  using Type = T;
};

// A field over a member, with the codec of the member's type.
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> field(const char* name) {
  using R = typename MemberOf<decltype(M)>::Record;
  return {name, [](R& r, const Json& v) { return readValue(v, r.*M); }, [](const R& r) { return isPresent(r.*M); },
          [](const R& r) { return toJson(r.*M); }, [](const R& r, JsonTextWriter& w) { writeJsonText(w, r.*M); }};
}

// A stored amount: a number or a text the decimal type can read; anything else is
// unusable and leaves the default.
bool isAmountValue(const Json& value);
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> amountField(const char* name) {
  using R = typename MemberOf<decltype(M)>::Record;
  return {name,
          [](R& r, const Json& v) {
            if (!isAmountValue(v)) return false;
            r.*M = v;
            return true;
          },
          [](const R&) { return true; }, [](const R& r) { return Json(r.*M); },
          [](const R& r, JsonTextWriter& w) { w.json(r.*M); }};
}

// A record (JSON object) or a list (JSON array) kept as JSON until its feature types
// it: a value of another JSON type is unusable and leaves the default (for an optional
// member: absent). The keys inside a usable record are kept as they are.
enum class JsonKind { Object, Array };
template <JsonKind K>
bool isJsonKind(const Json& value) {
  return K == JsonKind::Object ? value.is_object() : value.is_array();
}
template <auto M, JsonKind K>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> jsonKindField(const char* name) {
  using R = typename MemberOf<decltype(M)>::Record;
  return {name,
          [](R& r, const Json& v) {
            if (!isJsonKind<K>(v)) return false;
            r.*M = v;
            return true;
          },
          [](const R& r) { return isPresent(r.*M); }, [](const R& r) { return toJson(r.*M); },
          [](const R& r, JsonTextWriter& w) { writeJsonText(w, r.*M); }};
}
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> objectField(const char* name) {
  return jsonKindField<M, JsonKind::Object>(name);
}
template <auto M>
constexpr FieldSpec<typename MemberOf<decltype(M)>::Record> listField(const char* name) {
  return jsonKindField<M, JsonKind::Array>(name);
}

// ---- implementation of the templates ----

template <class Emit>
void RecordKeys::forEachSlot(size_t fieldCount, Emit&& emit) const {
  std::vector<bool> placed(fieldCount, false);
  for (int32_t slot : order_)
    if (slot >= 0 && static_cast<size_t>(slot) < fieldCount) placed[slot] = true;
  std::vector<bool> done(fieldCount, false);
  auto emitSlot = [&](int32_t slot) {
    if (slot >= 0) {
      if (static_cast<size_t>(slot) < fieldCount && !done[slot]) {
        done[slot] = true;
        emit(static_cast<size_t>(slot), nullptr);
      }
    } else {
      emit(fieldCount, &extras_[static_cast<size_t>(~slot)]);
    }
  };
  const size_t settled = std::min(settled_, order_.size());
  for (size_t i = 0; i < settled; ++i) emitSlot(order_[i]);
  // Known keys without a place yet take one right after the settled slots.
  size_t insertAt = settled;
  for (size_t i = 0; i < fieldCount; ++i) {
    if (placed[i]) continue;
    done[i] = true;
    if (emit(i, nullptr)) {
      order_.insert(order_.begin() + static_cast<std::ptrdiff_t>(insertAt), static_cast<int32_t>(i));
      ++insertAt;
    }
  }
  settled_ = insertAt;
  for (size_t i = insertAt; i < order_.size(); ++i) emitSlot(order_[i]);
}

template <class R>
size_t fieldIndex(std::span<const FieldSpec<R>> fields, std::string_view name) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (name == fields[i].name) return i;
  return fields.size();
}

template <class R>
bool readRecord(const Json& in, R& out, std::span<const FieldSpec<R>> fields) {
  out = R{};
  if (!in.is_object()) return false;
  out.keys.beginLoad(fields.size());
  // Keys mostly come in the table's order: try the field after the last one first.
  size_t next = 0;
  for (auto it = in.begin(); it != in.end(); ++it) {
    const size_t index = next < fields.size() && it.key() == fields[next].name ? next : fieldIndex(fields, it.key());
    if (index < fields.size()) {
      next = index + 1;
      out.keys.noteField(index, fields[index].read(out, it.value()));
    } else {
      out.keys.noteExtra(it.key(), it.value());
    }
  }
  out.keys.endLoad();
  return true;
}

template <class R>
Json writeRecord(const R& record, std::span<const FieldSpec<R>> fields) {
  Json out = Json::object();
  record.keys.forEachSlot(fields.size(), [&](size_t index, const std::pair<std::string, Json>* extra) {
    if (extra) {
      out[extra->first] = extra->second;
      return true;
    }
    const FieldSpec<R>& spec = fields[index];
    if (!spec.present(record)) return false;
    out[spec.name] = spec.write(record);
    return true;
  });
  return out;
}

// Unknown keys may be array indexes, which JSON.stringify writes first (ascending);
// field names never are.
bool hasArrayIndexExtra(const RecordKeys& keys);
void writeArrayIndexExtras(JsonTextWriter& w, const RecordKeys& keys);

template <class R>
void writeRecordText(JsonTextWriter& w, const R& record, std::span<const FieldSpec<R>> fields, const Json* overrides) {
  std::vector<std::string_view> overridden;
  // The override of `key`, noted as used; null when there is none.
  auto overrideOf = [&](std::string_view key) -> const Json* {
    if (!overrides) return nullptr;
    auto it = overrides->find(std::string(key));
    if (it == overrides->end()) return nullptr;
    overridden.push_back(key);
    return &*it;
  };
  w.beginObject();
  const bool indexedExtras = hasArrayIndexExtra(record.keys);
  if (indexedExtras) writeArrayIndexExtras(w, record.keys);
  record.keys.forEachSlot(fields.size(), [&](size_t index, const std::pair<std::string, Json>* extra) {
    if (extra) {
      if (!indexedExtras || !js::isArrayIndexKey(extra->first)) {
        w.key(extra->first);
        const Json* replaced = overrideOf(extra->first);
        w.json(replaced ? *replaced : extra->second);
      }
      return true;
    }
    const FieldSpec<R>& spec = fields[index];
    if (!spec.present(record)) return false;
    w.key(spec.name);
    if (const Json* replaced = overrideOf(spec.name)) {
      w.json(*replaced);
    } else if (spec.writeText) {
      spec.writeText(record, w);
    } else {
      w.json(spec.write(record));
    }
    return true;
  });
  if (overrides) {
    for (auto it = overrides->begin(); it != overrides->end(); ++it) {
      if (std::find(overridden.begin(), overridden.end(), it.key()) != overridden.end()) continue;
      w.key(it.key());
      w.json(*it);
    }
  }
  w.endObject();
}

}  // namespace qwib
