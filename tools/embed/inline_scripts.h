#pragma once
// What the embedder needs of an HTML page: its inline scripts and their hashes in
// the form a content security policy lists them.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qwib::embed {

std::array<uint8_t, 32> sha256(std::string_view data);
std::string base64(const uint8_t* data, std::size_t size);

// The text of every <script> without a src attribute, as the browser hashes it.
std::vector<std::string> inlineScripts(std::string_view html);

// "'sha256-<base64 of the digest>'"
std::string cspHash(std::string_view script);

}  // namespace qwib::embed
