/*
 * Checks how packed page files are looked up, unpacked and given their headers, and also the
 * helpers for MIME types and inline script hashes. A small table is compressed in memory and
 * served through PageFiles. The hashes matter to the served page because its content security
 * policy lists them.
 */
#include "src/app_context/page_files.h"

#include <gtest/gtest.h>

#include "src/app_context/mime_types.h"
#include "tests/host/packed_files.h"
#include "tools/embed/inline_scripts.h"

namespace qwib::host {
namespace {

class Pages : public ::testing::Test {
 protected:
  // The page only points at the table and the hashes. Both are members initialised before this
  // body runs, and they live as long as the page.
  Pages() { page = {pack.files.data(), pack.files.size(), hashes, 2}; }

  // The wasm body is built with an explicit length of 8, since its first byte is zero and would
  // end a C string.
  testing::PackedFiles pack{{
      {"/assets/qwib.js", "createQwibModule();"},
      {"/assets/qwib.wasm", std::string("\0asm\1\0\0\0", 8)},
      {"/index.html", "<!doctype html><p>hi</p>"},
  }};
  const std::vector<std::pair<const char*, std::string>>& contents = pack.contents;
  const char* hashes[2] = {"'sha256-AAA='", "'sha256-BBB='"};
  EmbeddedPage page{};
};

TEST_F(Pages, ServesOnlyWhatTheTableHolds) {
  PageFiles pages(page);
  auto index = pages.serve("/index.html");
  ASSERT_TRUE(index);
  EXPECT_EQ(index->body, "<!doctype html><p>hi</p>");
  EXPECT_EQ(index->mimeType, "text/html; charset=utf-8");
  EXPECT_EQ(index->contentSecurityPolicy,
            "script-src 'self' 'wasm-unsafe-eval' 'sha256-AAA=' 'sha256-BBB='; worker-src 'self' blob:; "
            "object-src 'none'");

  auto wasm = pages.serve("/assets/qwib.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->body.size(), 8u);
  EXPECT_EQ(wasm->mimeType, "application/wasm");
  // The policy goes with the HTML document; the wasm file gets an empty one.
  EXPECT_EQ(wasm->contentSecurityPolicy, "");

  // Paths are compared as they stand: no default document, no resolving of dots, no percent
  // decoding, no dropping of a query and no case folding.
  for (const char* path : {"/", "", "index.html", "/index.html/", "/assets/../index.html", "/INDEX.HTML",
                           "/assets/qwib.js?x", "/etc/passwd", "/%69ndex.html"}) {
    EXPECT_FALSE(pages.serve(path)) << path;
  }
}

TEST(PageMimeTypes, ByExtension) {
  EXPECT_EQ(mimeTypeFor("/assets/qwib.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mimeTypeFor("/assets/style.CSS"), "text/css; charset=utf-8");
  EXPECT_EQ(mimeTypeFor("/assets/sheet.png"), "image/png");
  EXPECT_EQ(mimeTypeFor("/assets/noext"), "application/octet-stream");
  // A dot in a directory name does not start an extension.
  EXPECT_EQ(mimeTypeFor("/a.b/file"), "application/octet-stream");
}

TEST(InlineScripts, HashesWhatTheBrowserHashes) {
  auto digest = embed::sha256("abc");
  EXPECT_EQ(embed::base64(digest.data(), digest.size()), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
  auto empty = embed::sha256("");
  EXPECT_EQ(embed::base64(empty.data(), empty.size()), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  std::string block(64, 'a');  // the padding spills into a second block
  // 56 bytes plus the marker byte and the 8-byte length make 65, one more than a 64-byte block
  // holds.
  auto two = embed::sha256(block.substr(0, 56));
  EXPECT_EQ(embed::base64(two.data(), two.size()), "s1Q5pKxvCUi21vnjxq8PX1kM4g8b3nCQ73lwaG7Gc4o=");

  std::string html =
      "<script src=\"a.js\"></script><SCRIPT>one()</SCRIPT>\n"
      "<script type=\"module\" data-src=\"x\">\n two() \n</script><scripted>no</scripted>"
      "<script defer src='b.js'>ignored()</script><script></script>";
  // A script with a src is skipped even if it has a body, while data-src does not count as one.
  // Whitespace is kept because it is part of what gets hashed, and an empty script still yields an
  // entry.
  EXPECT_EQ(embed::inlineScripts(html), (std::vector<std::string>{"one()", "\n two() \n", ""}));
  EXPECT_EQ(embed::cspHash("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
}

}  // namespace
}  // namespace qwib::host
