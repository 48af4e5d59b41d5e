// The parrot's HUD over a fake page: shown on the run maps only, the relic slot's visibility and
// picker, the hotbar's clicks and its redraw by signature, the potion cooldown, the skill-point
// badge with its prompt, and the catch popup's fade.
#include "game/ui/hud/parrot_hud.h"

#include <gtest/gtest.h>

#include "game/base/amounts.h"

#include "game/browser/browser.h"
#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_timers.h"
#include "game/data/artifact_catalogue.h"
#include "tests/ui/parrot_menu/fake_parrot_menu_host.h"

namespace qwib {
namespace {

// Drives a ParrotHud against a fake page, timers, media queries and host, so that a test sets up
// the run or the record by hand and reads the result back from the document. A test changes the
// host, calls update() or advance(), then looks elements up by id or by their data-action. Clicks
// travel the other way: they are dispatched on a node and checked in what the host recorded. The
// HUD goes on using the browser and the host after construction, so it is declared last and
// destroyed before them.
struct ParrotHudRig {
  FakeDom dom;
  FakeTimers timers;
  FakeMedia media;
  Browser browser;
  FakeParrotMenuHost host;
  int skillsOpened = 0;
  std::unique_ptr<ParrotHud> hud;

  ParrotHudRig() {
    dom.appendHtml(dom.body(), "<div id=\"game-area\"></div>");
    browser.dom = &dom;
    browser.timers = &timers;
    browser.media = &media;
    host.runMap = true;
    // 40.2 of 120 health, no potion cooldown running, and a full cooldown of 10 seconds, against
    // which the cooldown's share is measured.
    host.run = ParrotHudRunView{40.2, 120, 0, 10};
    hud = std::make_unique<ParrotHud>(browser, host, [this] { ++skillsOpened; });
  }
  FakeDom::Node* find(const std::function<bool(FakeDom::Node&)>& match) { return FakeDom::findFirst(dom.body(), match); }
  FakeDom::Node* action(const std::string& name, const std::string& id = "") {
    // An empty id matches on the action alone, so the first node in the page with that action is
    // returned; no match gives null, which several tests expect.
    return find([&](FakeDom::Node& n) {
      return n.attribute("data-action") == name && (id.empty() || n.attribute("data-item-id") == id);
    });
  }
  DomEvent dispatch(FakeDom::Node* node, const char* type, bool shift = false) {
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A missing node fails the test but still returns the undelivered event instead of
    // dereferencing null.
    EXPECT_NE(node, nullptr) << type;
    DomEvent e;
    e.type = type;
    e.shiftKey = shift;
    return node ? dom.dispatch(*node, e) : e;
  }
  void equip(const std::string& id, const std::string& name) {
    host.add(id, name);
    // Equips straight on the record, past the host's own equip call, so host.equipped stays empty
    // until a click in the HUD fills it.
    toggleParrotItemEquip(host.record, id);
  }
};

TEST(ParrotHud, ShowsOnRunMapsWithTheHealthRoundedUp) {
  ParrotHudRig r;
  r.hud->advance(0.25);
  ASSERT_TRUE(r.dom.exists(ParrotHud::kWrapperId));
  EXPECT_EQ(r.dom.inlineStyle(ParrotHud::kWrapperId, "display"), "");
  // The text rounds 40.2 up to 41, while the bar keeps the exact share: 40.2 / 120 = 33.5%, where
  // 41 / 120 would read 34.2%.
  EXPECT_EQ(r.dom.find(ParrotHud::kHealthTextId)->textContent(), "41 / 120");
  EXPECT_EQ(r.dom.inlineStyle(ParrotHud::kHealthFillId, "width"), "33.5%");
  // Late-game health reads in the game's number format, never as raw exponent text.
  r.host.run->health = 9.926327120000003e30;
  r.host.run->maxHealth = 1e31;
  r.hud->advance(0.25);
  // The expected text is built with formatNumber itself, so the test holds the HUD to the shared
  // format without fixing what that format looks like.
  EXPECT_EQ(r.dom.find(ParrotHud::kHealthTextId)->textContent(),
            formatNumber(9.926327120000003e30) + " / " + formatNumber(1e31));
  EXPECT_EQ(r.dom.find(ParrotHud::kHealthTextId)->textContent().find("e+"), std::string::npos);
  r.host.runMap = false;
  r.hud->advance(0.25);
  // Off the run maps the wrapper stays in the document and is only hidden, so its elements can
  // still be found by id.
  EXPECT_EQ(r.dom.inlineStyle(ParrotHud::kWrapperId, "display"), "none");
  EXPECT_FALSE(r.dom.exists(ParrotHud::kSkillBadgeId));
}

TEST(ParrotHud, RelicSlotShowsFromSacrificeLevelTwoOrOnceARelicIsOwned) {
  struct Case {
    double level;
    bool ownsRelic;
    bool shows;
  };
  const Case cases[] = {{0, false, false}, {1, false, false}, {2, false, true}, {0, true, true}};
  for (const Case& c : cases) {
    // A new rig for each case, since a relic added to the host would otherwise make the later
    // cases show the slot too.
    ParrotHudRig r;
    r.host.mythicLevel = c.level;
    if (c.ownsRelic) r.host.add("relic1", "Heart of the Veil");
    r.hud->update();
    EXPECT_EQ(r.action("parrot-hud-relic") != nullptr, c.shows) << c.level << " " << c.ownsRelic;
  }
}

TEST(ParrotHud, RelicPickerListsTheBestCopyAndEquipsIt) {
  ParrotHudRig r;
  r.host.mythicLevel = 3;  // awakened: r doubles
  r.host.add("v1", "Heart of the Veil").infusionLevel = 1;
  r.host.add("v5", "Heart of the Veil").infusionLevel = 5;
  r.hud->update();
  r.dispatch(r.action("parrot-hud-relic"), "click");
  ASSERT_TRUE(r.dom.exists(ParrotHud::kRelicPickerId));
  // Two copies of the same relic make one row: the copy with infusion 5 stands for both, and the
  // one with infusion 1 gets no button.
  EXPECT_EQ(r.action("parrot-hud-relic-choose", "v1"), nullptr);
  FakeDom::Node* best = r.action("parrot-hud-relic-choose", "v5");
  ASSERT_NE(best, nullptr);
  // r = (1 + 0.12 x 5) x 2 = 3.2: x3.40 DMG, x1.48 ATK SPEED.
  EXPECT_NE(best->textContent().find("\u00d73.40"), std::string::npos) << best->textContent();
  // Both figures follow from r = 3.2: 1 + 0.75 x 3.2 = 3.40 and 1 + 0.15 x 3.2 = 1.48. The weaker
  // copy has r = (1 + 0.12) x 2 = 2.24 and would show less.
  EXPECT_NE(best->textContent().find("\u00d71.48"), std::string::npos);
  r.dispatch(best, "click");
  EXPECT_EQ(r.host.equipped, std::vector<std::string>{"v5"});
  EXPECT_FALSE(r.dom.exists(ParrotHud::kRelicPickerId));
  // Off the run maps the picker closes.
  r.dispatch(r.action("parrot-hud-relic"), "click");
  r.host.runMap = false;
  r.hud->advance(0.25);
  EXPECT_FALSE(r.hud->isRelicPickerOpen());
}

TEST(ParrotHud, HotbarActsLikeTheGridAndRedrawsOnlyWhenItChanged) {
  ParrotHudRig r;
  r.equip("a1", "Crow Feather");
  r.equip("p1", "Minor Healing Potion");
  r.hud->update();
  FakeDom::Node* hotbar = r.dom.find(ParrotHud::kHotbarId);
  ASSERT_FALSE(hotbar->children.empty());
  // The node's address serves as the mark of a redraw: rebuilding the hotbar would put a new node
  // in this place, so the same pointer after a second update() means that nothing was rebuilt.
  FakeDom::Node* first = hotbar->children.front().get();
  r.hud->update();
  EXPECT_EQ(hotbar->children.front().get(), first) << "redrawn without a change";

  r.dispatch(r.action("parrot-item", "p1"), "click");
  EXPECT_EQ(r.host.potionsUsed, 1);
  // Each button is looked up again before it is used, because an earlier click may have redrawn
  // the hotbar and left an old pointer dangling.
  r.dispatch(r.action("parrot-item", "a1"), "contextmenu");
  EXPECT_EQ(r.host.locked, std::vector<std::string>{"a1"});
  r.dispatch(r.action("parrot-item", "a1"), "click");
  EXPECT_EQ(r.host.equipped, std::vector<std::string>{"a1"});
  // No update() runs between the click and this check, so the click itself has to redraw the
  // hotbar.
  EXPECT_EQ(r.action("parrot-item", "a1"), nullptr) << "the unequipped item stayed on the hotbar";
}

TEST(ParrotHud, PotionCooldownFillsItsShareWithTheSecondsLeft) {
  ParrotHudRig r;
  r.equip("p1", "Minor Healing Potion");
  r.host.run->potionCooldown = 2.5;
  r.hud->update();
  // 2.5 of 10 seconds is 25.0%, and the text shows whole seconds, so 2.5 reads 3. At zero the text
  // is empty rather than "0".
  EXPECT_EQ(r.dom.inlineStyle(ParrotHud::kCooldownId, "height"), "25.0%");
  EXPECT_EQ(r.dom.find(ParrotHud::kCooldownId)->textContent(), "3");
  r.host.run->potionCooldown = 0;
  r.hud->update();
  EXPECT_EQ(r.dom.find(ParrotHud::kCooldownId)->textContent(), "");
}

TEST(ParrotHud, SkillBadgeOpensTheSkillsAndItsPromptShowsUntilSeen) {
  ParrotHudRig r;
  r.host.record.skillPoints = 12;
  r.host.promptTriggered = true;
  r.hud->update();
  ASSERT_TRUE(r.dom.exists(ParrotHud::kSkillBadgeId));
  EXPECT_NE(r.dom.find(ParrotHud::kSkillBadgeId)->textContent().find("+30/m"), std::string::npos);
  EXPECT_TRUE(r.dom.exists(ParrotHud::kSpendPromptId));
  r.hud->updateSkillPointBadge(true);
  EXPECT_TRUE(r.dom.hasClass(ParrotHud::kSkillBadgeId, "sp-gain"));
  r.dispatch(r.dom.find(ParrotHud::kSkillBadgeId), "click");
  // The click does two things: it tells the host that the prompt was seen and it calls the rig's
  // callback once. The prompt goes at the next update() although the test leaves promptTriggered
  // set.
  EXPECT_TRUE(r.host.promptSeen);
  EXPECT_EQ(r.skillsOpened, 1);
  r.hud->update();
  EXPECT_FALSE(r.dom.exists(ParrotHud::kSpendPromptId));
}

TEST(ParrotHud, DamageNumbersRiseAndFadeInTheirLanesOrFadeInPlace) {
  for (const bool reducedMotion : {false, true}) {
    ParrotHudRig r;
    r.media.setMatches(Media::kReducedMotion, reducedMotion);
    // Each entry is the text, the colour, the progress from 0 to 1 and the duration in seconds.
    r.host.numbers = {{"7", "#fb7185", 0, 0.8}, {"12", "#fb7185", 0.5, 0.8}};
    r.hud->advance(0.016);
    const std::vector<FakeDom::Node*> spans = r.dom.find(ParrotHud::kDamageLayerId)->elementChildren();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0]->textContent(), "7");
    EXPECT_EQ(spans[1]->attribute("class"), reducedMotion ? "parrot-hud-damage-number still" : "parrot-hud-damage-number");
    const std::string first = spans[0]->attribute("style").value_or("");
    const std::string second = spans[1]->attribute("style").value_or("");
    EXPECT_NE(first.find("left:50%"), std::string::npos) << first;
    EXPECT_NE(second.find("left:34%"), std::string::npos) << second;
    // Half-way through its 0.8 s, the second starts its animation 0.4 s in.
    EXPECT_NE(second.find("animation-duration:0.80s;animation-delay:-0.40s"), std::string::npos) << second;
    // The numbers moving on is the style sheet's work: no write until one comes or goes.
    const int writes = r.dom.writeCount();
    r.host.numbers[0].progress = 0.2;
    r.host.numbers[1].progress = 0.7;
    r.hud->advance(0.016);
    // Progress 0.7 would give a delay of -0.56s, but the browser's animation has already moved
    // there by itself, so the style written at the start must stand.
    EXPECT_EQ(r.dom.writeCount(), writes) << "a layer whose numbers only moved was rewritten";
    r.host.numbers.push_back({"3", "#fb7185", 0, 0.8});
    r.hud->advance(0.016);
    EXPECT_EQ(r.dom.find(ParrotHud::kDamageLayerId)->elementChildren().size(), 3u);
    r.host.numbers.clear();
    r.hud->advance(0.016);
    EXPECT_TRUE(r.dom.find(ParrotHud::kDamageLayerId)->elementChildren().empty());
  }
}

TEST(ParrotHud, CatchPopupFadesAfterFourSecondsAndANewOneReplacesIt) {
  ParrotHudRig r;
  const ArtifactDefinition* feather = findArtifactByName("Crow Feather");
  ASSERT_NE(feather, nullptr);
  r.hud->showArtifactCatchPopup(*feather);
  ASSERT_TRUE(r.dom.exists(ParrotHud::kCatchPopupId));
  r.timers.advance(3000);
  r.hud->showArtifactCatchPopup(*feather);
  // 6 seconds after the first popup and 3 after the second: the first one's four seconds have run
  // out, the second one's have not.
  r.timers.advance(3000);
  EXPECT_TRUE(r.dom.exists(ParrotHud::kCatchPopupId)) << "the first popup's timer removed the second";
  // The second popup is now 4.1 seconds old and fading; 500 ms later it has left the document.
  r.timers.advance(1100);
  EXPECT_EQ(r.dom.inlineStyle(ParrotHud::kCatchPopupId, "opacity"), "0");
  r.timers.advance(500);
  EXPECT_FALSE(r.dom.exists(ParrotHud::kCatchPopupId));
}

}  // namespace
}  // namespace qwib
