/*
 * Turns the command line into one of two runs. The short one passes a parsed save, or a new
 * default state, straight to the state code and prints it. The other builds a fake page, puts the
 * save's raw text in its local storage and lets the game load it by itself before time is
 * advanced. Arguments and the save are checked before either run, so a bad input prints nothing to
 * the normal output.
 */
#include "game/app/headless/headless_run.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "game/base/js_text.h"
#include "game/core/game.h"
#include "game/diagnostics/profiler.h"
#include "game/app/headless/fake_page.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"
#include "game/state/saved_state.h"
#include "game/state/state_load.h"

namespace qwib {

namespace {

constexpr const char* kUsage = "usage: qwib-headless [--now MS] [--advance MS] [--text] (<save file> | --default)\n";

int usage(std::ostream& err, const std::string& problem) {
  err << "qwib-headless: " << problem << "\n" << kUsage;
  return 2;
}

int unreadable(std::ostream& err, const std::string& file, const std::string& why) {
  err << "qwib-headless: cannot load " << file << ": " << why << "\n";
  return 1;
}

// The file's text, or false (with `why`) when it cannot be read or is over the save limit.
bool readSaveFile(const std::string& file, std::string& text, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open the file";
    return false;
  }
  // Asks for one byte more than the limit, so an oversized file shows itself without being read
  // whole.
  text.resize(kMaxSaveTextBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reaching the end early sets only the eof and fail bits, which is normal for a shorter file;
  // bad() reports a real read error.
  if (in.bad()) {
    why = "cannot read the file";
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxSaveTextBytes) {
    why = "save_text_too_large";
    return false;
  }
  return true;
}

bool readMs(const std::string& text, double limit, double& value) {
  value = js::stringToNumber(text);
  // Text that converts to NaN fails both comparisons and is refused. The value is overwritten even
  // then, so callers must stop on false.
  return value >= 0 && value <= limit;
}

}  // namespace

int runHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  double nowMs = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  bool makeDefault = false;
  bool runGame = false;
  bool printText = false;
  double advanceMs = 0;
  std::string file;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--now") {
      // The increment consumes the option's value, so the loop doesn't take it for a file name.
      // The limit is the largest time a JavaScript Date can hold.
      if (i + 1 >= args.size() || !readMs(args[++i], 8.64e15, nowMs))
        return usage(err, "--now needs a time in milliseconds");
    } else if (arg == "--advance") {
      // A day of game time at most: each 16.7 ms is one tick.
      if (i + 1 >= args.size() || !readMs(args[++i], 86400000, advanceMs))
        return usage(err, "--advance needs a duration in milliseconds (at most 86400000)");
      // Set whatever the duration, so --advance 0 still runs the game.
      runGame = true;
    } else if (arg == "--text") {
      printText = true;
      runGame = true;
    } else if (arg == "--default") {
      makeDefault = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage(err, "unknown option " + arg);
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage(err, "one save file at a time");
    }
  }
  // True when both or neither are given: --default with a file makes both sides true, and no input
  // at all makes both false.
  if (makeDefault == !file.empty()) return usage(err, makeDefault ? "--default takes no save file" : "no save file");

  std::string text;
  if (!makeDefault) {
    std::string why;
    if (!readSaveFile(file, text, why)) return unreadable(err, file, why);
    Json loaded;
    try {
      loaded = parseSaveJson(text);
    } catch (const SaveError& e) {
      return unreadable(err, file, e.what());
    }
    // Valid JSON such as an array parses without an error but is no save.
    if (!loaded.is_object()) return unreadable(err, file, "save_not_an_object");
    if (!runGame) {
      LoadOptions options;
      options.env.nowMs = nowMs;
      out << stateToText(loadSavedState(loaded, options)) << "\n";
      return 0;
    }
  } else if (!runGame) {
    StateEnvironment env;
    env.nowMs = nowMs;
    out << stateToText(createDefaultState(env)) << "\n";
    return 0;
  }

  // The whole game on the fake browser, the save in its storage as a page would have it.
  auto page = std::make_unique<FakePage>();
  // The clock, the images and the stored save are all set before the game is built and started, so
  // it finds them in place from its first step.
  page->timers.setWallClock(nowMs);
  page->serveSheets();
  if (!makeDefault) page->storage.area(StorageArea::Local).items[std::string(kSaveStorageKey)] = text;
  Profiler profiler;
  GameOptions options;
  options.profiler = &profiler;
  // Seeding from the start time means that repeating --now repeats the seed; without it the seed
  // follows the system clock.
  options.randomSeed = static_cast<uint64_t>(nowMs);
  Game game(page->browser, std::move(options));
  game.start();
  if (!page->finishLoading(game)) {
    err << "qwib-headless: the game's assets did not finish loading\n";
    return 1;
  }
  // With --text alone this advances by 0 ms, so the snapshot shows the game as it stands once
  // loading is done.
  game.advanceTime(advanceMs);
  out << (printText ? game.renderGameToText() : stateToText(game.state())) << "\n";
  return 0;
}

}  // namespace qwib
