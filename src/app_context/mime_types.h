#pragma once
// The content type of a page file by its extension (case-insensitive), shared by the desktop host's app
// scheme and the development server, so both serve the page alike.
#include <string>
#include <string_view>

namespace qwib::host {

// "application/octet-stream" for an unknown extension.
std::string mimeTypeFor(std::string_view path);

}  // namespace qwib::host
