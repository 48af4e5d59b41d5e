/*
 * Runs record database operations in JS and returns their outcomes as Pending values. Each
 * asynchronous operation registers an answer function with expectAnswer, sends the resulting id to
 * JS and returns; qwib_record_db_settle later brings a status and a text back through g_db to
 * settle, which runs that function. Other classes can use the same channel through expectAnswer.
 * Status 0 means success.
 */
#include "game/browser/web/web_record_db_impl.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <utility>

#include "game/base/json.h"
#include "game/browser/storage_failure.h"

extern "C" {
int qwib_record_db_available();
void qwib_record_db_open(int id, const char* name, int version, const char* store);
void qwib_record_db_close(int handle);
void qwib_record_db_get_all(int id, int handle, const char* store);
void qwib_record_db_put(int id, int handle, const char* store, const char* value, int valueLength);
void qwib_record_db_put_text(int id, int handle, const char* store, const char* value, int valueLength,
                             const char* member, const char* text, int textLength);
void qwib_record_db_delete(int id, int handle, const char* store, const char* key);
}

namespace qwib {

namespace {

WebRecordDbImpl* g_db = nullptr;  // the one instance the JS glue reports to

// Status 2 becomes a quota failure and other values a general one, so callers can tell a full
// store from the rest.
std::exception_ptr failure(int status, const std::string& text) {
  return std::make_exception_ptr(
      StorageFailure(text, status == 2 ? StorageFailureKind::Quota : StorageFailureKind::Other));
}

// The records are the page's own, yet a hand-edited database is outside input: parse with a limit.
constexpr size_t kMaxValuesBytes = 256u << 20;

}  // namespace

WebRecordDbImpl::WebRecordDbImpl() { g_db = this; }
WebRecordDbImpl::~WebRecordDbImpl() {
  // Once the pointer is null, a late answer has its text freed and is then dropped.
  if (g_db == this) g_db = nullptr;
}

bool WebRecordDbImpl::available() { return qwib_record_db_available() != 0; }

// The function must not be empty, because settle calls it without a check. The caller has to pass
// the returned id to JS, or the entry waits in the map for good.
int WebRecordDbImpl::expectAnswer(std::function<void(int, std::string)> answer) {
  int id = next_++;
  waiting_.emplace(id, std::move(answer));
  return id;
}

void WebRecordDbImpl::settle(int id, int status, std::string text) {
  auto it = waiting_.find(id);
  if (it == waiting_.end()) return;
  auto answer = std::move(it->second);
  // Erased before the call, so an answer runs at most once and may itself start new operations.
  waiting_.erase(it);
  answer(status, std::move(text));
}

Pending<RecordDb::Handle> WebRecordDbImpl::open(std::string_view name, int version, std::string_view store) {
  Pending<Handle> result;
  // The lambda keeps its own copy of result while the caller gets another, which counts on copies
  // of Pending sharing one outcome. It is mutable because a captured copy would otherwise be
  // const.
  int id = expectAnswer([result](int status, std::string text) mutable {
    if (status == 0)
      result.resolve(std::atoi(text.c_str()));
    else
      result.reject(failure(status, text));
  });
  // The string copies live only until this statement ends, so JS must read the names before it
  // returns.
  qwib_record_db_open(id, std::string(name).c_str(), version, std::string(store).c_str());
  return result;
}

Pending<std::vector<std::string>> WebRecordDbImpl::getAll(Handle db, std::string_view store) {
  Pending<std::vector<std::string>> result;
  int id = expectAnswer([result](int status, std::string text) mutable {
    if (status != 0) {
      result.reject(failure(status, text));
      return;
    }
    // A text above 268,435,456 bytes is not parsed. The default Json is null, so it fails the
    // array test below just as unreadable text does, and both reject with the same error.
    Json values = text.size() <= kMaxValuesBytes ? readJsonText(text) : Json();
    if (!values.is_array()) {
      result.reject(failure(1, "indexeddb_read_failed"));
      return;
    }
    std::vector<std::string> out;
    out.reserve(values.size());
    // Each record is written back to JSON text of its own: [{"a":1},{"a":2}] gives two strings. An
    // empty array resolves with an empty vector.
    for (const Json& v : values) out.push_back(v.dump());
    result.resolve(std::move(out));
  });
  qwib_record_db_get_all(id, db, std::string(store).c_str());
  return result;
}

Pending<Done> WebRecordDbImpl::put(Handle db, std::string_view store, std::string_view valueJson) {
  Pending<Done> result;
  int id = expectAnswer([result](int status, std::string text) mutable {
    if (status == 0)
      result.resolve({});
    else
      result.reject(failure(status, text));
  });
  // The value goes by pointer and byte count, so it needs no NUL at its end. The view must stay
  // valid for the length of this call.
  qwib_record_db_put(id, db, std::string(store).c_str(), valueJson.data(), static_cast<int>(valueJson.size()));
  return result;
}

// Works like put, but the text travels beside the JSON with its own length, so it needs no JSON
// escaping on this side.
Pending<Done> WebRecordDbImpl::putWithText(Handle db, std::string_view store, std::string_view valueJson,
                                           std::string_view member, std::string_view text) {
  Pending<Done> result;
  int id = expectAnswer([result](int status, std::string answer) mutable {
    if (status == 0)
      result.resolve({});
    else
      result.reject(failure(status, answer));
  });
  qwib_record_db_put_text(id, db, std::string(store).c_str(), valueJson.data(), static_cast<int>(valueJson.size()),
                          std::string(member).c_str(), text.data(), static_cast<int>(text.size()));
  return result;
}

Pending<Done> WebRecordDbImpl::remove(Handle db, std::string_view store, std::string_view key) {
  Pending<Done> result;
  int id = expectAnswer([result](int status, std::string text) mutable {
    if (status == 0)
      result.resolve({});
    else
      result.reject(failure(status, text));
  });
  qwib_record_db_delete(id, db, std::string(store).c_str(), std::string(key).c_str());
  return result;
}

// Sends no id and expects no answer, so the caller learns nothing of the outcome.
void WebRecordDbImpl::close(Handle db) { qwib_record_db_close(db); }

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_record_db_settle(int id, int status, char* text) {
  // A null text becomes an empty string. The copy is made before the free, and the free happens
  // whether or not an instance is live.
  std::string t = text ? text : "";
  std::free(text);
  if (qwib::g_db) qwib::g_db->settle(id, status, std::move(t));
}
