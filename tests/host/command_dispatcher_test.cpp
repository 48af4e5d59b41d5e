/*
 * Drives invoke_handler with hand-built calls against an in-memory app and checks two things:
 * whether the name was taken as a command, which is the return value, and what the reply was told.
 * The fixture's call() makes a new reply each time, so a test reads the latest answer from
 * `reply`, the effects on a window from its `ops`, and logged text from the app. The export
 * answers from a task, so its test waits on the reply before reading it; the other commands are
 * read right after call() returns.
 */
#include "src/main/command_dispatcher.h"

#include <gtest/gtest.h>

#include "src/desktop_window/close_handshake.h"
#include "src/main/profile_lock.h"
#include "tests/host/fake_host.h"
#include "tests/host/temp_dir.h"

namespace qwib::host {
namespace {

using testing::FakeApp;
using testing::FakeReply;
using testing::FakeWindow;

class Dispatcher : public ::testing::Test {
 protected:
  Dispatcher() {
    // ProfileLock stays unregistered here, because the profile writer test expects a rejection
    // before it adds one itself.
    app.states().manage(std::make_shared<CloseState>());
    main = app.addWindow("main");
    camera = app.addWindow("parrot-camera");
  }

  // Dispatches one call; answers whether it was a command, with the reply in `reply`.
  bool call(const std::string& command, Json args, std::shared_ptr<HostWindow> from = nullptr) {
    // A new reply per call starts `answers` at zero, which lets a test tell an unanswered call
    // from one that was answered.
    reply = std::make_shared<FakeReply>();
    InvokeCall c{command, std::move(args), from ? from : main, reply};
    return invoke_handler(std::move(c), app);
  }

