#pragma once
// qwib-headless's work, callable in-process: load a save (or a new state) through
// the load sequence and print the state; with --advance or --text, run the whole
// game on the fake browser first and print its state or its text snapshot.
#include <iosfwd>
#include <string>
#include <vector>

namespace qwib {

// Exit codes: 0 done, 1 unreadable save, 2 bad arguments.
int runHeadless(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qwib
