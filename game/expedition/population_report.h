#pragma once
// A planned floor population in numbers, for people and tools: counts per depth band, kind and rank
// (boss, elite, escort, regular), and the `qwib-headless --populate` command that prints them.
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct FloorPopulation;
struct PlannedEnemy;

// "boss", "elite", "escort" (follows a leader) or "regular".
std::string_view plannedEnemyRank(const PlannedEnemy& enemy);

// One header line, then per band its count and a line per kind and rank (kinds in name order), then
// the totals per rank and the notes. The same population always gives the same text.
std::string formatPopulationCounts(const FloorPopulation& population);

// qwib-headless --populate <floor> [--night] [--now MS] [--nonce N] [--map-data FILE]: plans the
// floor (the run started at MS, default 0, re-rolled N times) on the maps of an initial map data
// file, or on an open map without one, and prints formatPopulationCounts. Exit codes: 0 done,
// 1 unreadable map data, 2 bad arguments.
int runPopulateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qwib
