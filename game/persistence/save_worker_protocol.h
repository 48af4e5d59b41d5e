#pragma once
// The messages between SaveSerializer and its worker (game/app/save_worker_main.cpp).
// Both are CBOR: the request is the state itself, a copy that keeps what a JSON
// text would lose (NaN, infinities) so the worker's audit sees them; the reply
// is a SerializedSave, or {error: text} when the worker's serialization threw.
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"
#include "game/persistence/save_snapshot.h"

namespace qwib {

inline constexpr std::string_view kSaveWorkerScript = "save_worker.js";

std::string encodeSaveWorkerRequest(const Json& state);

// The worker's whole job: request in, reply out. Never throws.
std::string handleSaveWorkerMessage(std::string_view request);

struct SaveWorkerReply {
  std::optional<std::string> error;  // set: the worker's serialization failed with this text
  SerializedSave save;
};

// nullopt when the bytes are not a reply (the worker sent something unreadable).
std::optional<SaveWorkerReply> readSaveWorkerReply(std::string_view reply);

}  // namespace qwib
