/*
 * Plans one floor's enemies from command-line arguments and prints how many fall in each depth
 * band, kind and rank. runPopulateCommand reads the arguments before it touches a file, then fills
 * a FloorPopulationRequest, hands it to the planner with a seeded Random and passes the result to
 * formatPopulationCounts. That function sorts each enemy with plannedEnemyRank and
 * getDepthBandIndex. The report goes to `out`, problems go to `err`, and the returned number is
 * the exit code.
 */
#include "game/expedition/population_report.h"

#include <cmath>
#include <exception>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json.h"
#include "game/base/json_nesting.h"
#include "game/base/random.h"
#include "game/expedition/floor_plans.h"
#include "game/expedition/floor_population.h"
#include "game/world/map_data_corrections.h"
#include "game/world/map_data_decoder.h"

namespace qwib {
namespace population_report_impl {

// The position in this list is the rank's number in rankTotals and in the per-band keys, so it
// also sets the print order. The literal 4 in rankIndex, rankTotals and the totals loop must match
// its length.
constexpr std::string_view kRanks[] = {"boss", "elite", "escort", "regular"};
constexpr const char* kPopulateUsage =
    "usage: qwib-headless --populate <floor 1-9> [--night] [--now MS] [--nonce N] [--map-data FILE]\n";
constexpr std::size_t kMaxMapDataBytes = 64u * 1024 * 1024;

int rankIndex(std::string_view rank) {
  for (int i = 0; i < 4; ++i) {
    if (kRanks[i] == rank) return i;
  }
  // A name outside the list counts as regular, which keeps the result a valid index.
  return 3;
}

// The planner's host outside a game: no deadline runs, and only the first boss stays.
class StandalonePopulationHost : public FloorPopulationHost {
 public:
  double respawnSecondsLeft(std::string_view) const override { return 0; }
  void reconcileBosses(std::vector<PlannedEnemy>& enemies) override {
    bool seen = false;
    // `seen` is captured by reference so the flag holds even if the algorithm copies the
    // predicate. Of three bosses the first stays and two go; other enemies keep their order.
    std::erase_if(enemies, [&](const PlannedEnemy& e) {
      if (!e.isBoss) return false;
      if (!seen) {
        seen = true;
        return false;
      }
      return true;
    });
  }
};

int populateUsage(std::ostream& err, const std::string& problem) {
  err << "qwib-headless: " << problem << "\n" << kPopulateUsage;
  return 2;
}

bool readWhole(const std::string& file, std::string& text) {
  // Opened at the end so that tellg gives the size at once.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const std::streamoff size = in.tellg();
  // A failed tellg answers -1. The limit is checked before the resize, so an oversized file costs
  // no memory.
  if (size < 0 || static_cast<std::size_t>(size) > kMaxMapDataBytes) return false;
  in.seekg(0);
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), size);
  // A short read, as when the file shrinks meanwhile, counts as a failure.
  return !in.bad() && in.gcount() == size;
}

// `value` is overwritten even when the answer is false. With a range from 0 to 1e9, 2.5 fails the
// floor comparison and -1 the lower limit.
bool readInteger(const std::string& text, double lo, double hi, double& value) {
  value = js::stringToNumber(text);
  return std::isfinite(value) && value == std::floor(value) && value >= lo && value <= hi;
}

}  // namespace population_report_impl

// The order of the tests decides mixed cases: an elite that follows a leader is "elite", not
// "escort". A leaderSerial of 0 means no leader.
std::string_view plannedEnemyRank(const PlannedEnemy& enemy) {
  if (enemy.isBoss) return "boss";
  if (enemy.isElite) return "elite";
  if (enemy.leaderSerial != 0) return "escort";
  return "regular";
}

