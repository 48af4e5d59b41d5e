/*
 * Checks the prefetch that unpacks a list of page files ahead of their requests and hands each
 * over through take(). A take for a listed file waits for its result, while a file that was not
 * listed gives nothing. The tests cover repeated takes, takes from two threads and destruction
 * while work may still be pending.
 */
#include "src/app_context/page_prefetch.h"

#include <gtest/gtest.h>

#include <future>

#include "tests/host/packed_files.h"

namespace qwib::host {
namespace {

class Prefetch : public ::testing::Test {
 protected:
  Prefetch() {
    // A copy whose stated size is wrong does not decompress.
    files.push_back(
        {"/broken.js", reinterpret_cast<const unsigned char*>(pack.packed[0].data()), pack.packed[0].size(), 3});
    // Built after push_back, which may move the vector's storage and would leave an earlier
    // pointer dangling. The broken entry states 3 bytes for a script that unpacks to 19.
    page = {files.data(), files.size(), nullptr, 0};
  }

  testing::PackedFiles pack{{
      {"/assets/qwib.js", "createQwibModule();"},
      {"/assets/qwib.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(1 << 20, 'x')},
      {"/index.html", "<!doctype html><p>hi</p>"},
  }};
  const std::vector<std::pair<const char*, std::string>>& contents = pack.contents;
  std::vector<EmbeddedFile> files = pack.files;
  EmbeddedPage page{};
};

TEST_F(Prefetch, HandsOverEachAskedFileOnceAsTheTableServesIt) {
  // Declared before the prefetch, so it is destroyed after it.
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
  // The two files are taken on different threads and in no fixed order, so neither take may depend
  // on the other.
  auto js = std::async(std::launch::async, [&] { return prefetch.take("/assets/qwib.js"); });
  auto wasm = prefetch.take("/assets/qwib.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->body.size(), contents[1].second.size());
  EXPECT_EQ(js.get()->body, "createQwibModule();");
}

TEST_F(Prefetch, DestroyedBeforeAnythingIsTakenEndsCleanly) {
  PageFiles pages(page);
  // Unpacking all 200 entries would produce about 200 MB. The prefetch goes out of scope right
  // after its construction, and the test passes if that neither crashes nor hangs.
  std::vector<std::string> many(200, "/assets/qwib.wasm");
  PagePrefetch prefetch(pages, many);
}

}  // namespace
}  // namespace qwib::host
