/*
 * Checks how a usable GPU is recognised from two device paths and a text that may ask for software
 * GL. Temporary directories take the place of the device tree, so the outcome does not depend on
 * the machine running the tests.
 */
#include "src/desktop_window/graphics_mode.h"

#include <gtest/gtest.h>

#include "tests/host/temp_dir.h"

namespace qwib::host {
namespace {

TEST(GraphicsMode, ARenderNodeOrNvidiasDeviceIsAGpu) {
  testing::TempDir dir;
  const std::string dri = (dir.path() / "dri").string();
  const std::string nvidia = (dir.path() / "nvidiactl").string();
  // No device directory at all (a container, a virtual machine without one).
  EXPECT_FALSE(gpuAvailable(dri, nvidia, nullptr));
  // A display-only card node draws nothing.
  dir.write("dri/card0", "");
  EXPECT_FALSE(gpuAvailable(dri, nvidia, nullptr));
  dir.write("dri/renderD128", "");
  EXPECT_TRUE(gpuAvailable(dri, nvidia, nullptr));

  testing::TempDir other;
  // The NVIDIA control file is enough by itself; this directory has no dri entry.
  other.write("nvidiactl", "");
  EXPECT_TRUE(gpuAvailable((other.path() / "dri").string(), (other.path() / "nvidiactl").string(), nullptr));
}

TEST(GraphicsMode, SoftwareGlAskedForAsMesaReadsIt) {
  testing::TempDir dir;
  // With a render node present throughout, only the text decides the answer below.
  dir.write("dri/renderD128", "");
  const std::string dri = (dir.path() / "dri").string();
  const std::string nvidia = (dir.path() / "nvidiactl").string();
  for (const char* on : {"1", "true", "TRUE", "y", "Yes"}) EXPECT_FALSE(gpuAvailable(dri, nvidia, on)) << on;
  // Values outside the accepted words, such as "2" or an empty text, leave the GPU in use.
  for (const char* off : {"0", "false", "no", "", "2"}) EXPECT_TRUE(gpuAvailable(dri, nvidia, off)) << off;
}

}  // namespace
}  // namespace qwib::host
