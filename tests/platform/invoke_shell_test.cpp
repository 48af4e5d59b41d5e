/*
 * Checks invokeShell, which sends a command to the host channel and hands the reply to a callback.
 * The fake channel stores the calls and lets the test settle them later by index, so the time
 * between call and reply can be observed.
 */
#include "game/platform/invoke_shell.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_host_channel.h"

namespace qwib {
namespace {

TEST(InvokeShell, PassesTheReplyOnAndTurnsEveryFailureIntoNull) {
  FakeHostChannel host(true);
  Browser browser;
  browser.hostChannel = &host;
  EXPECT_TRUE(isHostMode(browser));
  std::vector<Json> replies;
  auto record = [&](Json r) { replies.push_back(std::move(r)); };
  invokeShell(browser, "steam_get_persona_name", record);
  invokeShell(browser, "desktop_window_state", Json{{"label", "main"}}, record);
  invokeShell(browser, "no_such_command", record);
  invokeShell(browser, "steam_is_available", record);
  EXPECT_TRUE(replies.empty());  // nothing arrives inside the call
  // A call made without arguments still sends an empty object, not null.
  EXPECT_EQ(host.calls()[0].args, Json::object());
  EXPECT_EQ(host.calls()[1].args, (Json{{"label", "main"}}));
  host.reply(0, "Pidgey");
  host.reply(1, nullptr);
  host.reject(2, "unknown command");
  host.reject(3, "window_action_not_allowed");
  // A null reply and a rejection look the same to the callback, so callers cannot tell them apart.
  EXPECT_EQ(replies, (std::vector<Json>{"Pidgey", nullptr, nullptr, nullptr}));
}

TEST(InvokeShell, OutsideTheHostAnswersNullLater) {
  FakeHostChannel host(false);
  Browser browser;
  browser.hostChannel = &host;
  EXPECT_FALSE(isHostMode(browser));
  std::optional<Json> reply;
  invokeShell(browser, "steam_is_available", [&](Json r) { reply = std::move(r); });
  EXPECT_FALSE(reply);
  // Until the channel settles, the callback has not run, so outside the host callers also get
  // their answer after the call has returned.
  host.settleUnavailable();
  ASSERT_TRUE(reply);
  EXPECT_TRUE(reply->is_null());
}

}  // namespace
}  // namespace qwib
