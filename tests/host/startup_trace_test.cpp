/*
 * Checks the startup trace's printed text character for character, against a clock that the tests
 * set by hand. The fixture's trace reads that clock through one callback and appends to a string
 * through another, so a test moves the time, calls the trace and compares the whole output. Marks,
 * spans and scheme answers are taken until the first game frame prints a summary and switches
 * tracing off. The last two tests cover the value that asks for the trace and the process start
 * time read from a line of text.
 */
#include "src/main/startup_trace.h"

#include <gtest/gtest.h>

#include <string>

namespace qwib::host {
namespace {

struct TraceFixture {
  double clock = 0;
  std::string out;
  // Both callbacks hold this, so the fixture has to stay where it was built. The clock and the
  // string are declared before the trace and so outlive it.
  StartupTrace trace{true, [this] { return clock; }, [this](std::string_view s) { out += s; }};
};

TEST(StartupTrace, StepsPrintTheirTimeSinceTheProcessStartedAndTheirLength) {
  TraceFixture f;
  f.clock = 12.34;
  f.trace.mark("main entered");
  double started = f.trace.now();
  f.clock = 1512.5;
  // The length is 1512.5 - 12.34 = 1500.16, printed as 1500.2.
  f.trace.span("GTK initialised", started);
  EXPECT_EQ(f.out,
            "[startup]      12.3 ms  main entered\n"
            "[startup]    1512.5 ms  GTK initialised (1500.2 ms)\n");
}

TEST(StartupTrace, FirstFrameSummarisesTheSchemeAnswersThenTracingStops) {
  TraceFixture f;
  f.clock = 101;
  // The last argument is the time the handler began: 101 - 100 gives the 1.0 ms, and the printed
  // line is stamped with that start, 100.0.
  f.trace.response("/index.html", "text/html", 2000, 100);
  f.clock = 190;
  f.trace.response("/assets/qwib.wasm", "application/wasm", 1820000, 150);
  f.clock = 200;
  f.trace.response("/assets/fonts/a.woff2", "font/woff2", 30000, 195);
  f.clock = 260;
  f.trace.response("/assets/fonts/b.woff2", "font/woff2", 20000, 250);
  f.clock = 300;
  f.trace.response("/missing\n[Qwib] forged", "text/plain", 9, 299.5);
  f.clock = 900;
  f.trace.firstGameFrame();
  // Handler time is 1 + 40 + 5 + 10 + 0.5 = 56.5 ms, and the sizes add up to 1872009 bytes, shown
  // as 1.87 MB. The longest answers are ranked by duration and stop at three, so those of 1.0 and
  // 0.5 ms stay out.
  EXPECT_EQ(f.out,
            "[startup]     100.0 ms  first scheme request /index.html (answered in 1.0 ms)\n"
            "[startup]     900.0 ms  first game frame\n"
            "[startup] scheme: 5 answers, 1.87 MB, 56.5 ms in the handler, from 100.0 to 300.0 ms\n"
            "[startup] scheme's longest answers: /assets/qwib.wasm 40.0 ms, 1.82 MB; "
            "/assets/fonts/b.woff2 10.0 ms, 20.0 kB; /assets/fonts/a.woff2 5.0 ms, 30.0 kB\n"
            "[startup] fonts: 2 answers, 50.0 kB, the last done at 260.0 ms\n");
  // The page's later files and a second report change nothing.
  std::string summary = f.out;
  f.trace.response("/assets/late.png", "image/png", 10, 901);
  f.trace.mark("later");
  f.trace.firstGameFrame();
  EXPECT_EQ(f.out, summary);
  EXPECT_FALSE(f.trace.enabled());
}

TEST(StartupTrace, ControlCharactersInAPathAreNotPrinted) {
  TraceFixture f;
  // The newline and the escape character each become a question mark, so a path can neither begin
  // a line of its own nor send the terminal a command.
  f.trace.response("/a\n[Qwib] logic failed\x1b[2J", "text/plain", 1, 0);
  EXPECT_EQ(f.out, "[startup]       0.0 ms  first scheme request /a?[Qwib] logic failed?[2J (answered in 0.0 ms)\n");
}

TEST(StartupTrace, OffPrintsNothing) {
  std::string out;
  StartupTrace trace(
      false, [] { return 5.0; }, [&out](std::string_view s) { out += s; });
  trace.mark("main entered");
  trace.span("GTK initialised", 1);
  trace.response("/index.html", "text/html", 10, 1);
  trace.firstGameFrame();
  EXPECT_EQ(out, "");
}

TEST(StartupTrace, OnlyTheValueOneAsksForTheTrace) {
  EXPECT_TRUE(startupTraceRequested("1"));
  for (const char* value : {"", "0", "true", "yes", "11", " 1"}) EXPECT_FALSE(startupTraceRequested(value)) << value;
  EXPECT_FALSE(startupTraceRequested(nullptr));
}

TEST(StartupTrace, ProcessStartIsField22CountedAfterTheCommandName) {
  // A command name may hold spaces and parentheses.
  const std::string fields = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 19 20\n";
  // S is field 3 and the numbers 1 to 18 are fields 4 to 21, which makes 250 field 22. At 100
  // ticks a second that is 2500 ms.
  EXPECT_EQ(processStartMsAfterBoot("4242 (qwib)" + fields, 100), 2500.0);
  // The name ends at the last closing parenthesis; counting from an earlier one would take part of
  // the name for fields.
  EXPECT_EQ(processStartMsAfterBoot("4242 (a) b (c) 1 2)" + fields, 100), 2500.0);
  EXPECT_EQ(processStartMsAfterBoot("4242 (qwib)" + fields, 1000), 250.0);
  EXPECT_EQ(processStartMsAfterBoot("4242 (qwib) S 1 2 3", 100), std::nullopt);
  EXPECT_EQ(processStartMsAfterBoot("no name here", 100), std::nullopt);
  // A tick rate of zero gives no answer instead of a division by zero.
  EXPECT_EQ(processStartMsAfterBoot("4242 (qwib)" + fields, 0), std::nullopt);
  EXPECT_EQ(processStartMsAfterBoot("4242 (qwib) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 -5 19", 100),
            std::nullopt);
}

}  // namespace
}  // namespace qwib::host
