#include "src/main/media_registry_warmup.h"

#include <gtest/gtest.h>

namespace qwib::host {
namespace {

TEST(MediaRegistryWarmup, AMissingLibraryOrEntryPointIsNoFailure) {
  MediaRegistryWarmup noLibrary("libqwib-no-such-library.so.0", "gst_init_check");
  EXPECT_FALSE(noLibrary.wait());
  MediaRegistryWarmup noEntry("libm.so.6", "qwib_no_such_function");
  EXPECT_FALSE(noEntry.wait());
  // Waiting again (and the destructor's wait) answers the same.
  EXPECT_FALSE(noEntry.wait());
}

}  // namespace
}  // namespace qwib::host
