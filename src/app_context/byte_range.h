#pragma once
// The app scheme's answer to a Range request for an audio file, so that the web view can
// seek and rewind media: one byte range ("bytes=a-b", "bytes=a-", "bytes=-n") gets a 206
// with its Content-Range; anything the answer cannot honour exactly gets the whole file.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qwib::host {

struct RangeAnswer {
  int status = 200;  // 200, 206, or 416 for a range that starts past the end
  std::string reason = "OK";
  std::size_t offset = 0;
  std::size_t length = 0;
  std::string contentRange;  // empty for a 200
};

// The header's value (nullopt: none) for a body of `size` bytes.
RangeAnswer answerRange(std::optional<std::string_view> rangeHeader, std::size_t size);
// Whether answers of this MIME type take ranges (and say so with Accept-Ranges).
bool servesRanges(std::string_view mimeType);

}  // namespace qwib::host
