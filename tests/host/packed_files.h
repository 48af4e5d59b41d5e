#pragma once
// Files packed as the embed tool packs a page: each body Brotli-compressed, its table entry stating the
// unpacked size. The table points into `packed`, so the object is neither copied nor moved.
#include <brotli/encode.h>

#include <string>
#include <utility>
#include <vector>

#include "src/app_context/embedded_page.h"

namespace qwib::host::testing {

inline std::string brotliPacked(const std::string& data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                        reinterpret_cast<const uint8_t*>(data.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

struct PackedFiles {
  explicit PackedFiles(std::vector<std::pair<const char*, std::string>> files_contents)
      : contents(std::move(files_contents)) {
    for (const auto& [path, text] : contents) packed.push_back(brotliPacked(text));
    for (std::size_t i = 0; i < contents.size(); ++i) {
      files.push_back({contents[i].first, reinterpret_cast<const unsigned char*>(packed[i].data()), packed[i].size(),
                       contents[i].second.size()});
    }
  }
  PackedFiles(const PackedFiles&) = delete;
  PackedFiles& operator=(const PackedFiles&) = delete;

  std::vector<std::pair<const char*, std::string>> contents;
  std::vector<std::string> packed;
  std::vector<EmbeddedFile> files;
};

}  // namespace qwib::host::testing
