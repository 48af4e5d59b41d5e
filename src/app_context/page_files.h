#pragma once
// Serves the embedded page files: lookup in the embedded table only (a request
// path never reaches the file system), decompression, MIME type and the content
// security policy of the pages.
#include <optional>
#include <string>
#include <string_view>

#include "src/app_context/embedded_page.h"

namespace qwib::host {

struct ServedFile {
  std::string body;
  std::string mimeType;
  std::string contentSecurityPolicy;  // empty for anything but HTML
};

class PageFiles {
 public:
  explicit PageFiles(const EmbeddedPage& page);

  // Nullopt for a path that is not in the table (or whose copy does not decompress).
  std::optional<ServedFile> serve(std::string_view path) const;

  const std::string& contentSecurityPolicy() const { return csp_; }

 private:
  const EmbeddedPage& page_;
  std::string csp_;
};

// Scripts only from the app's own origin, the hashed inline scripts and WebAssembly;
// workers also from blob: URLs (the save serializer is one); no plugins.
std::string contentSecurityPolicyFor(const EmbeddedPage& page);

}  // namespace qwib::host
