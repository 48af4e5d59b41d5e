/*
 * Turns save requests, put requests and their replies into byte frames and back; the first byte of
 * a frame tells its kind. The page side encodes a request, handleSaveWorkerMessage replays its
 * tape into the save writer and frames the result, and readSaveWorkerReply takes that frame apart.
 * Put messages have their own encode and read pairs. Readers check each length against the bytes
 * left and answer nullopt for a frame that does not fit, so writer and reader must change
 * together.
 */
#include "game/persistence/save_worker_protocol.h"

#include <cstdint>
#include <cstring>
#include <exception>

#include "game/base/json_tape.h"
#include "game/base/json_text_writer.h"

namespace qwib {
namespace {

// Request frames: 'T' and the tape; 'P', the held text's length (32 bits) and the record's JSON.
// Reply frame: 'E' and the error text; or 'S', durationMs (8 bytes), the number of audit
// entries and each entry (32-bit length, bytes), the JSON text's length and the text, and
// the save text to the end.
// Put replies: 'D' stored; 'U' not taken; 'F', 'q' (a full quota) or 'o', and the error's text.
constexpr char kRequestTape = 'T';
constexpr char kRequestPut = 'P';
constexpr char kReplyError = 'E';
constexpr char kReplySave = 'S';
constexpr char kReplyStored = 'D';
constexpr char kReplyNotTaken = 'U';
constexpr char kReplyRefused = 'F';

// The length is copied in the machine's own byte order, which ReplyReader::size reads back the
// same way, so both ends must agree on it.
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
  // The fixed part is 17 bytes: tag, duration, entry count and JSON length. With 10 bytes of JSON,
  // 20 of save text and one 3-byte path, the frame is 17 + 30 + 7 = 54 bytes, reserved at once so
  // that appending does not regrow it.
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

// Walks a frame from front to back. The views it hands out point into the caller's bytes and must
// not outlive them.
class ReplyReader {
 public:
  explicit ReplyReader(std::string_view bytes) : bytes_(bytes) {}
  bool take(std::size_t n, std::string_view& out) {
    // at_ never passes the end, so the subtraction cannot wrap, whereas at_ + n could with a huge
    // length. A failed take leaves the position and `out` as they were.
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
  std::string tape(1, kRequestTape);
  // The writer appends to the same string, so the tape follows the tag byte directly.
  JsonTextWriter writer(tape, JsonTextWriter::TapeTag{});
  writeState(writer);
  return tape;
}

std::string handleSaveWorkerMessage(std::string_view request, SerializedSave* made) {
  if (request.empty() || request[0] != kRequestTape) return errorReply("save_worker_bad_request");
  request.remove_prefix(1);
  try {
    SerializedSave save = serializeSaveSnapshotFrom([request](JsonTextWriter& w) { replayJsonTape(request, w); });
    std::string reply = saveReply(save);
    // Moved only after the reply has been built from it, since the move takes the texts away. On
    // an error `made` is left untouched.
    if (made) *made = std::move(save);
    return reply;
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
  // The count needs no limit of its own: every round must read at least a 4-byte length, so a
  // count too large ends in nullopt when the bytes run out.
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
  // The save text comes last and has no length; whatever remains belongs to it, even when that is
  // nothing.
  out.save.encoded.assign(in.rest());
  return out;
}

std::string encodeSaveWorkerPut(std::string_view recordShellJson, std::size_t textSize) {
  std::string out(1, kRequestPut);
  appendSize(out, textSize);
  out.append(recordShellJson);
  return out;
}

std::optional<SaveWorkerPut> readSaveWorkerPut(std::string_view request) {
  if (request.empty() || request[0] != kRequestPut) return std::nullopt;
  ReplyReader in(request.substr(1));
  std::uint32_t size = 0;
  // A put frame too short for its length also gives nullopt; SaveWorker::handle then passes it on
  // as a serialization, where its tag earns the bad request error.
  if (!in.size(size)) return std::nullopt;
  return SaveWorkerPut{std::string(in.rest()), size};
}

std::string encodeSaveWorkerPutReply(const SaveWorkerPutReply& reply) {
  switch (reply.result) {
    case SaveWorkerPutResult::Stored:
      return std::string(1, kReplyStored);
    case SaveWorkerPutResult::NotTaken:
      return std::string(1, kReplyNotTaken);
    case SaveWorkerPutResult::Refused:
      break;
  }
  // The braces make a string of exactly these two characters; with parentheses the first would be
  // taken as a repeat count, 70 for 'F'.
  std::string out{kReplyRefused, reply.quota ? 'q' : 'o'};
  out.append(reply.error);
  return out;
}

std::optional<SaveWorkerPutReply> readSaveWorkerPutReply(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  SaveWorkerPutReply out;
  switch (bytes[0]) {
    case kReplyStored:
      out.result = SaveWorkerPutResult::Stored;
      // These replies are one byte long, so extra bytes mean that the frame is not a put reply.
      return bytes.size() == 1 ? std::optional(out) : std::nullopt;
    case kReplyNotTaken:
      out.result = SaveWorkerPutResult::NotTaken;
      return bytes.size() == 1 ? std::optional(out) : std::nullopt;
    case kReplyRefused:
      if (bytes.size() < 2 || (bytes[1] != 'q' && bytes[1] != 'o')) return std::nullopt;
      out.result = SaveWorkerPutResult::Refused;
      out.quota = bytes[1] == 'q';
      out.error = std::string(bytes.substr(2));
      return out;
    default:
      return std::nullopt;
  }
}

}  // namespace qwib
