#include "src/app_context/page_files.h"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>

namespace qwib::host {

PageFiles::PageFiles(const EmbeddedPage& page) : page_(page), csp_(contentSecurityPolicyFor(page)) {}

std::optional<ServedFile> PageFiles::serve(std::string_view path) const {
  // The table is sorted by path.
  const EmbeddedFile* end = page_.files + page_.fileCount;
  const EmbeddedFile* it = std::lower_bound(
      page_.files, end, path, [](const EmbeddedFile& f, std::string_view p) { return std::string_view(f.path) < p; });
  if (it != end && path == it->path) {
    const EmbeddedFile& file = *it;
    ServedFile out;
    out.body.resize(file.size);
    std::size_t decodedSize = file.size;
    auto* dst = reinterpret_cast<uint8_t*>(out.body.data());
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

std::string mimeTypeFor(std::string_view path) {
  static constexpr struct {
    const char* ext;
    const char* type;
  } kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".wav", "audio/wav"},
      {".txt", "text/plain; charset=utf-8"},
      {".map", "application/json"},
      {".bin", "application/octet-stream"},
  };
  auto slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    std::string ext(name.substr(dot));
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& t : kTypes) {
      if (ext == t.ext) return t.type;
    }
  }
  return "application/octet-stream";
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