  FakeApp app;
  std::shared_ptr<FakeWindow> main;
  std::shared_ptr<FakeWindow> camera;
  std::shared_ptr<FakeReply> reply;
};

TEST_F(Dispatcher, NamesMatchExactly) {
  // These arguments are valid for the log command, so a near-miss name that matched by mistake
  // would run and leave text in the error log.
  const Json args = {{"phase", "p"}, {"message", "m"}};
  for (const char* name : {"Log_runtime_failure", "log_runtime_failure ", "log_runtime", "log_runtime_failures",
                           " log_runtime_failure", "desktop_window", ""}) {
    // An unknown name returns false and leaves the reply untouched; answering it is then up to the
    // caller.
    EXPECT_FALSE(call(name, args)) << name;
    EXPECT_EQ(reply->answers, 0) << name;
  }
  EXPECT_EQ(app.errorText(), "");
  EXPECT_TRUE(main->ops.empty());

  EXPECT_TRUE(call("log_runtime_failure", args));
  EXPECT_TRUE(reply->resolved);
  // A command without a result resolves with JSON null.
  EXPECT_EQ(reply->value, nullptr);
  EXPECT_EQ(app.errorText(), "[Qwib] p failed: m\n");
}

// An array or plain text as arguments fails on "phase", just like an object that lacks it. Action
// names are matched exactly: "Close" is refused for its capital, and "maximize" is refused because
// only "toggle-maximize" is offered.
TEST_F(Dispatcher, MalformedArgumentsRejectBeforeTheBodyRuns) {
  struct Case {
    const char* command;
    Json args;
    const char* mentions;  // the rejection names the argument
  } cases[] = {
      {"log_runtime_failure", {{"message", "m"}}, "phase"},
      {"log_runtime_failure", {{"phase", 3}, {"message", "m"}}, "phase"},
      {"log_runtime_failure", {{"phase", "p"}, {"message", nullptr}}, "message"},
      {"log_runtime_failure", {{"phase", "p"}, {"message", {"m"}}}, "message"},
      {"log_runtime_failure", Json::array({"p", "m"}), "phase"},
      {"log_runtime_failure", "raw text", "phase"},
      {"desktop_window_action", Json::object(), "action"},
      {"desktop_window_action", {{"action", "maximize"}}, "action"},
      {"desktop_window_action", {{"action", "Close"}}, "action"},
      {"desktop_window_action", {{"action", true}}, "action"},
  };
  for (const auto& c : cases) {
    // A known name with bad arguments still counts as a command: the call returns true and the
    // reply carries the rejection.
    ASSERT_TRUE(call(c.command, c.args)) << c.command;
    EXPECT_FALSE(reply->resolved) << c.args;
    // get<std::string>() throws on any other type, so the type is asserted first.
    ASSERT_TRUE(reply->value.is_string());
    std::string text = reply->value.get<std::string>();
    EXPECT_NE(text.find(c.command), std::string::npos) << text;
    EXPECT_NE(text.find(c.mentions), std::string::npos) << text;
  }
  EXPECT_EQ(app.errorText(), "");
  EXPECT_TRUE(main->ops.empty());
}

TEST_F(Dispatcher, ExtraMembersAreIgnored) {
  ASSERT_TRUE(call("desktop_window_action", {{"action", "minimize"}, {"other", 1}}));
  EXPECT_TRUE(reply->resolved);
  EXPECT_EQ(main->ops, std::vector<std::string>{"minimize"});
}

TEST_F(Dispatcher, WindowCommandsOnlyForMain) {
  for (const char* command : {"desktop_window_state", "desktop_window_action", "desktop_finish_close"}) {
    // "close" is a valid action, so the refusal can only come from the calling window and not from
    // the arguments.
    ASSERT_TRUE(call(command, {{"action", "close"}}, camera));
    EXPECT_FALSE(reply->resolved) << command;
    EXPECT_EQ(reply->value, "window_action_not_allowed") << command;
  }
  EXPECT_TRUE(camera->ops.empty());

  // The failure log takes any window.
  ASSERT_TRUE(call("log_runtime_failure", {{"phase", "p"}, {"message", "m"}}, camera));
  EXPECT_TRUE(reply->resolved);
}

TEST_F(Dispatcher, WindowStateAndActions) {
  main->fullscreen = true;
  ASSERT_TRUE(call("desktop_window_state", Json::object()));
  // Comparing the dumped text fixes the member order as well as the values; an object with sorted
  // keys would put customChromeSupported first.
  EXPECT_EQ(reply->value.dump(), R"({"fullscreen":true,"maximized":false,"customChromeSupported":true})");

  for (const char* action :
       {"enable-chrome", "restore-chrome", "toggle-maximize", "toggle-maximize", "start-dragging", "close"}) {
    ASSERT_TRUE(call("desktop_window_action", {{"action", action}}));
    EXPECT_TRUE(reply->resolved) << action;
    EXPECT_EQ(reply->value, nullptr);
  }
  // Six actions give seven operations, because enable-chrome does two: decorations off, then
  // shadow on. The first toggle reads maximized as false and maximizes, which sets the fake's
  // flag, so the second one unmaximizes.
  EXPECT_EQ(main->ops, (std::vector<std::string>{"decorations:off", "shadow:on", "decorations:on", "maximize",
                                                 "unmaximize", "start-dragging", "request-close"}));
}

TEST_F(Dispatcher, PlatformFailuresAnswerTheirText) {
  main->failing = "decorations:off";
  ASSERT_TRUE(call("desktop_window_action", {{"action", "enable-chrome"}}));
  EXPECT_EQ(reply->value, "platform error");
  EXPECT_TRUE(main->ops.empty());  // the shadow is not tried after a failed first step

  // The toggle has to read the state to choose a direction. When that read fails, neither maximize
  // nor unmaximize is attempted, and the error text becomes the answer.
  main->failing = "isMaximized";
  ASSERT_TRUE(call("desktop_window_action", {{"action", "toggle-maximize"}}));
  EXPECT_EQ(reply->value, "platform error");
  ASSERT_TRUE(call("desktop_window_state", Json::object()));
  EXPECT_EQ(reply->value, "platform error");
  EXPECT_TRUE(main->ops.empty());
}

TEST_F(Dispatcher, ProfileWriterAnswersWhatTheProgramTookAtStart) {
  ASSERT_TRUE(call("desktop_profile_writer", Json::object(), camera));
  EXPECT_FALSE(reply->resolved) << "no lock registered";
  EXPECT_NE(reply->value.get<std::string>().find("ProfileLock"), std::string::npos) << reply->value;

  testing::TempDir dir;
  ProfileLock other(dir.path() / "profile.lock");
  // This take must come before the one on `lock`: the first holder wins, so the registered lock
  // ends up not held.
  other.take();
  auto lock = std::make_shared<ProfileLock>(dir.path() / "profile.lock");
  lock->take();
  app.states().manage(lock);
  ASSERT_TRUE(call("desktop_profile_writer", Json::object(), camera));
  EXPECT_TRUE(reply->resolved);
  // Not holding the profile is a normal answer, resolved as false. Only a lock that was never
  // registered is a rejection.
  EXPECT_EQ(reply->value, false);
}

TEST_F(Dispatcher, ExportRunsAsATaskAndChecksItsCaller) {
  ASSERT_TRUE(call("desktop_export_save", {{"fileName", "qwib_save_1.qwib"}, {"payload", "x"}}, camera));
  // The answer is set on another thread; wait() returns once it is there, and only then may the
  // fields be read.
  ASSERT_TRUE(reply->wait());
  EXPECT_EQ(reply->value, "save_export_not_allowed");

  ASSERT_TRUE(call("desktop_export_save", {{"fileName", "qwib_save_1.qwib"}}));
  ASSERT_TRUE(reply->wait());
  EXPECT_FALSE(reply->resolved);
  EXPECT_NE(reply->value.get<std::string>().find("payload"), std::string::npos);

  ASSERT_TRUE(call("desktop_export_save", {{"fileName", "save.QWIB"}, {"payload", "x"}}));
  ASSERT_TRUE(reply->wait());
  EXPECT_EQ(reply->value, "invalid_save_export_name");
}

}  // namespace
}  // namespace qwib::host