std::string formatPopulationCounts(const FloorPopulation& population) {
  using population_report_impl::rankIndex;
  const Rect bounds = getRunBoundsForMap(population.mapId);
  std::map<std::pair<std::string_view, int>, int> perBand[kDepthBandCount];
  int bandTotals[kDepthBandCount] = {};
  int rankTotals[4] = {};
  for (const PlannedEnemy& e : population.enemies) {
    // The band comes from originalY, not from a current position, and indexes the arrays below, so
    // it must lie within 0 to kDepthBandCount - 1.
    const int band = getDepthBandIndex(getDepthRatio(population.mapId, e.originalY, bounds));
    const int rank = rankIndex(plannedEnemyRank(e));
    // A new key starts at 0. The map sorts by kind, then by rank number, so the order of the
    // enemies doesn't affect these lines.
    ++perBand[band][{e.type, rank}];
    ++bandTotals[band];
    ++rankTotals[rank];
  }
  std::ostringstream text;
  text << "floor " << population.floor << (population.night ? " (night)" : "") << ", map " << population.mapId
       << ", floor key " << population.floorKey << ": " << population.enemies.size() << " enemies from "
       << (population.fromMapSpawns ? "the map's spawns" : "the seeded placement") << "\n";
  // An empty band still prints its "band" line with 0, while a kind and rank without enemies gets
  // no line.
  for (int b = 0; b < kDepthBandCount; ++b) {
    text << "band " << b << ": " << bandTotals[b] << "\n";
    for (const auto& [key, count] : perBand[b]) {
      text << "  " << key.first << " " << population_report_impl::kRanks[key.second] << " " << count << "\n";
    }
  }
  text << "total:";
  for (int r = 0; r < 4; ++r) text << (r ? ", " : " ") << population_report_impl::kRanks[r] << " " << rankTotals[r];
  text << "\n";
  for (const std::string& note : population.notes) text << "note: " << note << "\n";
  return text.str();
}

int runPopulateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  using population_report_impl::populateUsage;
  using population_report_impl::readInteger;
  FloorPopulationRequest request;
  double floor = 0, now = 0, nonce = 0;
  bool haveFloor = false;
  std::string mapDataFile;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--populate") {
      // The bounds check comes first, so `args[++i]` is read only if it exists; the increment also
      // keeps the loop from taking the value for an option. A repeated option overwrites the
      // earlier value.
      if (i + 1 >= args.size() || !readInteger(args[++i], 1, MAX_EXPEDITION_FLOOR, floor))
        return populateUsage(err, "--populate needs a floor from 1 to 9");
      haveFloor = true;
    } else if (arg == "--night") {
      request.night = true;
    } else if (arg == "--now") {
      // The upper limit is below 2^53, so each accepted millisecond is exact in a double and
      // survives the cast for the seed.
      if (i + 1 >= args.size() || !readInteger(args[++i], 0, 8.64e15, now))
        return populateUsage(err, "--now needs a time in milliseconds");
    } else if (arg == "--nonce") {
      if (i + 1 >= args.size() || !readInteger(args[++i], 0, 1e9, nonce))
        return populateUsage(err, "--nonce needs a whole number from 0");
    } else if (arg == "--map-data") {
      if (i + 1 >= args.size()) return populateUsage(err, "--map-data needs a file");
      mapDataFile = args[++i];
    } else {
      return populateUsage(err, "unknown argument " + arg);
    }
  }
  if (!haveFloor) return populateUsage(err, "no floor");
  // Tested after the loop because --night may come before --populate.
  if (request.night && floor != 1) return populateUsage(err, "--night is floor 1 only");
  request.floor = static_cast<int>(floor);
  request.runStartTimeMs = now;
  request.floorResetNonce = static_cast<int>(nonce);

  // Declared outside the block because request.mapObjects points into it until populate returns.
  MapObjectTable table;
  if (!mapDataFile.empty()) {
    std::string text;
    if (!population_report_impl::readWhole(mapDataFile, text)) {
      err << "qwib-headless: cannot read the map data " << mapDataFile << "\n";
      return 1;
    }
    // Nesting is measured on the raw text, before the parser sees it.
    if (!jsonNestingWithin(text, 64)) {
      err << "qwib-headless: the map data " << mapDataFile << " nests too deep\n";
      return 1;
    }
    const Json file = readJsonText(text);
    if (file.is_discarded() || !file.is_object()) {
      err << "qwib-headless: the map data " << mapDataFile << " is not a JSON object\n";
      return 1;
    }
    try {
      table = decodeMapDataFile(file);
      applyMapDataCorrections(table);
    } catch (const std::exception& e) {
      err << "qwib-headless: cannot use the map data " << mapDataFile << ": " << e.what() << "\n";
      return 1;
    }
    const auto it = table.find(getRunMapForFloor(request.floor, request.night));
    // Without an entry for this floor's map, mapObjects keeps its default, just as when no file is
    // given.
    if (it != table.end()) request.mapObjects = &it->second;
  }
  population_report_impl::StandalonePopulationHost host;
  FloorPopulationPlanner planner(host);
  // Only the start time feeds the seed; the nonce reaches the planner through the request. The
  // same arguments and map data therefore start from the same random state.
  Random random(static_cast<uint64_t>(now) ^ 0x706F70756C617465ull);
  out << formatPopulationCounts(planner.populate(request, random));
  return 0;
}

}  // namespace qwib
