/*
 * Compares the config and window icon of the generated application context with fixed values, then
 * runs a builder through buildContextOnThread. That call hands back a status with either the
 * finished context or the text of the exception that ended the build.
 */
#include "src/app_context/app_context.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>

#include "src/main/context_thread.h"

namespace qwib::host {
namespace {

const EmbeddedPage kNoPage{nullptr, 0, nullptr, 0};

TEST(AppContext, MainWindowAndNames) {
  GeneratedContext context = build_generated_context(kNoPage);
  EXPECT_EQ(context.config.productName, "Qwib");
  EXPECT_EQ(context.config.version, "0.1.0");
  // Fatal on failure, because front() on an empty list is undefined.
  ASSERT_FALSE(context.config.windows.empty());
  const WindowConfig& main = context.config.windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Qwib");
  EXPECT_EQ(main.width, 1280);
  EXPECT_EQ(main.height, 720);
  EXPECT_EQ(main.minWidth, 960);
  EXPECT_EQ(main.minHeight, 540);
  EXPECT_FALSE(context.config.webViewRuntimeFolder);
  EXPECT_EQ(context.windowIcon.size(), 1024u);
}

TEST(ContextThread, BuildsOnAnEightMebibyteStack) {
  std::size_t stack = 0;
  // The lambda asks for its own thread's attributes, so the size measured is that of the stack the
  // builder really runs on.
  ContextBuild built = buildContextOnThread([&stack] {
    pthread_attr_t attr;
    pthread_getattr_np(pthread_self(), &attr);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    return build_generated_context(kNoPage);
  });
  EXPECT_EQ(built.status, ContextBuild::Status::Built);
  ASSERT_TRUE(built.context);
  EXPECT_GE(stack, kContextStackSize);
}

TEST(ContextThread, APanicIsReported) {
  // The return type is spelled out because a body that only throws would be deduced as void.
  ContextBuild built = buildContextOnThread([]() -> GeneratedContext { throw std::runtime_error("boom"); });
  EXPECT_EQ(built.status, ContextBuild::Status::Panicked);
  EXPECT_EQ(built.error, "boom");
  EXPECT_FALSE(built.context);
}

}  // namespace
}  // namespace qwib::host
