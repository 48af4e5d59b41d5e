// The icon files that the application context names: present, and each one a
// well-formed file of its kind holding the sizes an installer looks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/app_context/app_context.h"

namespace qwib::host {
namespace {

using Bytes = std::vector<uint8_t>;

const std::filesystem::path kSourceDir = QWIB_SOURCE_DIR;

// A file that cannot be opened gives an empty vector, not an error, so callers assert a minimum
// size before they index into the result.
Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Little-endian read of n bytes, at most 4 to fit the result. It goes from the last byte down, so
// 28 00 00 00 (hex) gives 40. at() throws past the end, which fails the test instead of reading
// outside the file.
uint32_t le(const Bytes& b, std::size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = v << 8 | b.at(at + i);
  return v;
}

// Big-endian, as PNG and icns store numbers: 00 00 00 0D gives 13. The casts come before the
// shifts so that a high top byte does not shift into the sign bit of an int.
uint32_t be(const Bytes& b, std::size_t at) {
  return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}

// The width and height of the PNG at `at`, from its signature and first chunk
// (8-bit RGBA expected); {0, 0} when it is none.
std::pair<uint32_t, uint32_t> pngSize(const Bytes& b, std::size_t at, std::size_t length) {
  static const uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes are the signature (8) and a whole IHDR chunk: length (4), type (4), data (13) and
  // checksum (4). Testing this first keeps the unchecked reads below inside the entry, provided
  // the caller has checked that the entry lies within the file.
  if (length < 33 || !std::equal(std::begin(kSignature), std::end(kSignature), b.begin() + at)) return {0, 0};
  if (be(b, at + 8) != 13 || std::string(b.begin() + at + 12, b.begin() + at + 16) != "IHDR") return {0, 0};
  if (b[at + 24] != 8 || b[at + 25] != 6) return {0, 0};
  return {be(b, at + 16), be(b, at + 20)};
}

TEST(AppIcons, EveryListedIconExists) {
  GeneratedContext context = build_generated_context(EmbeddedPage{nullptr, 0, nullptr, 0});
  ASSERT_EQ(context.config.icons.size(), 5u);
  for (const std::string& icon : context.config.icons) {
    auto path = kSourceDir / icon;
    ASSERT_TRUE(std::filesystem::is_regular_file(path)) << icon;
    EXPECT_GT(std::filesystem::file_size(path), 0u) << icon;
  }
}

TEST(AppIcons, IcoHoldsTheUsualSizes) {
  Bytes ico = readAll(kSourceDir / "icons/icon.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(le(ico, 0, 2), 0u);
  EXPECT_EQ(le(ico, 2, 2), 1u);  // an icon, not a cursor
  const uint32_t count = le(ico, 4, 2);
  // A 6-byte header and 16 bytes per entry: seven entries need 118 bytes. The loop indexes the
  // directory without bounds checks, so this must hold first.
  ASSERT_GE(ico.size(), 6 + 16 * count);
  std::set<uint32_t> sizes;
  uint32_t end = 6 + 16 * count;  // entries follow the directory, one after the other
  for (uint32_t i = 0; i < count; ++i) {
    const std::size_t e = 6 + 16 * i;
    // The size field is one byte and cannot hold 256, so 0 stands for it.
    const uint32_t size = ico[e] == 0 ? 256 : ico[e];
    EXPECT_EQ(ico[e + 1] == 0 ? 256u : ico[e + 1], size) << "square, entry " << i;
    EXPECT_EQ(le(ico, e + 6, 2), 32u) << "bits per pixel, entry " << i;
    const uint32_t length = le(ico, e + 8, 4), offset = le(ico, e + 12, 4);
    // With seven entries the first image must start at 118, and each later one where the previous
    // ended, so a gap or an overlap fails here.
    ASSERT_EQ(offset, end) << "entry " << i;
    // Widened before adding, so that a huge offset and length do not wrap around in 32 bits and
    // pass.
    ASSERT_LE(std::size_t(offset) + length, ico.size()) << "entry " << i;
    end = offset + length;
    auto png = pngSize(ico, offset, length);
    // A zero width means that pngSize did not accept the data. A PNG of another pixel format also
    // lands in the bitmap branch, where its signature fails the header size check.
    if (png.first) {
      EXPECT_EQ(png, std::make_pair(size, size)) << "PNG entry " << i;
    } else {
      // A bitmap of colour and mask: twice the height, 32 bits, BGRA rows and a padded 1-bit mask.
      ASSERT_GE(length, 40u);
      EXPECT_EQ(le(ico, offset, 4), 40u);
      EXPECT_EQ(le(ico, offset + 4, 4), size);
      EXPECT_EQ(le(ico, offset + 8, 4), size * 2);
      EXPECT_EQ(le(ico, offset + 14, 2), 32u);
      EXPECT_EQ(le(ico, offset + 16, 4), 0u);
      // One bit per pixel, with each row rounded up to 4 bytes: size 16 gives 4 bytes, size 48
      // gives 8.
      const uint32_t maskStride = (size + 31) / 32 * 4;
      // For size 16 this is 40 + 1024 + 64 = 1128 bytes.
      EXPECT_EQ(length, 40 + size * size * 4 + maskStride * size) << "bitmap entry " << i;
      // The art, not an empty square: opaque and transparent pixels both.
      bool opaque = false, clear = false;
      // The length test matters because the size check above does not stop the test: a short entry
      // is scanned only as far as it goes. The byte read is each pixel's alpha, and whatever is
      // below 255 counts as clear.
      for (uint32_t p = 0; p < size * size && 40 + p * 4 + 3 < length; ++p) {
        (ico[offset + 40 + p * 4 + 3] == 255 ? opaque : clear) = true;
      }
      EXPECT_TRUE(opaque && clear) << "bitmap entry " << i;
    }
    sizes.insert(size);
  }
  // No bytes may follow the last image.
  EXPECT_EQ(end, ico.size());
  EXPECT_EQ(sizes, (std::set<uint32_t>{16, 24, 32, 48, 64, 128, 256}));
}

TEST(AppIcons, IcnsHoldsPngsOfTheirTypesSizes) {
  Bytes icns = readAll(kSourceDir / "icons/icon.icns");
  ASSERT_GE(icns.size(), 8u);
  EXPECT_EQ(std::string(icns.begin(), icns.begin() + 4), "icns");
  // The length in the header covers the whole file, these first 8 bytes included.
  EXPECT_EQ(be(icns, 4), icns.size());
  const std::map<std::string, uint32_t> kTypeSize = {{"icp4", 16},  {"icp5", 32},  {"icp6", 64},   {"ic07", 128},
                                                     {"ic08", 256}, {"ic09", 512}, {"ic10", 1024}, {"ic11", 32},
                                                     {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};
  std::set<std::string> types;
  std::size_t at = 8;
  while (at < icns.size()) {
    ASSERT_LE(at + 8, icns.size());
    std::string type(icns.begin() + at, icns.begin() + at + 4);
    const uint32_t length = be(icns, at + 4);
    // An entry's length includes its own 8-byte header. A length of 0 would leave the position
    // where it is and the loop would never end.
    ASSERT_GE(length, 8u) << type;
    ASSERT_LE(at + length, icns.size()) << type;
    ASSERT_TRUE(kTypeSize.count(type)) << "unexpected entry " << type;
    const uint32_t size = kTypeSize.at(type);
    EXPECT_EQ(pngSize(icns, at + 8, length - 8), std::make_pair(size, size)) << type;
    EXPECT_TRUE(types.insert(type).second) << "twice: " << type;
    at += length;
  }
  EXPECT_EQ(at, icns.size());
  // Each type seen is in the table and none came twice, so equal counts mean that every type in
  // the table is present.
  EXPECT_EQ(types.size(), kTypeSize.size());
}

}  // namespace
}  // namespace qwib::host
