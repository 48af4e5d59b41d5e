/*
 * Runs the populate command in process, with string streams in place of the console, and checks
 * its exit code and printed text. Good arguments must give a repeatable report of a floor's
 * enemies, and bad ones an error with no report.
 */
#include "game/expedition/population_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/expedition/floor_population.h"

namespace qwib {
namespace {

struct PopulateResult {
  // The exit status: 0 for a report, 2 for wrong arguments, 1 when the map data cannot be used.
  int code;
  std::string out, err;
};

PopulateResult runPopulate(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int code = runPopulateCommand(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(PopulateCommand, PrintsCountsPerBandKindAndRank) {
  const PopulateResult r = runPopulate({"--populate", "2", "--now", "1765000000000"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream lines(r.out);
  std::string header;
  std::getline(lines, header);
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the line.
  EXPECT_EQ(header.rfind("floor 2, map 7, floor key 2: ", 0), 0u) << header;
  EXPECT_NE(header.find("from the seeded placement"), std::string::npos);
  for (const char* part : {"\nband 0: ", "\nband 4: ", "\n  witch boss 1\n", "\n  ghoul escort 2\n",
                           "\ntotal: boss 1, elite 2, "}) {
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
  }
  // The placement depends only on the arguments: the same floor and time repeat it exactly, and
  // another nonce changes it.
  EXPECT_EQ(runPopulate({"--populate", "2", "--now", "1765000000000"}).out, r.out) << "the same run prints the same";
  EXPECT_NE(runPopulate({"--populate", "2", "--now", "1765000000000", "--nonce", "1"}).out, r.out);

  const PopulateResult night = runPopulate({"--night", "--populate", "1"});
  ASSERT_EQ(night.code, 0) << night.err;
  EXPECT_EQ(night.out.rfind("floor 1 (night), map 32, floor key 10: ", 0), 0u) << night.out;
  EXPECT_NE(night.out.find("  ice-fire-guardian boss 1\n"), std::string::npos) << night.out;
}

TEST(PopulateCommand, RefusesBadArguments) {
  // Night exists for floor 1 but not for floor 2, and is no command without a floor.
  const std::vector<std::vector<std::string>> bad = {
      {"--populate"},           {"--populate", "0"},         {"--populate", "12"},
      {"--populate", "NaN"},    {"--populate", "2.5"},        {"--populate", "2", "--night"},
      {"--populate", "1", "--now", "-4"}, {"--populate", "1", "--bogus"}, {"--night"},
  };
  for (const auto& args : bad) {
    const PopulateResult r = runPopulate(args);
    EXPECT_EQ(r.code, 2) << args.size();
    EXPECT_NE(r.err.find("usage: qwib-headless --populate"), std::string::npos);
    EXPECT_TRUE(r.out.empty());
  }
  const PopulateResult missing = runPopulate({"--populate", "1", "--map-data", "/nonexistent/map-data.json"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot read the map data"), std::string::npos);

  const std::string file = testing::TempDir() + "populate_bad_map_data.json";
  // The temporary stream closes at the end of this statement, so the cut-off JSON is on disk
  // before the command reads it.
  std::ofstream(file) << "[1, 2";
  const PopulateResult broken = runPopulate({"--populate", "1", "--map-data", file});
  EXPECT_EQ(broken.code, 1);
  EXPECT_NE(broken.err.find("is not a JSON object"), std::string::npos);
}

}  // namespace
}  // namespace qwib
