/*
 * Encodes an Image to PNG bytes in memory with libpng, saves such bytes to a file and lists the
 * chunks in them. libpng passes its output to appendBytes, which grows the vector registered as
 * the io pointer. writePng encodes before it opens the path, so a failed encoding leaves an
 * existing file as it was.
 */
#include "tools/spritebuild/png_writer.h"

#include <png.h>

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace qwib::spritebuild {

namespace {

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// libpng expects its error handler not to return. While the image is being written, the exception
// reaches the catch in encodePng, which frees both structs and passes it on.
[[noreturn]] void pngError(png_structp, png_const_charp message) { throw std::runtime_error(message); }

void pngWarning(png_structp, png_const_charp) {}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
  if (image.width() <= 0 || image.height() <= 0) throw std::runtime_error("cannot write an empty image");
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (!png) throw std::runtime_error("libpng: out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  try {
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const Rgba c = image.at(x, y);
        // Fully transparent pixels carry no colour, which keeps the files small and stable.
        const Rgba p = c.a == 0 ? Rgba{} : c;
        // Relies on Rgba being four bytes in the order r, g, b, a, which is the sample order of
        // PNG_COLOR_TYPE_RGB_ALPHA.
        std::memcpy(&row[static_cast<size_t>(x) * 4], &p, 4);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } catch (...) {
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
  return out;
}

void writePng(const std::string& path, const Image& image) {
  const std::vector<uint8_t> bytes = encodePng(image);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f) throw std::runtime_error("cannot write " + path);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!f) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> pngChunkTypes(const std::vector<uint8_t>& bytes) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::string> types;
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return types;
  size_t pos = 8;
  // A chunk is a 4-byte big-endian length, a 4-byte type, the data and a 4-byte CRC, hence 12
  // bytes besides the data. An IHDR with 13 data bytes at position 8 puts the next chunk at 33.
  while (pos + 12 <= bytes.size()) {
    const uint32_t length = (uint32_t{bytes[pos]} << 24) | (uint32_t{bytes[pos + 1]} << 16) |
                            (uint32_t{bytes[pos + 2]} << 8) | uint32_t{bytes[pos + 3]};
    types.emplace_back(reinterpret_cast<const char*>(&bytes[pos + 4]), 4);
    // The loop condition keeps this subtraction from wrapping. A length that runs past the end
    // drops the types found so far and returns an empty list.
    if (length > bytes.size() - pos - 12) return {};
    pos += 12 + length;
  }
  return types;
}

}  // namespace qwib::spritebuild
