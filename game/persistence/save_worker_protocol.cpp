#include "game/persistence/save_worker_protocol.h"

#include <exception>

#include "game/base/js_text.h"

namespace qwib {
namespace {

std::string toCbor(const Json& value) {
  std::string out;
  Json::to_cbor(value, out);
  return out;
}

std::string errorReply(const std::string& text) { return toCbor(Json{{"error", text}}); }

}  // namespace

std::string encodeSaveWorkerRequest(const Json& state) { return toCbor(state); }

std::string handleSaveWorkerMessage(std::string_view request) {
  try {
    const Json state = Json::from_cbor(request.begin(), request.end(), true, false);
    if (state.is_discarded()) return errorReply("save_worker_snapshot_unreadable");
    SerializedSave save = serializeSaveSnapshot(state);
    Json reply = Json::object();
    reply["json"] = std::move(save.json);
    reply["encoded"] = std::move(save.encoded);
    reply["unsafePaths"] = std::move(save.unsafePaths);
    reply["durationMs"] = save.durationMs;
    return toCbor(reply);
  } catch (const std::exception& e) {
    return errorReply(e.what());
  } catch (...) {
    return errorReply("save_worker_failed");
  }
}

std::optional<SaveWorkerReply> readSaveWorkerReply(std::string_view bytes) {
  Json reply;
  try {
    reply = Json::from_cbor(bytes.begin(), bytes.end(), true, false);
  } catch (const std::exception&) {
    return std::nullopt;  // e.g. a length beyond what a container can hold
  }
  if (!reply.is_object()) return std::nullopt;
  SaveWorkerReply out;
  if (auto it = reply.find("error"); it != reply.end()) {
    out.error = it->is_string() ? it->get<std::string>() : js::stringify(*it);
    return out;
  }
  auto json = reply.find("json");
  auto encoded = reply.find("encoded");
  auto paths = reply.find("unsafePaths");
  auto duration = reply.find("durationMs");
  if (json == reply.end() || !json->is_string() || encoded == reply.end() || !encoded->is_string() ||
      paths == reply.end() || !paths->is_array() || duration == reply.end() || !duration->is_number()) {
    return std::nullopt;
  }
  for (const auto& p : *paths) {
    if (!p.is_string()) return std::nullopt;
    out.save.unsafePaths.push_back(p.get<std::string>());
  }
  out.save.json = std::move(json->get_ref<std::string&>());
  out.save.encoded = std::move(encoded->get_ref<std::string&>());
  out.save.durationMs = duration->get<double>();
  return out;
}

}  // namespace qwib
