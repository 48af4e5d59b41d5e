// qwib-headless: the game without a browser.
//
//   qwib-headless [--now MS] <save file>   load a save (save text or plain JSON), run the
//                                          load normalisation and print the state as JSON
//   qwib-headless [--now MS] --default     print a new state
//   --advance MS                           run the game on the fake browser for MS of
//                                          game clock (advanceTime) and print its state
//   --text                                 print render_game_to_text instead of the state
//   qwib-headless --populate <floor> [--night] [--now MS] [--nonce N] [--map-data FILE]
//                                          plan an expedition floor's enemies (the run started
//                                          at MS, re-rolled N times, on the maps of an initial
//                                          map data file) and print their counts per depth
//                                          band, kind and rank
//
// MS is the epoch time the load runs at (default: the current time); it also seeds
// the random draws, so a given MS always prints the same text.
// Exit codes: 0 done, 1 unreadable save, 2 bad arguments.
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "game/app/headless/headless_run.h"
#include "game/expedition/population_report.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (std::find(args.begin(), args.end(), "--populate") != args.end()) {
    return qwib::runPopulateCommand(args, std::cout, std::cerr);
  }
  return qwib::runHeadless(args, std::cout, std::cerr);
}
