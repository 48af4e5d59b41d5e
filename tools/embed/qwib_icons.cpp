// Writes the program's and the page's icons: qwib-icons OUT_DIR
// (32x32.png, 128x128.png, 128x128@2x.png, favicon-16.png, apple-touch-icon.png,
// icon.ico and icon.icns, all from the same pixel art).
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "src/app_context/pigeon_icon.h"

namespace {

using Bytes = std::vector<uint8_t>;

// `art` (artSize x artSize RGBA) scaled by a whole factor and centred on a
// transparent square of `size`.
Bytes placed(const Bytes& art, int artSize, int scale, int size) {
  Bytes out(static_cast<std::size_t>(size) * size * 4, 0);
  const int offset = (size - artSize * scale) / 2;
  for (int y = 0; y < artSize * scale; ++y) {
    for (int x = 0; x < artSize * scale; ++x) {
      const uint8_t* from = &art[(static_cast<std::size_t>(y / scale) * artSize + x / scale) * 4];
      uint8_t* to = &out[(static_cast<std::size_t>(y + offset) * size + x + offset) * 4];
      for (int c = 0; c < 4; ++c) to[c] = from[c];
    }
  }
  return out;
}

// The pigeon at `size`, keeping whole square pixels: the small grid for 16, 24
// (with a margin) and 48 (at three times), the large grid for multiples of 32.
Bytes iconPixels(int size) {
  if (size % 16 == 0 && size % 32 != 0) return placed(qwib::host::renderPigeonIcon(16), 16, size / 16, size);
  if (size == 24) return placed(qwib::host::renderPigeonIcon(16), 16, 1, size);
  return qwib::host::renderPigeonIcon(size);
}

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

bool encodePng(const Bytes& rgba, int size, Bytes& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, appendPng, nullptr);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < size; ++y) png_write_row(png, rgba.data() + static_cast<std::size_t>(y) * size * 4);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

void putLe(Bytes& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putBe(Bytes& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// An icon-resource bitmap: a BITMAPINFOHEADER of twice the height, BGRA rows
// bottom up, then the 1-bit mask (set where transparent), rows padded to 4 bytes.
Bytes encodeIconBitmap(const Bytes& rgba, int size) {
  Bytes out;
  const uint32_t maskStride = static_cast<uint32_t>((size + 31) / 32 * 4);
  const uint32_t pixels = static_cast<uint32_t>(size) * size * 4;
  putLe(out, 40, 4);
  putLe(out, static_cast<uint32_t>(size), 4);
  putLe(out, static_cast<uint32_t>(size) * 2, 4);
  putLe(out, 1, 2);   // planes
  putLe(out, 32, 2);  // bits per pixel
  putLe(out, 0, 4);   // no compression
  putLe(out, pixels + maskStride * size, 4);
  for (int i = 0; i < 4; ++i) putLe(out, 0, 4);  // resolution, palette
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) {
      const uint8_t* p = &rgba[(static_cast<std::size_t>(y) * size + x) * 4];
      out.insert(out.end(), {p[2], p[1], p[0], p[3]});
    }
  }
  for (int y = size - 1; y >= 0; --y) {
    Bytes row(maskStride, 0);
    for (int x = 0; x < size; ++x) {
      if (rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] == 0)
        row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// Windows icon: bitmaps up to 128, PNG at 256 (what the shell reads at that size).
bool encodeIco(Bytes& out) {
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  std::vector<Bytes> images;
  for (int size : sizes) {
    Bytes image;
    if (size >= 256) {
      if (!encodePng(iconPixels(size), size, image)) return false;
    } else {
      image = encodeIconBitmap(iconPixels(size), size);
    }
    images.push_back(std::move(image));
  }
  const uint32_t count = static_cast<uint32_t>(images.size());
  putLe(out, 0, 2);
  putLe(out, 1, 2);  // an icon, not a cursor
  putLe(out, count, 2);
  uint32_t offset = 6 + 16 * count;
  for (uint32_t i = 0; i < count; ++i) {
    const int size = sizes[i];
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));  // 0 stands for 256
    out.push_back(static_cast<uint8_t>(size >= 256 ? 0 : size));
    out.push_back(0);  // no palette
    out.push_back(0);
    putLe(out, 1, 2);   // planes
    putLe(out, 32, 2);  // bits per pixel
    putLe(out, static_cast<uint32_t>(images[i].size()), 4);
    putLe(out, offset, 4);
    offset += static_cast<uint32_t>(images[i].size());
  }
  for (const Bytes& image : images) out.insert(out.end(), image.begin(), image.end());
  return true;
}

// Apple icon: PNG entries under their type codes, the @2x ones included.
bool encodeIcns(Bytes& out) {
  struct Entry {
    const char* type;
    int size;
  } const entries[] = {
      {"icp4", 16},   {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}, {"ic09", 512},
      {"ic10", 1024}, {"ic11", 32}, {"ic12", 64}, {"ic13", 256}, {"ic14", 512},
  };
  Bytes body;
  for (const auto& e : entries) {
    Bytes png;
    if (!encodePng(iconPixels(e.size), e.size, png)) return false;
    body.insert(body.end(), e.type, e.type + 4);
    putBe(body, static_cast<uint32_t>(png.size() + 8));
    body.insert(body.end(), png.begin(), png.end());
  }
  out.insert(out.end(), {'i', 'c', 'n', 's'});
  putBe(out, static_cast<uint32_t>(body.size() + 8));
  out.insert(out.end(), body.begin(), body.end());
  return true;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool writePng(const std::string& path, int size, int artSize = 0) {
  Bytes png;
  Bytes rgba = artSize ? placed(qwib::host::renderPigeonIcon(artSize), artSize, 1, size) : iconPixels(size);
  return encodePng(rgba, size, png) && writeFile(path, png);
}

bool writeWith(const std::string& path, bool (*encode)(Bytes&)) {
  Bytes bytes;
  return encode(bytes) && writeFile(path, bytes);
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
            writePng(dir + "/apple-touch-icon.png", 180, 160) && writeWith(dir + "/icon.ico", encodeIco) &&
            writeWith(dir + "/icon.icns", encodeIcns);
  if (!ok) std::fprintf(stderr, "qwib-icons: cannot write into %s\n", dir.c_str());
  return ok ? 0 : 1;
}
