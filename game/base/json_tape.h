#pragma once
// The tape a JsonTextWriter in tape mode records: one tag byte per call, texts as a
// 32-bit length and their bytes, numbers as their 8 bytes (NaN and infinities kept).
// Played into a text writer it gives the text and the audit the calls would have.
#include <stdexcept>
#include <string_view>

namespace qwib {

class JsonTextWriter;

namespace json_tape {
inline constexpr char kBeginObject = 'o';
inline constexpr char kEndObject = 'O';
inline constexpr char kBeginArray = 'a';
inline constexpr char kEndArray = 'A';
inline constexpr char kKey = 'k';
inline constexpr char kString = 's';
inline constexpr char kNumber = 'n';
inline constexpr char kTrue = 't';
inline constexpr char kFalse = 'f';
inline constexpr char kNull = 'z';
}  // namespace json_tape

struct JsonTapeError : std::runtime_error {
  JsonTapeError() : std::runtime_error("json_tape_malformed") {}
};

// Plays one recorded value into `w`. Throws JsonTapeError when the tape is cut, holds an
// unknown tag, closes what it did not open or holds more than one value; what the writer
// throws (its audit's depth limit) passes through.
void replayJsonTape(std::string_view tape, JsonTextWriter& w);

}  // namespace qwib
