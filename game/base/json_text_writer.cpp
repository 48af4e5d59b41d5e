/*
 * Turns a stream of calls into JSON text, or into tape bytes when tape_ is set. In text mode
 * frames_ holds one entry per open container, which decides the commas, the depth and, for an
 * audit, the path of a bad number. Pieces collect in buffer_ and move to out_ when it fills or the
 * root value ends, so out_ is incomplete until then. json() walks a Json tree through the same
 * public calls, so it works in both modes. Calls must be balanced, since closing or naming a key
 * works on the innermost frame.
 */
#include "game/base/json_text_writer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json_tape.h"
#include "game/base/stable_order.h"

namespace qwib {
namespace {

constexpr double kMaxExactInteger = 9007199254740991.0;

// What JSON text cannot keep: a number written as null, or an integer past 2^53 - 1.
bool isUnsafeNumber(double d) {
  if (!std::isfinite(d)) return true;
  return std::fabs(d) > kMaxExactInteger && std::trunc(d) == d;
}

void appendIndex(std::string& out, std::uint32_t index) {
  // Ten digits hold the largest 32-bit value, 4294967295. They come out lowest first, 120 as 0, 2,
  // 1, and are then copied in reverse; the do loop gives 0 its one digit.
  char digits[10];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index != 0);
  while (n > 0) out.push_back(digits[--n]);
}

// The key must already have passed js::isArrayIndexKey, as the digits are not checked here.
std::uint32_t arrayIndexValue(std::string_view key) {
  std::uint64_t v = 0;
  for (char c : key) v = v * 10 + static_cast<std::uint64_t>(c - '0');
  return static_cast<std::uint32_t>(v);
}

}  // namespace

JsonTextWriter::JsonTextWriter(std::string& out, TapeTag) : out_(out), audit_(nullptr), tape_(true), maxDepth_(0) {}

void JsonTextWriter::tapeString(char tag, std::string_view text) {
  const auto size = static_cast<std::uint32_t>(text.size());
  char head[5] = {tag};
  std::memcpy(head + 1, &size, 4);
  out_.append(head, 5);
  out_.append(text);
}

char* JsonTextWriter::room(std::size_t size) {
  // Flushing frees the whole buffer and no more, so size must not exceed kBufferSize.
  if (kBufferSize - used_ < size) flush();
  return buffer_ + used_;
}

void JsonTextWriter::put(char c) {
  if (used_ == kBufferSize) flush();
  buffer_[used_++] = c;
}

void JsonTextWriter::put(std::string_view text) {
  std::memcpy(room(text.size()), text.data(), text.size());
  used_ += text.size();
}

void JsonTextWriter::quoted(std::string_view text) {
  // The bound is the space the quoted form may need. When even an empty buffer is too small, the
  // text goes straight to out_, after a flush so that earlier pieces stay ahead of it.
  const std::size_t bound = js::quotedTextBound(text.size());
  if (bound > kBufferSize) {
    flush();
    js::appendQuotedText(out_, text);
    return;
  }
  used_ = static_cast<std::size_t>(js::writeQuotedText(room(bound), text) - buffer_);
}

void JsonTextWriter::flushIfDone() {
  if (frames_.empty()) flush();
}

void JsonTextWriter::flush() {
  out_.append(buffer_, used_);
  used_ = 0;
}

JsonTextWriter::JsonTextWriter(std::string& out, Audit* audit, std::string_view rootPath, int maxDepth)
    : out_(out), audit_(audit), maxDepth_(maxDepth), rootPath_(audit ? rootPath : std::string_view()) {
  frames_.reserve(32);
}

const std::string& JsonTextWriter::pathHere() {
  path_ = rootPath_;
  for (const Frame& frame : frames_) {
    if (frame.object) {
      path_.push_back('.');
      path_.append(frame.key);
    } else {
      path_.push_back('[');
      // beforeValue() has already counted this element, so its index is one less: the third has
      // count 3 and path [2].
      appendIndex(path_, frame.count - 1);
      path_.push_back(']');
    }
  }
  return path_;
}

void JsonTextWriter::beforeValue() {
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (frame.object) return;  // key() placed the comma
  if (frame.count++ != 0) put(',');
}

