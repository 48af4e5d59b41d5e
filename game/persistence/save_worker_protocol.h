#pragma once
// The messages between SaveSerializer and its worker (game/persistence/save_worker.h).
// A serialization request is the tape of the calls that write the state
// (game/base/json_tape.h): the page records it in one cheap pass (no number texts, no
// escaping, NaN and infinities kept for the audit), and the worker plays it into the save
// writer, so both threads write the same bytes. The reply is a SerializedSave, or the error
// text when the worker's serialization threw, in a small binary frame.
// A put request asks the worker to store the save text it made last as a save record in
// IndexedDB, so the record's copy costs the page nothing but this small message.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

inline constexpr std::string_view kSaveWorkerScript = "save_worker.js";

std::string encodeSaveWorkerRequest(const Json& state);
std::string encodeSaveWorkerRequest(const SaveValueWriter& writeState);

// A serialization request in, its reply out; `made` (when given) receives the save. Never throws.
std::string handleSaveWorkerMessage(std::string_view request, SerializedSave* made = nullptr);

// The record (JSON, its payload "") to store with the held save text as its payload; the
// text's length lets the worker refuse a text it does not hold.
std::string encodeSaveWorkerPut(std::string_view recordShellJson, std::size_t textSize);
struct SaveWorkerPut {
  std::string recordShellJson;
  std::size_t textSize = 0;
};
// nullopt: not a put request.
std::optional<SaveWorkerPut> readSaveWorkerPut(std::string_view request);

// How a put ended in the worker.
enum class SaveWorkerPutResult {
  Stored,
  Refused,   // the database refused it (`error`, `quota`)
  NotTaken,  // the worker could not try (no database there, another text): the page puts it
};
struct SaveWorkerPutReply {
  SaveWorkerPutResult result = SaveWorkerPutResult::NotTaken;
  std::string error;
  bool quota = false;
};
std::string encodeSaveWorkerPutReply(const SaveWorkerPutReply& reply);
// nullopt: not a put reply.
std::optional<SaveWorkerPutReply> readSaveWorkerPutReply(std::string_view reply);

struct SaveWorkerReply {
  std::optional<std::string> error;  // set: the worker's serialization failed with this text
  SerializedSave save;
};

// nullopt when the bytes are not a reply (the worker sent something unreadable).
std::optional<SaveWorkerReply> readSaveWorkerReply(std::string_view reply);

}  // namespace qwib
