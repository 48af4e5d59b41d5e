/*
 * Finds a path in the embedded table by binary search and decompresses its file into a new string
 * on each call. The policy text is built once, in the constructor, and copied into HTML answers
 * only. The page is held by reference and must outlive this object.
 */
#include "src/app_context/page_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

#include "src/app_context/mime_types.h"

namespace qwib::host {

PageFiles::PageFiles(const EmbeddedPage& page) : page_(page), csp_(contentSecurityPolicyFor(page)) {}

std::optional<ServedFile> PageFiles::serve(std::string_view path) const {
  // The table is sorted by path.
  const EmbeddedFile* end = page_.files + page_.fileCount;
  const EmbeddedFile* it = std::lower_bound(
      page_.files, end, path, [](const EmbeddedFile& f, std::string_view p) { return std::string_view(f.path) < p; });
  // lower_bound gives the first entry not below the path, which may be a different file, so
  // equality is checked too.
  if (it != end && path == it->path) {
    const EmbeddedFile& file = *it;
    ServedFile out;
    out.body.resize(file.size);
    std::size_t decodedSize = file.size;
    auto* dst = reinterpret_cast<uint8_t*>(out.body.data());
    // decodedSize goes in as the buffer's capacity and comes back as the bytes written, so a
    // stream shorter than the table says is refused too.
    if (BrotliDecoderDecompress(file.compressedSize, file.data, &decodedSize, dst) != BROTLI_DECODER_RESULT_SUCCESS ||
        decodedSize != file.size) {
      return std::nullopt;
    }
    out.mimeType = mimeTypeFor(path);
    if (out.mimeType.starts_with("text/html")) out.contentSecurityPolicy = csp_;
    return out;
  }
  return std::nullopt;
}

std::string contentSecurityPolicyFor(const EmbeddedPage& page) {
  std::string csp = "script-src 'self' 'wasm-unsafe-eval'";
  for (std::size_t i = 0; i < page.scriptHashCount; ++i) {
    csp += ' ';
    csp += page.scriptHashes[i];
  }
  csp += "; worker-src 'self' blob:; object-src 'none'";
  return csp;
}

}  // namespace qwib::host
