#pragma once
// The page's files as the build embeds them: Brotli-compressed copies of dist/,
// keyed by their path ("/index.html", "/assets/..."), and the SHA-256 hashes of the
// pages' inline scripts. A generated source of each host executable defines
// embeddedPage().
#include <cstddef>

namespace qwib::host {

struct EmbeddedFile {
  const char* path;
  const unsigned char* data;  // Brotli stream
  std::size_t compressedSize;
  std::size_t size;  // decompressed
};

struct EmbeddedPage {
  const EmbeddedFile* files;  // sorted by path (byte order)
  std::size_t fileCount;
  const char* const* scriptHashes;  // "'sha256-<base64>'"
  std::size_t scriptHashCount;
};

const EmbeddedPage& embeddedPage();

}  // namespace qwib::host
