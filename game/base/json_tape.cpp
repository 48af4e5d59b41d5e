/*
 * Plays a recorded tape back as calls on a text writer. TapeReader cuts the bytes into tags, texts
 * and numbers, and replayJsonTape checks each tag against the containers still open before it
 * makes the matching call. A malformed tape ends in JsonTapeError, by which time the calls before
 * the bad spot have already reached the writer.
 */
#include "game/base/json_tape.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "game/base/json_text_writer.h"

namespace qwib {
namespace {

class TapeReader {
 public:
  explicit TapeReader(std::string_view tape) : tape_(tape) {}
  bool done() const { return at_ == tape_.size(); }
  char tag() {
    need(1);
    return tape_[at_++];
  }
  std::string_view text() {
    std::uint32_t size = 0;
    need(4);
    std::memcpy(&size, tape_.data() + at_, 4);
    at_ += 4;
    need(size);
    const std::string_view out = tape_.substr(at_, size);
    at_ += size;
    return out;
  }
  double number() {
    double value = 0;
    need(8);
    std::memcpy(&value, tape_.data() + at_, 8);
    at_ += 8;
    return value;
  }

 private:
  // at_ never passes the end, so this subtraction cannot wrap; at_ + n could, where size_t has 32
  // bits and a damaged length is near 2^32.
  void need(std::size_t n) const {
    if (tape_.size() - at_ < n) throw JsonTapeError();
  }
  std::string_view tape_;
  std::size_t at_ = 0;
};

}  // namespace

void replayJsonTape(std::string_view tape, JsonTextWriter& w) {
  using namespace json_tape;
  TapeReader in(tape);
  // true: an object, which takes a key before each value.
  std::vector<bool> open;
  bool keyed = false;  // inside an object, a key came and its value has not
  bool wrote = false;
  // Runs before each value, containers included. It clears keyed before a nested container is
  // pushed, so one flag serves every depth.
  auto value = [&] {
    if (open.empty()) {
      if (wrote) throw JsonTapeError();
      wrote = true;
    } else if (open.back()) {
      if (!keyed) throw JsonTapeError();
      keyed = false;
    }
  };
  do {
    const char tag = in.tag();
    switch (tag) {
      case kBeginObject:
      case kBeginArray:
        value();
        open.push_back(tag == kBeginObject);
        if (tag == kBeginObject)
          w.beginObject();
        else
          w.beginArray();
        break;
      case kEndObject:
      case kEndArray:
        // Rejects a close with nothing open, one of the other kind, and an object closed between a
        // key and its value.
        if (open.empty() || open.back() != (tag == kEndObject) || keyed) throw JsonTapeError();
        open.pop_back();
        if (tag == kEndObject)
          w.endObject();
        else
          w.endArray();
        break;
      case kKey:
        if (open.empty() || !open.back() || keyed) throw JsonTapeError();
        keyed = true;
        w.key(in.text());
        break;
      case kString:
        value();
        w.string(in.text());
        break;
      case kNumber:
        value();
        w.number(in.number());
        break;
      case kTrue:
      case kFalse:
        value();
        w.boolean(tag == kTrue);
        break;
      case kNull:
        value();
        w.null();
        break;
      default:
        throw JsonTapeError();
    }
  } while (!open.empty());
  if (!in.done()) throw JsonTapeError();
}

}  // namespace qwib
