/*
 * Drives the station tooltips through a fake host and checks both the wording and the show and
 * hide calls. The rig holds facts by card id and hands the tooltips callbacks that read those
 * facts, look up text, format numbers and log what is shown or hidden. The first test asks for a
 * card's content directly; the second moves a pointer between cards with hover and compares the
 * log. Facts must be filled in before the call that reads them, since the callbacks look them up
 * on demand.
 */
#include "game/field/station_tooltips.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qwib {
namespace {

struct TooltipRig {
  std::map<std::string, StationTooltipFacts> facts;
  std::vector<std::string> events;
  // Declared last so that facts and events exist before it. The callbacks keep the rig's address,
  // so a rig must stay where it was built and not be copied or moved.
  StationTooltips tips{host()};

  StationTooltipHost host() {
    StationTooltipHost h;
    h.facts = [this](std::string_view id) {
      auto it = facts.find(std::string(id));
      // An unknown id yields default facts; this is what d_not_in_catalogue feeds in, and it must
      // produce no tooltip.
      return it == facts.end() ? StationTooltipFacts{} : it->second;
    };
    h.text = [](std::string_view key) {
      static const std::map<std::string, std::string, std::less<>> texts = {
          {"misc.stationFishCount", "Caught: {have} / {need}"},
          {"misc.goldenCascadeBest", "Best {best} ({rate})"},
          {"misc.goldenCascadeNext", "Next {payout} ({rate})"},
      };
      auto it = texts.find(key);
      // A key without a text comes back as itself, so expectations such as currencies.dungeonKey
      // are raw keys and just the lines with placeholders need an entry above.
      return it == texts.end() ? std::string(key) : it->second;
    };
    h.formatNum = [](double v) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "%g", v);
      return std::string(buf);
    };
    h.show = [this](const StationTooltip& t, double x, double y) {
      std::string e = "show " + t.title;
      for (const std::string& line : t.lines) e += " | " + line;
      events.push_back(e + " @" + std::to_string(int(x)) + "," + std::to_string(int(y)));
    };
    h.hide = [this] { events.push_back("hide"); };
    return h;
  }
};

StationTooltipFacts priced(std::string currency, double cost, bool affordable) {
  StationTooltipFacts f;
  f.name = "NODE";
  f.costCurrency = std::move(currency);
  f.cost = cost;
  f.affordable = affordable;
  return f;
}

TEST(StationTooltips, ExplainAMissingCurrencyTheCascadeAndTheBridge) {
  TooltipRig rig;
  StationTooltipFacts fish = priced("salmon", 40, false);
  fish.isFishSpecies = true;
  fish.fishName = "Salmon";
  // Expected in the tooltip as 12: the fraction has to be gone before formatNum, as %g would print
  // 12.7.
  fish.fishHave = 12.7;
  rig.facts["d_fish_node"] = fish;
  StationTooltipFacts fishdex = fish;
  fishdex.fishdexOpens = true;
  rig.facts["d_fish_dex"] = fishdex;
  rig.facts["d_fish_enough"] = [&] {
    StationTooltipFacts f = fish;
    f.affordable = true;
    return f;
  }();
  rig.facts["d_key_node"] = priced("strange_key", 1, false);
  rig.facts["d_book_node"] = priced("archivist_book", 1, false);
  rig.facts["d_book_owned"] = [] {
    StationTooltipFacts f = priced("archivist_book", 1, false);
    f.maxed = true;
    return f;
  }();
  rig.facts["d_plain"] = priced("popcorn", 100, false);
  StationTooltipFacts cascade = priced("goldenFeathers", 1000, true);
  cascade.name = "GOLDEN CASCADE";
  // The expected rates match payout over the cost of 1000: 5000 gives 5 and 8000 gives 8.
  cascade.cascadeBestReqwib = 5000;
  cascade.potentialReqwib = 8000;
  rig.facts["d_golden_rain"] = cascade;
  cascade.potentialReqwib = 10;  // a Reqwib now would not beat the best
  rig.facts["d_golden_rain_low"] = cascade;
  // Affordable, yet it still explains itself, unlike the affordable fish card.
  rig.facts["d_unlock_evolve"] = priced("popcorn", 1e8, true);

  const struct {
    const char* id;
    const char* title;
    std::vector<std::string> lines;  // empty: no tooltip
  } cases[] = {
      {"d_fish_node", "Salmon", {"Caught: 12 / 40"}},
      {"d_fish_dex", "Salmon", {"Caught: 12 / 40", "misc.clickToViewInFishdex"}},
      {"d_fish_enough", "", {}},
      {"d_key_node", "currencies.dungeonKey", {"misc.stationDungeonKeyHint"}},
      {"d_book_node", "misc.artifact_name_archivist_book", {"misc.stationArchivistBookHint"}},
      {"d_book_owned", "", {}},
      {"d_plain", "", {}},  // popcorn needs no explaining
      {"d_golden_rain", "GOLDEN CASCADE", {"Best 5000 (5)", "Next 8000 (8)"}},
      {"d_unlock_evolve", "NODE", {"misc.evolveBridgeHint"}},
      {"d_not_in_catalogue", "", {}},
  };
  for (const auto& c : cases) {
    const std::optional<StationTooltip> t = rig.tips.content(c.id);
    if (c.lines.empty()) {
      EXPECT_FALSE(t) << c.id;
      continue;
    }
    // Ends the test here on an empty result, since the next lines dereference it.
    ASSERT_TRUE(t) << c.id;
    EXPECT_EQ(t->title, c.title) << c.id;
    EXPECT_EQ(t->lines, c.lines) << c.id;
  }
  // The cascade's "next" shows only when a Reqwib now beats the best ("d_golden_rain" by id).
  rig.facts["d_golden_rain"] = rig.facts["d_golden_rain_low"];
  EXPECT_EQ(rig.tips.content("d_golden_rain")->lines, std::vector<std::string>{"Best 5000 (5)"});
}

TEST(StationTooltips, ShowWhileThePointerIsOnACardThatExplainsAndHideOnLeaving) {
  TooltipRig rig;
  rig.facts["d_key_node"] = priced("strange_key", 1, false);
  rig.facts["d_plain"] = priced("popcorn", 100, false);
  rig.tips.hover("d_plain", 10, 10);  // nothing to say, nothing shown yet: no hide either
  rig.tips.hover("d_key_node", 100, 200);
  rig.tips.hover("d_key_node", 105, 201);  // follows the pointer
  rig.tips.hover("d_plain", 400, 200);
  // The plain card has already hidden the tooltip, so leaving must not log a second hide.
  rig.tips.hover("", 900, 900);
  EXPECT_EQ(rig.events, (std::vector<std::string>{
                            "show currencies.dungeonKey | misc.stationDungeonKeyHint @100,200",
                            "show currencies.dungeonKey | misc.stationDungeonKeyHint @105,201",
                            "hide",
                        }));
  EXPECT_TRUE(rig.tips.shownFor().empty());
}

}  // namespace
}  // namespace qwib
