/*
 * Builds the step lists of four plain story scripts in the form
 * TutorialManager::showGuidedTutorial takes. Each call translates the texts into new steps, so a
 * list keeps the language it was built in.
 */
#include "game/tutorial/tutorial_scripts.h"

#include "game/i18n/localization.h"

namespace qwib {

namespace {

// Leaves the other fields at their defaults: no target and no gate, other input held back, and a
// button label the manager picks by the step's position unless the caller sets one.
GuidedTutorialStep storyBox(const char* title, const char* body) {
  GuidedTutorialStep s;
  s.title = translateText(title);
  s.body = translateText(body);
  return s;
}

}  // namespace

std::vector<GuidedTutorialStep> expeditionFloorOneSteps() {
  GuidedTutorialStep s = storyBox("tutorial.expeditionParrotTitle", "tutorial.expeditionParrotDesc");
  s.buttonLabel = translateText("tutorial.letsGo");
  return {s};
}

std::vector<GuidedTutorialStep> fishMarketTutorialSteps() {
  return {storyBox("tutorial.fishMarketWelcomeTitle", "tutorial.fishMarketWelcomeDesc"),
          storyBox("tutorial.fishMarketBaitsTitle", "tutorial.fishMarketBaitsDesc"),
          storyBox("tutorial.fishMarketContractsTitle", "tutorial.fishMarketContractsDesc")};
}

std::vector<GuidedTutorialStep> desertMeadowDialogueSteps() {
  std::vector<GuidedTutorialStep> steps{storyBox("misc.desertAccessTitle", "misc.desertAccessDesc"),
                                        storyBox("misc.nextStepTitle", "misc.nextStepDesc"),
                                        storyBox("misc.nextStepTitle", "misc.nextStepArrowDesc")};
  steps.back().buttonLabel = translateText("tutorial.letsGo");
  return steps;
}

std::vector<GuidedTutorialStep> sacrificeRoomSteps(const std::string& firstThreshold) {
  GuidedTutorialStep milestone = storyBox("misc.milestoneRuleTitle", "misc.milestoneRuleDesc");
  // Replaces the plain translation storyBox put in, because this text has an {amount} to fill; a
  // threshold of "100" goes in exactly as given.
  milestone.body = formatText("misc.milestoneRuleDesc", {{"amount", firstThreshold}}).text;
  GuidedTutorialStep spend = storyBox("misc.spendRuleTitle", "misc.spendRuleDesc");
  spend.buttonLabel = translateText("misc.finish");
  return {storyBox("misc.skillSacrificeAltarTitle", "misc.skillSacrificeAltarDesc"), milestone, spend};
}

}  // namespace qwib
