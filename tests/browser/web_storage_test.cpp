/*
 * These tests check WebStorage over a fake browser storage that can refuse reads, writes or
 * removals, or be missing altogether. Calls go to the browser first; when it refuses a change,
 * WebStorage reports false and keeps the change in memory, and later reads see that version.
 */
#include "game/browser/web_storage.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_storage.h"

namespace qwib {
namespace {

TEST(WebStorage, WritesReadsAndRemovesThroughTheBrowser) {
  FakeStorage browser;
  WebStorage storage(&browser);
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), std::nullopt);
  EXPECT_TRUE(storage.set(StorageArea::Local, "k", "v"));
  // Looks into the browser's own items, to show that the value was written through and not just
  // remembered.
  EXPECT_EQ(browser.area(StorageArea::Local).items.at("k"), "v");
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), "v");
  // The areas are separate.
  EXPECT_EQ(storage.get(StorageArea::Session, "k"), std::nullopt);
  EXPECT_TRUE(storage.remove(StorageArea::Local, "k"));
  EXPECT_EQ(browser.area(StorageArea::Local).items.count("k"), 0u);
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), std::nullopt);
}

TEST(WebStorage, RefusedWriteIsKeptInMemoryUntilAWriteSucceeds) {
  FakeStorage browser;
  browser.area(StorageArea::Local).items["k"] = "old";
  browser.area(StorageArea::Local).failWrites = true;
  WebStorage storage(&browser);
  // False means the browser did not store it; the new value can still be read through this object.
  EXPECT_FALSE(storage.set(StorageArea::Local, "k", "new"));
  EXPECT_EQ(browser.area(StorageArea::Local).items.at("k"), "old");
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), "new");

  browser.area(StorageArea::Local).failWrites = false;
  browser.area(StorageArea::Local).items["k"] = "changed elsewhere";
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), "new") << "the shadow wins until a write succeeds";
  EXPECT_TRUE(storage.set(StorageArea::Local, "k", "newer"));
  // The successful write dropped the value held in memory, so a change made directly in the
  // browser is visible again.
  browser.area(StorageArea::Local).items["k"] = "changed elsewhere";
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), "changed elsewhere");
}

TEST(WebStorage, RefusedRemovalHidesTheValue) {
  FakeStorage browser;
  browser.area(StorageArea::Session).items["k"] = "v";
  browser.area(StorageArea::Session).failRemoves = true;
  WebStorage storage(&browser);
  // The browser still holds the value after the refused removal, so WebStorage has to remember the
  // key as removed; otherwise the next read would bring it back.
  EXPECT_FALSE(storage.remove(StorageArea::Session, "k"));
  EXPECT_EQ(storage.get(StorageArea::Session, "k"), std::nullopt);
  EXPECT_EQ(browser.area(StorageArea::Session).items.at("k"), "v");
}

TEST(WebStorage, MissingStorageNeverThrowsAndKeepsValues) {
  FakeStorage browser;
  browser.area(StorageArea::Local).missing = true;
  WebStorage withMissing(&browser);
  WebStorage withoutWindow(nullptr);
  // Two kinds of absence are expected to behave alike: a browser whose area is missing, and no
  // browser at all. set and remove return false, but their effects show in later reads.
  for (WebStorage* storage : {&withMissing, &withoutWindow}) {
    EXPECT_EQ(storage->get(StorageArea::Local, "k"), std::nullopt);
    EXPECT_FALSE(storage->set(StorageArea::Local, "k", "v"));
    EXPECT_EQ(storage->get(StorageArea::Local, "k"), "v");
    EXPECT_FALSE(storage->remove(StorageArea::Local, "k"));
    EXPECT_EQ(storage->get(StorageArea::Local, "k"), std::nullopt);
  }
}

TEST(WebStorage, FailingReadGivesNull) {
  FakeStorage browser;
  browser.area(StorageArea::Local).items["k"] = "v";
  browser.area(StorageArea::Local).failReads = true;
  WebStorage storage(&browser);
  // A refused read looks the same as an absent key.
  EXPECT_EQ(storage.get(StorageArea::Local, "k"), std::nullopt);
}

}  // namespace
}  // namespace qwib
