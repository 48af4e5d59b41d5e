#pragma once
// The fingerprint that names a save text in lineages, sync bases, cloud slot
// checksums and storage markers.
#include <string>
#include <string_view>

namespace qwib {

// 32 lowercase hex digits: four 32-bit FNV-1a style lanes over the text's UTF-16
// code units (lane 1 alone is plain FNV-1a). The text is UTF-8; a lone surrogate
// written as a 3-byte sequence counts as that one unit, each other ill-formed byte as U+FFFD.
std::string saveFingerprint(std::string_view text);

}  // namespace qwib
