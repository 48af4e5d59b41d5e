#pragma once
// Writes the text JSON.stringify(value) gives (no indent) from a stream of calls, so a
// big record is written without building a Json tree first. With an Audit it also
// reports, in the same pass, each number the text cannot keep (NaN, infinities,
// integers beyond 2^53 - 1) with its path ("state.a[3].b"), and refuses nesting
// deeper than a limit before writing it.
//
// The caller writes members in JSON.stringify's order: array-index keys ("0", "7")
// ascending before the other keys. json() and the member helpers do that themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"

namespace qwib {

class JsonTextWriter {
 public:
  class Audit {
   public:
    virtual void unsafeNumber(std::string_view path, double value) = 0;
    // Nesting went past the limit; must throw (nothing after it is written).
    virtual void tooDeep() = 0;

   protected:
    ~Audit() = default;
  };

  // Appends to `out`. `rootPath` names the root in audit paths; `maxDepth` counts the
  // root object or array as 1.
  explicit JsonTextWriter(std::string& out, Audit* audit = nullptr, std::string_view rootPath = "", int maxDepth = 0);

  // A writer that records the calls, not the text: a compact tape (no number texts, no
  // escaping) that replayJsonTape (json_tape.h) plays into a text writer elsewhere, such
  // as the save worker, for the same text and audit.
  struct TapeTag {};
  JsonTextWriter(std::string& out, TapeTag);

  void beginObject();
  void endObject();
  void beginArray();
  void endArray();
  // The next member's key; its value follows. `name` must stay alive until that value is
  // written (an audit names it in the value's path).
  void key(std::string_view name);

  void number(double value);
  void boolean(bool value);
  void string(std::string_view text);
  void null();
  // A whole Json value.
  void json(const Json& value);

 private:
  // The path of a value is built only when an audit reports one: from the frames, each
  // holding its member's key or its element count.
  struct Frame {
    std::string_view key;
    std::uint32_t count;
    bool object;
  };
  const std::string& pathHere();

  void beforeValue();
  void open(bool object);
  void close();
  void jsonObject(const Json::object_t& members);

  void tapeString(char tag, std::string_view text);

  // Text goes through a buffer of its own and into `out` in blocks, and whenever the root
  // value is complete: one bounds check per piece rather than a string append per character.
  static constexpr std::size_t kBufferSize = 8 * 1024;
  char* room(std::size_t size);
  void put(char c);
  void put(std::string_view text);
  void quoted(std::string_view text);
  void flushIfDone();
  void flush();

  std::string& out_;
  std::size_t used_ = 0;
  char buffer_[kBufferSize];
  Audit* audit_;
  bool tape_ = false;
  int maxDepth_;
  std::string rootPath_;
  std::string path_;
  std::vector<Frame> frames_;
};

}  // namespace qwib
