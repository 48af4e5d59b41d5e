// The clerk's window: its buttons act through their data-* values, and a claim over the bonus
// limit asks which running bonus to replace (Escape backs out of the choice first).
#include <gtest/gtest.h>

#include <map>

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/data/fish_ids.h"
#include "game/fishing/aquarium_state.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_market_contracts_window.h"

namespace qwib {
namespace {

// Two hours into day 300 of the market's clock.
constexpr double kWindowTestNow = 300 * FISH_MARKET_DAY_MS + 7200000;

// A whole window over a fake DOM, with the market record and fish stock held in memory. The
// callbacks capture this, so a desk must not be moved once built. Members die in reverse order, so
// window goes before the manager and browser it was given.
struct ClerkDesk {
  FakeDom dom;
  Browser browser;
  Json record = createDefaultMarketState();
  std::map<std::string, double> stock;
  std::vector<FishMarketResult> floated;
  std::unique_ptr<FishMarketManager> manager;
  std::unique_ptr<FishMarketContractsWindow> window;

  ClerkDesk() {
    browser.dom = &dom;
    dom.createElement(Dom::kBody, "div", "game-area");
    // Stamped as unlocked by hand, since this host sets no milestone callback.
    record["unlockedAt"] = 1;
    record["contractReputationXp"] = 1100;  // rank 5: four slots, four bonuses
    FishMarketHost h;
    h.market = [this]() -> Json& { return record; };
    h.nowMs = [] { return kWindowTestNow; };
    h.discoveredFish = [](bool shiny) {
      std::vector<std::string> ids;
      if (!shiny)
        for (size_t i = 0; i < 40; ++i) ids.push_back(FISH_CATALOGUE[i].id);
      return ids;
    };
    // Checks for the key first, so asking about an absent fish gives 0 without adding an entry.
    h.inventoryCount = [this](std::string_view id) { return stock.count(std::string(id)) ? stock[std::string(id)] : 0.0; };
    h.consumeInventory = [this](std::string_view id, double n) { stock[std::string(id)] -= n; };
    manager = std::make_unique<FishMarketManager>(std::move(h));
    FishMarketContractsWindowHost wh;
    wh.showResult = [this](const FishMarketResult& r) { floated.push_back(r); };
    window = std::make_unique<FishMarketContractsWindow>(browser, *manager, std::move(wh));
  }
  // Walks the window's tree depth first, so the result keeps document order and at(1) is the
  // second such button. A window that isn't in the DOM gives an empty list.
  std::vector<FakeDom::Node*> buttons(std::string_view action) {
    std::vector<FakeDom::Node*> out;
    FakeDom::Node* root = dom.find(FishMarketContractsWindow::kWindowId);
    if (!root) return out;
    // A std::function, since a lambda held in auto can't call itself by name.
    std::function<void(FakeDom::Node&)> walk = [&](FakeDom::Node& n) {
      if (n.attribute("data-action") == std::string(action)) out.push_back(&n);
      for (auto& c : n.children) walk(*c);
    };
    walk(*root);
    return out;
  }
  void press(FakeDom::Node* n) { dom.dispatch(*n, DomEvent{.type = "click"}); }
};

TEST(FishMarketContractsWindowTest, AFullClaimAsksWhichBonusToReplace) {
  ClerkDesk desk;
  const double later = kWindowTestNow + 3600000;
  // Four running bonuses fill the rank 5 limit. Different source ids and expiries 1 ms apart keep
  // them distinct.
  for (int i = 0; i < 4; ++i)
    desk.record["activeContractBuffs"]["xp_mult"].push_back(
        Json{{"value", 0.1 * (i + 1)}, {"expiresAt", later + i}, {"sourceContractId", "fc_1_0_" + std::to_string(i) + "_a"}, {"rarity", "rare"}});
  desk.window->open();
  ASSERT_EQ(desk.buttons("fm-accept").size(), 3u);
  desk.press(desk.buttons("fm-accept")[0]);
  ASSERT_EQ(desk.floated.back().message, "fishMarket.messages.contractAccepted");
  const FishContract contract = desk.manager->acceptedContracts().at(0);
  // Stocks exactly the variants and amounts asked for, so missing fish can't be what holds the
  // claim back.
  for (const auto& r : contract.requirements) desk.stock[r.shiny ? toShinyFishId(r.fishId) : r.fishId] = r.count;

  desk.press(desk.buttons("fm-claim").at(0));
  EXPECT_EQ(desk.buttons("fm-replace").size(), 4u);
  EXPECT_EQ(desk.manager->acceptedContracts().size(), 1u);  // nothing claimed yet
  EXPECT_TRUE(desk.window->handleEscape());                // the choice goes, the window stays
  EXPECT_TRUE(desk.window->isOpen());
  EXPECT_TRUE(desk.buttons("fm-replace").empty());

  desk.press(desk.buttons("fm-claim").at(0));
  // The second of the four choices is the bonus from fc_1_0_1_a. It leaves and the reward takes
  // its place, so the count stays 4.
  desk.press(desk.buttons("fm-replace").at(1));
  EXPECT_EQ(desk.floated.back().message, "fishMarket.messages.contractComplete");
  EXPECT_TRUE(desk.manager->acceptedContracts().empty());
  EXPECT_EQ(desk.manager->getActiveContractBuffCount(), 4);
  for (const auto& b : desk.manager->activeContractBuffs()) EXPECT_NE(b.sourceContractId, "fc_1_0_1_a");
  EXPECT_TRUE(desk.window->handleEscape());
  EXPECT_FALSE(desk.window->isOpen());
}

TEST(FishMarketContractsWindowTest, AButtonNamingNoContractIsRefused) {
  ClerkDesk desk;
  desk.window->open();
  FakeDom::Node* accept = desk.buttons("fm-accept").at(0);
  // The press must look the id up among the offers: a value that matches none ends in a refusal
  // message and accepts nothing.
  accept->setAttribute("data-contract", "fc_0_0_0_\"><script>x</script>");
  desk.press(accept);
  EXPECT_EQ(desk.floated.back().message, "fishMarket.messages.contractExpired");
  EXPECT_TRUE(desk.manager->acceptedContracts().empty());
  desk.press(desk.buttons("fm-reroll").at(0));
  EXPECT_EQ(desk.floated.back().message, "fishMarket.messages.noRerolls");
}

}  // namespace
}  // namespace qwib
