/*
 * Checks the export of a save from name rules to finished file: validating name and payload,
 * finding the download directory, writing under a free name, and the whole path through the
 * command. Each step reports failure as a fixed error text, which the tests compare exactly. Files
 * go to temporary directories; the last test points HOME at one, since the command finds the
 * directory through the environment.
 */
#include "src/save_export/save_export.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include "game/persistence/save_text.h"
#include "src/main/command_dispatcher.h"
#include "tests/host/fake_host.h"
#include "tests/host/temp_dir.h"

namespace qwib::host {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// There are two refusals. A name that does not end in exactly ".qwib" gives
// invalid_save_export_name; a bad stem or payload behind a good ending gives invalid_save_export.
// The stem may have 180 characters, and 181 are refused.
TEST(SaveExport, NameRules) {
  std::string stem180(180, 'a');
  struct Case {
    std::string name;
    std::string payload;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"qwib_save_1700000000000.qwib", "data", nullptr},
      {"a.qwib", "data", nullptr},
      {"A-z_09.qwib", "data", nullptr},
      {stem180 + ".qwib", "data", nullptr},
      {"save.QWIB", "data", "invalid_save_export_name"},
      {"save.qwib.txt", "data", "invalid_save_export_name"},
      {"qwib", "data", "invalid_save_export_name"},
      {"", "data", "invalid_save_export_name"},
      {".qwib", "data", "invalid_save_export"},
      {"my save.qwib", "data", "invalid_save_export"},
      {"my.save.qwib", "data", "invalid_save_export"},
      {"../up.qwib", "data", "invalid_save_export"},
      {"sav\xC3\xA9.qwib", "data", "invalid_save_export"},
      {stem180 + "a.qwib", "data", "invalid_save_export"},
      {"save.qwib", "", "invalid_save_export"},
      // Every save the page keeps can be exported: its save-text limit is the export's.
      {"save.qwib", std::string(kMaxSaveTextBytes, 'x'), nullptr},
      {"save.qwib", std::string(kMaxSaveTextBytes + 1, 'x'), "invalid_save_export"},
  };
  for (const auto& c : cases) {
    auto result = checkSaveExport(c.name, c.payload);
    if (c.error) {
      EXPECT_EQ(result.ok() ? std::string("accepted") : result.error(), c.error) << c.name;
    } else {
      ASSERT_TRUE(result.ok()) << c.name;
      // On success the value is the stem without its extension, which is the form
      // write_save_export takes.
      EXPECT_EQ(result.value() + ".qwib", c.name);
    }
  }
}

TEST(SaveExport, DownloadDirectoryFromUserDirs) {
  TempDir home;
  const char* h = home.path().c_str();
  // Without a user-dirs file the answer is Downloads under the home directory.
  EXPECT_EQ(downloadDirectoryFor(h, nullptr), home.path() / "Downloads");

  home.write(".config/user-dirs.dirs",
             "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
             "XDG_DOWNLOAD_DIR=\"$HOME/Transfers/New\"\n");
  EXPECT_EQ(downloadDirectoryFor(h, nullptr), home.path() / "Transfers/New");

  TempDir config;
  config.write("user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"/srv/dl\"\n");
  // A given config directory replaces the one under home, whose file still names Transfers/New.
  EXPECT_EQ(downloadDirectoryFor(h, config.path().c_str()), fs::path("/srv/dl"));

  // Neither "$HOME..." nor absolute: not a usable entry.
  config.write("user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"relative/dl\"\n");
  // An unusable entry falls back to the plain Downloads directory, not to the user-dirs file under
  // home.
  EXPECT_EQ(downloadDirectoryFor(h, config.path().c_str()), home.path() / "Downloads");
}

TEST(SaveExport, NeverReplacesAFile) {
  TempDir dir;
  auto downloads = dir.path() / "a" / "Downloads";  // created with its parents
  auto first = write_save_export(downloads, "s", "one");
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(first.value(), (downloads / "s.qwib").string());

  auto second = write_save_export(downloads, "s", "two");
  ASSERT_TRUE(second.ok());
  // A taken name gets a number appended, and the first file keeps its content.
  EXPECT_EQ(second.value(), (downloads / "s_1.qwib").string());

  std::ifstream in(downloads / "s.qwib");
  std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, "one");

  // With s and s_1 already written, this fills s_2 to s_99. All hundred names are then taken, and
  // the next export gives up.
  for (int i = 2; i <= 99; ++i) dir.write(downloads / ("s_" + std::to_string(i) + ".qwib"), "x");
  auto full = write_save_export(downloads, "s", "three");
  EXPECT_EQ(full.error(), "save_export_name_unavailable");
}

TEST(SaveExport, UnusableDirectory) {
  TempDir dir;
  auto file = dir.write("Downloads", "a file, not a directory");
  EXPECT_EQ(write_save_export(file, "s", "x").error(), "save_export_directory_unavailable");
  // A directory cannot be created below a regular file, so this fails just as the file itself
  // does.
  EXPECT_EQ(write_save_export(file / "below", "s", "x").error(), "save_export_directory_unavailable");
}

TEST(SaveExport, FailedWriteLeavesNoFile) {
  TempDir dir;
  // A file size limit makes the write fail half way, as a full disk would.
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be restored without
  // privileges.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  auto result = write_save_export(dir.path(), "big", std::string(5000, 'x'));
  // Restored before any check, because the limit holds for the whole process, including files the
  // test runner writes.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(result.error(), "save_export_write_failed");
  // 5000 bytes do not fit under the limit of 1000, so a file cut short could remain; it has to be
  // removed.
  EXPECT_FALSE(fs::exists(dir.path() / "big.qwib"));
}

TEST(SaveExport, CommandWritesIntoTheHomeDownloads) {
  TempDir home;
  // Copied into a string, since the pointer from getenv may become invalid once setenv changes the
  // variable.
  std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.path().c_str(), 1);
  // If this stayed set, the user-dirs file of whoever runs the test could choose the directory.
  unsetenv("XDG_CONFIG_HOME");

  testing::FakeApp app;
  auto main = app.addWindow("main");
  auto reply = std::make_shared<testing::FakeReply>();
  Json args = {{"fileName", "qwib_save_42.qwib"}, {"payload", "save text"}};
  ASSERT_TRUE(invoke_handler(InvokeCall{"desktop_export_save", args, main, reply}, app));
  ASSERT_TRUE(reply->wait());
  // HOME is put back only after the wait, as the task may need it until it has answered.
  setenv("HOME", oldHome.c_str(), 1);

  ASSERT_TRUE(reply->resolved) << reply->value;
  EXPECT_EQ(reply->value, (home.path() / "Downloads" / "qwib_save_42.qwib").string());
  std::ifstream in(home.path() / "Downloads" / "qwib_save_42.qwib");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "save text");
}

}  // namespace
}  // namespace qwib::host
