// The mobile feed button on the fake document: its label by progress, the hold
// by pointer and by Space or Enter, and the release however the hold ends.
#include "game/companions/mobile_feed_button.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_dom.h"

namespace qwib {
namespace {

struct ButtonRig {
  FakeDom dom;
  int presses = 0, releases = 0, feeds = 0;
  MobileFeedButton button{dom, {[this] { ++presses; }, [this] { ++releases; }, [this] { ++feeds; }}};

  ButtonRig() { dom.appendHtml(dom.body(), R"(<div id="game-area"></div>)"); }
  FakeDom::Node* node() { return dom.find("mobile-feed-button"); }
  void send(std::string type, std::string key = "") {
    DomEvent e;
    e.type = std::move(type);
    e.key = std::move(key);
    dom.dispatch(*node(), std::move(e));
  }
};

TEST(MobileFeedButton, ShowsThePercentOrTheEvolveWordAndHidesWithTheView) {
  ButtonRig rig;
  rig.button.update({true, false, 42});
  ASSERT_NE(rig.node(), nullptr);
  EXPECT_EQ(rig.dom.find("mobile-evolution-actions")->parent, rig.dom.find("game-area"));
  EXPECT_EQ(rig.node()->textContent(), "HOLD TO FEED · 42%");
  EXPECT_FALSE(FakeDom::closestMatches(*rig.node(), ".is-ready"));
  rig.button.update({true, true, 100});
  EXPECT_EQ(rig.node()->textContent(), "EVOLVE");
  EXPECT_TRUE(FakeDom::closestMatches(*rig.node(), ".is-ready"));
  const int writes = rig.dom.writeCount();
  rig.button.update({true, true, 100});
  EXPECT_EQ(rig.dom.writeCount(), writes);  // unchanged: not rebuilt
  rig.button.update({false, false, 0});
  EXPECT_EQ(rig.dom.find("mobile-evolution-actions"), nullptr);
}

TEST(MobileFeedButton, PointerAndKeysHoldItAndEveryWayOfLettingGoReleases) {
  const struct {
    const char* name;
    const char* down;
    const char* downKey;
    const char* up;
    const char* upKey;
  } cases[] = {
      {"pointer up", "pointerdown", "", "pointerup", ""},
      {"pointer cancel", "pointerdown", "", "pointercancel", ""},
      {"pointer leaves", "pointerdown", "", "pointerleave", ""},
      {"space", "keydown", " ", "keyup", " "},
      {"enter", "keydown", "Enter", "keyup", "Enter"},
      {"blur while held by a key", "keydown", " ", "blur", ""},
  };
  for (const auto& c : cases) {
    ButtonRig rig;
    rig.button.update({true, false, 10});
    rig.send(c.down, c.downKey);
    EXPECT_EQ(rig.presses, 1) << c.name;
    rig.send(c.up, c.upKey);
    EXPECT_EQ(rig.releases, 1) << c.name;
    rig.send(c.up, c.upKey);
    EXPECT_EQ(rig.releases, 1) << c.name;  // released once
  }
  ButtonRig rig;
  rig.button.update({true, false, 10});
  rig.send("keydown", "a");
  EXPECT_EQ(rig.presses, 0);  // other keys do nothing
  rig.dom.click("mobile-feed-button");
  EXPECT_EQ(rig.feeds, 1);  // a click without a hold feeds once
  rig.send("pointerdown");
  rig.button.update({false, false, 0});
  EXPECT_EQ(rig.releases, 1);  // hiding it ends the hold
}

}  // namespace
}  // namespace qwib
