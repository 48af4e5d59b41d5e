// Writes the program's and the page's icons as PNG files: qwib-icons OUT_DIR
// (32x32.png, 128x128.png, 128x128@2x.png, favicon-16.png and apple-touch-icon.png,
// all from the same pixel art).
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/app_context/pigeon_icon.h"

namespace {

// The art at `artSize`, centred on a transparent square of `size`.
std::vector<uint8_t> padded(int artSize, int size) {
  std::vector<uint8_t> art = qwib::host::renderPigeonIcon(artSize);
  std::vector<uint8_t> out(static_cast<std::size_t>(size) * size * 4, 0);
  const int offset = (size - artSize) / 2;
  for (int y = 0; y < artSize; ++y) {
    for (int x = 0; x < artSize * 4; ++x) {
      out[(static_cast<std::size_t>(y + offset) * size + offset) * 4 + x] = art[static_cast<std::size_t>(y) * artSize * 4 + x];
    }
  }
  return out;
}

bool writePng(const std::string& path, int size, int artSize = 0) {
  std::vector<uint8_t> rgba = padded(artSize ? artSize : size, size);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * size * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qwib-icons OUT_DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  // The touch icon keeps whole pixels: the 32-pixel art at five times, with a margin.
  bool ok = writePng(dir + "/32x32.png", 32) && writePng(dir + "/128x128.png", 128) &&
            writePng(dir + "/128x128@2x.png", 256) && writePng(dir + "/favicon-16.png", 16) &&
            writePng(dir + "/apple-touch-icon.png", 180, 160);
  if (!ok) std::fprintf(stderr, "qwib-icons: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
