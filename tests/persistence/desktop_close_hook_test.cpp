/*
 * Checks the handshake on closing the desktop window: the close event starts a flush, and once
 * that settles or throws, the hook sends desktop_finish_close to the host. Fake windows fire the
 * event and a fake channel records the commands, so the order of the steps can be seen.
 */
#include "game/persistence/desktop_close_hook.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_host_channel.h"
#include "game/browser/fake/fake_windows.h"

namespace qwib {
namespace {

// The browser points at its sibling members, so a Page must stay in place and outlive the hook
// built on it.
struct Page {
  FakeHostChannel channel{true};
  FakeWindows windows;
  Browser browser;
  Page() {
    browser.hostChannel = &channel;
    browser.windows = &windows;
  }
};

TEST(DesktopCloseHook, FlushesOnceThenFinishesTheClose) {
  Page page;
  int flushes = 0;
  // Holds the flush's callback so the test decides when it settles.
  std::function<void()> settle;
  DesktopCloseHook hook(page.browser, [&](std::function<void()> done) {
    ++flushes;
    settle = done;
  });
  page.windows.fire("qwib-desktop-close-requested");
  page.windows.fire("qwib-desktop-close-requested");
  EXPECT_EQ(flushes, 1);
  EXPECT_TRUE(page.channel.calls().empty()) << "the host is told only once the flush has settled";
  settle();
  ASSERT_EQ(page.channel.calls().size(), 1u);
  EXPECT_EQ(page.channel.calls()[0].command, "desktop_finish_close");
  EXPECT_EQ(page.channel.calls()[0].args, Json::object());
  page.channel.reject(0, "window_action_not_allowed");  // ignored
  page.windows.fire("qwib-desktop-close-requested");
  EXPECT_EQ(page.channel.calls().size(), 1u);
}

TEST(DesktopCloseHook, AFlushThatThrowsStillFinishesTheClose) {
  Page page;
  // Never calls its callback, so the hook itself has to finish the close.
  DesktopCloseHook hook(page.browser, [](std::function<void()>) { throw std::runtime_error("storage gone"); });
  page.windows.fire("qwib-desktop-close-requested");
  ASSERT_EQ(page.channel.calls().size(), 1u);
  EXPECT_EQ(page.channel.calls()[0].command, "desktop_finish_close");
}

TEST(DesktopCloseHook, ABrowserPageDoesNotListen) {
  Page page;
  // Set before the hook is built, because listening() is checked straight after construction.
  page.channel.setAvailable(false);
  int flushes = 0;
  DesktopCloseHook hook(page.browser, [&](std::function<void()> done) {
    ++flushes;
    done();
  });
  EXPECT_FALSE(hook.listening());
  page.windows.fire("qwib-desktop-close-requested");
  EXPECT_EQ(flushes, 0);
  EXPECT_TRUE(page.channel.calls().empty());
}

}  // namespace
}  // namespace qwib
