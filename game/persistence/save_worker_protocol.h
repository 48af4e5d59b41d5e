#pragma once
// The messages between SaveSerializer and its worker (game/app/save_worker_main.cpp).
// The request is the tape of the calls that write the state (game/base/json_tape.h):
// the page records it in one cheap pass (no number texts, no escaping, NaN and
// infinities kept for the audit), and the worker plays it into the save writer, so
// both threads write the same bytes. The reply is a SerializedSave, or the error text
// when the worker's serialization threw, in a small binary frame.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

inline constexpr std::string_view kSaveWorkerScript = "save_worker.js";

std::string encodeSaveWorkerRequest(const Json& state);
std::string encodeSaveWorkerRequest(const SaveValueWriter& writeState);

// The worker's whole job: request in, reply out. Never throws.
std::string handleSaveWorkerMessage(std::string_view request);

struct SaveWorkerReply {
  std::optional<std::string> error;  // set: the worker's serialization failed with this text
  SerializedSave save;
};

// nullopt when the bytes are not a reply (the worker sent something unreadable).
std::optional<SaveWorkerReply> readSaveWorkerReply(std::string_view reply);

}  // namespace qwib
