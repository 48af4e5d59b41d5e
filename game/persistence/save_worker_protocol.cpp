#include "game/persistence/save_worker_protocol.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include "game/base/json_tape.h"
#include "game/base/json_text_writer.h"

namespace qwib {
namespace {

// Reply frame: 'E' and the error text; or 'S', durationMs (8 bytes), the number of audit
// entries and each entry (32-bit length, bytes), the JSON text's length and the text, and
// the save text to the end.
constexpr char kReplyError = 'E';
constexpr char kReplySave = 'S';

void appendSize(std::string& out, std::size_t size) {
  const auto n = static_cast<std::uint32_t>(size);
  char bytes[4];
  std::memcpy(bytes, &n, 4);
  out.append(bytes, 4);
}

std::string errorReply(std::string_view text) {
  std::string out(1, kReplyError);
  out.append(text);
  return out;
}

std::string saveReply(const SerializedSave& save) {
  std::size_t size = 1 + 8 + 4 + 4 + save.json.size() + save.encoded.size();
  for (const auto& p : save.unsafePaths) size += 4 + p.size();
  std::string out;
  out.reserve(size);
  out.push_back(kReplySave);
  char duration[8];
  std::memcpy(duration, &save.durationMs, 8);
  out.append(duration, 8);
  appendSize(out, save.unsafePaths.size());
  for (const auto& p : save.unsafePaths) {
    appendSize(out, p.size());
    out.append(p);
  }
  appendSize(out, save.json.size());
  out.append(save.json);
  out.append(save.encoded);
  return out;
}

class ReplyReader {
 public:
  explicit ReplyReader(std::string_view bytes) : bytes_(bytes) {}
  bool take(std::size_t n, std::string_view& out) {
    if (bytes_.size() - at_ < n) return false;
    out = bytes_.substr(at_, n);
    at_ += n;
    return true;
  }
  bool size(std::uint32_t& out) {
    std::string_view raw;
    if (!take(4, raw)) return false;
    std::memcpy(&out, raw.data(), 4);
    return true;
  }
  std::string_view rest() const { return bytes_.substr(at_); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::string encodeSaveWorkerRequest(const Json& state) {
  return encodeSaveWorkerRequest([&state](JsonTextWriter& w) { w.json(state); });
}

std::string encodeSaveWorkerRequest(const SaveValueWriter& writeState) {
  std::string tape;
  JsonTextWriter writer(tape, JsonTextWriter::TapeTag{});
  writeState(writer);
  return tape;
}

std::string handleSaveWorkerMessage(std::string_view request) {
  try {
    return saveReply(serializeSaveSnapshotFrom([request](JsonTextWriter& w) { replayJsonTape(request, w); }));
  } catch (const std::exception& e) {
    return errorReply(e.what());
  } catch (...) {
    return errorReply("save_worker_failed");
  }
}

std::optional<SaveWorkerReply> readSaveWorkerReply(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  SaveWorkerReply out;
  if (bytes[0] == kReplyError) {
    out.error = std::string(bytes.substr(1));
    return out;
  }
  if (bytes[0] != kReplySave) return std::nullopt;
  ReplyReader in(bytes.substr(1));
  std::string_view duration;
  std::uint32_t count = 0;
  if (!in.take(8, duration) || !in.size(count)) return std::nullopt;
  std::memcpy(&out.save.durationMs, duration.data(), 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t length = 0;
    std::string_view path;
    if (!in.size(length) || !in.take(length, path)) return std::nullopt;
    out.save.unsafePaths.emplace_back(path);
  }
  std::uint32_t jsonSize = 0;
  std::string_view json;
  if (!in.size(jsonSize) || !in.take(jsonSize, json)) return std::nullopt;
  out.save.json.assign(json);
  out.save.encoded.assign(in.rest());
  return out;
}

}  // namespace qwib
