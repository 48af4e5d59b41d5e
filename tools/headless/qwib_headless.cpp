// qwib-headless: the game's state logic without a browser.
//
//   qwib-headless [--now MS] <save file>   load a save (save text or plain JSON), run the
//                                          load normalisation and print the state as JSON
//   qwib-headless [--now MS] --default     print a new state
//
// MS is the epoch time the load runs at (default: the current time); it also seeds
// the normalisers' random draws, so a given MS always prints the same text.
// Exit codes: 0 done, 1 unreadable save, 2 bad arguments.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "game/core/js_text.h"
#include "game/core/saved_state.h"
#include "game/core/state_load.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"

namespace {

int usage(const std::string& problem) {
  std::cerr << "qwib-headless: " << problem << "\n"
            << "usage: qwib-headless [--now MS] (<save file> | --default)\n";
  return 2;
}

int unreadable(const std::string& file, const std::string& why) {
  std::cerr << "qwib-headless: cannot load " << file << ": " << why << "\n";
  return 1;
}

// The file's text, or false (with `why`) when it cannot be read or is over the save limit.
bool readSaveFile(const std::string& file, std::string& text, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "cannot open the file";
    return false;
  }
  text.resize(qwib::kMaxSaveTextBytes + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    why = "cannot read the file";
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > qwib::kMaxSaveTextBytes) {
    why = "save_text_too_large";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  double nowMs = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  bool makeDefault = false;
  std::string file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--now") {
      if (i + 1 >= argc) return usage("--now needs a time in milliseconds");
      const double value = qwib::js::stringToNumber(argv[++i]);
      if (!(value >= 0 && value <= 8.64e15)) return usage("--now needs a time in milliseconds");
      nowMs = value;
    } else if (arg == "--default") {
      makeDefault = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (file.empty()) {
      file = arg;
    } else {
      return usage("one save file at a time");
    }
  }
  if (makeDefault == !file.empty()) return usage(makeDefault ? "--default takes no save file" : "no save file");

  qwib::LoadOptions options;
  options.entry = qwib::LoadEntry::Constructor;
  options.env.nowMs = nowMs;

  if (makeDefault) {
    std::cout << qwib::stateToText(qwib::createDefaultState(options.env)) << "\n";
    return 0;
  }

  std::string text;
  std::string why;
  if (!readSaveFile(file, text, why)) return unreadable(file, why);
  qwib::Json loaded;
  try {
    loaded = qwib::parseSaveJson(text);
  } catch (const qwib::SaveError& e) {
    return unreadable(file, e.what());
  }
  if (!loaded.is_object()) return unreadable(file, "save_not_an_object");
  const qwib::GameState state = qwib::loadSavedState(loaded, options);
  std::cout << qwib::stateToText(state) << "\n";
  return 0;
}