void JsonTextWriter::open(bool object) {
  beforeValue();
  // The new container would be at depth size + 1: with maxDepth_ 2, two open frames make 3 and it
  // is refused. Checked before its frame and bracket are added.
  if (audit_ && static_cast<int>(frames_.size()) + 1 > maxDepth_) audit_->tooDeep();
  frames_.push_back({{}, 0, object});
  put(object ? '{' : '[');
}

void JsonTextWriter::close() {
  // Copied, since pop_back() destroys the frame; popping first lets flushIfDone() see that the
  // root has closed.
  const Frame frame = frames_.back();
  frames_.pop_back();
  put(frame.object ? '}' : ']');
  flushIfDone();
}

void JsonTextWriter::beginObject() {
  if (tape_) return out_.push_back(json_tape::kBeginObject);
  open(true);
}
void JsonTextWriter::endObject() {
  if (tape_) return out_.push_back(json_tape::kEndObject);
  close();
}
void JsonTextWriter::beginArray() {
  if (tape_) return out_.push_back(json_tape::kBeginArray);
  open(false);
}
void JsonTextWriter::endArray() {
  if (tape_) return out_.push_back(json_tape::kEndArray);
  close();
}

void JsonTextWriter::key(std::string_view name) {
  if (tape_) return tapeString(json_tape::kKey, name);
  Frame& frame = frames_.back();
  if (frame.count++ != 0) put(',');
  quoted(name);
  put(':');
  frame.key = name;
}

void JsonTextWriter::number(double value) {
  if (tape_) {
    char bytes[9] = {json_tape::kNumber};
    std::memcpy(bytes + 1, &value, 8);
    return static_cast<void>(out_.append(bytes, 9));
  }
  beforeValue();
  if (std::isfinite(value)) {
    used_ = static_cast<std::size_t>(js::writeNumberTo(room(32), value) - buffer_);
  } else {
    put("null");
  }
  if (audit_ && isUnsafeNumber(value)) audit_->unsafeNumber(pathHere(), value);
  flushIfDone();
}

void JsonTextWriter::boolean(bool value) {
  if (tape_) return out_.push_back(value ? json_tape::kTrue : json_tape::kFalse);
  beforeValue();
  put(value ? "true" : "false");
  flushIfDone();
}

void JsonTextWriter::string(std::string_view text) {
  if (tape_) return tapeString(json_tape::kString, text);
  beforeValue();
  quoted(text);
  flushIfDone();
}

void JsonTextWriter::null() {
  if (tape_) return out_.push_back(json_tape::kNull);
  beforeValue();
  put("null");
  flushIfDone();
}

void JsonTextWriter::json(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      beginObject();
      jsonObject(value.get_ref<const Json::object_t&>());
      endObject();
      break;
    case Json::value_t::array:
      beginArray();
      for (const Json& item : value.get_ref<const Json::array_t&>()) json(item);
      endArray();
      break;
    case Json::value_t::string:
      string(value.get_ref<const Json::string_t&>());
      break;
    case Json::value_t::boolean:
      boolean(value.get<bool>());
      break;
    case Json::value_t::number_integer:
      // Rounding to double cannot hide an integer past the limit from the audit: 9007199254740993
      // becomes 9007199254740992, still above 9007199254740991.
      number(static_cast<double>(value.get<std::int64_t>()));
      break;
    case Json::value_t::number_unsigned:
      number(static_cast<double>(value.get<std::uint64_t>()));
      break;
    case Json::value_t::number_float:
      number(value.get<double>());
      break;
    default:
      null();  // null, binary, discarded
      break;
  }
}

void JsonTextWriter::jsonObject(const Json::object_t& members) {
  const auto isIndex = [](const auto& m) { return js::isArrayIndexKey(m.first); };
  // Without index keys the members' own order is already right, and no sorting list is needed.
  if (std::none_of(members.begin(), members.end(), isIndex)) {
    for (const auto& m : members) {
      key(m.first);
      json(m.second);
    }
    return;
  }
  std::vector<std::pair<std::uint32_t, const Json::object_t::value_type*>> indexed;
  for (const auto& m : members)
    if (isIndex(m)) indexed.emplace_back(arrayIndexValue(m.first), &m);
  // Sorted by number, since as text "10" would come before "9".
  stableSortBy(indexed, [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [index, m] : indexed) {
    key(m->first);
    json(m->second);
  }
  for (const auto& m : members) {
    if (isIndex(m)) continue;
    key(m.first);
    json(m.second);
  }
}

}  // namespace qwib
