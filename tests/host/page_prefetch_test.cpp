#include "src/app_context/page_prefetch.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <future>

namespace qwib::host {
namespace {

std::string prefetchBrotli(const std::string& data) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size()) + 16;
  std::string out(size, '\0');
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                        reinterpret_cast<const uint8_t*>(data.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

class Prefetch : public ::testing::Test {
 protected:
  Prefetch() {
    for (const auto& [path, text] : contents) packed.push_back(prefetchBrotli(text));
    for (std::size_t i = 0; i < contents.size(); ++i) {
      files.push_back({contents[i].first, reinterpret_cast<const unsigned char*>(packed[i].data()), packed[i].size(),
                       contents[i].second.size()});
    }
    // A copy whose stated size is wrong does not decompress.
    files.push_back({"/broken.js", reinterpret_cast<const unsigned char*>(packed[0].data()), packed[0].size(), 3});
    page = {files.data(), files.size(), nullptr, 0};
  }

  std::vector<std::pair<const char*, std::string>> contents = {
      {"/assets/qwib.js", "createQwibModule();"},
      {"/assets/qwib.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(1 << 20, 'x')},
      {"/index.html", "<!doctype html><p>hi</p>"},
  };
  std::vector<std::string> packed;
  std::vector<EmbeddedFile> files;
  EmbeddedPage page{};
};

TEST_F(Prefetch, HandsOverEachAskedFileOnceAsTheTableServesIt) {
  PageFiles pages(page);
  PagePrefetch prefetch(pages, {"/assets/qwib.wasm", "/assets/qwib.js", "/missing.js", "/broken.js"});
  auto wasm = prefetch.take("/assets/qwib.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->body, contents[1].second);
  EXPECT_EQ(wasm->mimeType, pages.serve("/assets/qwib.wasm")->mimeType);
  // Taken once: a second request (a reload) is decoded by the handler again.
  EXPECT_FALSE(prefetch.take("/assets/qwib.wasm"));
  EXPECT_EQ(prefetch.take("/assets/qwib.js")->body, "createQwibModule();");
  // Not asked for, not in the table, or not decompressing: nothing, and no wait.
  EXPECT_FALSE(prefetch.take("/index.html"));
  EXPECT_FALSE(prefetch.take("/missing.js"));
  EXPECT_FALSE(prefetch.take("/broken.js"));
}

TEST_F(Prefetch, TakersOnOtherThreadsEachGetTheirFile) {
  PageFiles pages(page);
  PagePrefetch prefetch(pages, {"/assets/qwib.wasm", "/assets/qwib.js"});
  auto js = std::async(std::launch::async, [&] { return prefetch.take("/assets/qwib.js"); });
  auto wasm = prefetch.take("/assets/qwib.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->body.size(), contents[1].second.size());
  EXPECT_EQ(js.get()->body, "createQwibModule();");
}

TEST_F(Prefetch, DestroyedBeforeAnythingIsTakenEndsCleanly) {
  PageFiles pages(page);
  std::vector<std::string> many(200, "/assets/qwib.wasm");
  PagePrefetch prefetch(pages, many);
}

}  // namespace
}  // namespace qwib::host
