#pragma once
// What the red panda reads and calls in the game: its saved record, the nest it works
// for, the bird, the room's screen and the feedback. The nest's members answer "no
// twigs, no trees" until the nest manager answers them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct RedPandaState;
class Random;

// A forest stand point the nest hands the panda: where to stand, which tree, and the
// tree's x (to face it while working).
struct RedPandaForestTarget {
  double x = 0;
  double y = 0;
  int targetId = 0;
  double treeX = 0;
  bool working = false;  // set by the panda: it stands at the point and works the tree
};

class RedPandaHost {
 public:
  virtual ~RedPandaHost() = default;

  // The saved record `state.redPanda`.
  virtual RedPandaState& panda() = 0;
  // The nest's tier: the larger of the saved record's and the live nest manager's; 0 while locked.
  virtual double nestTier() const = 0;
  virtual int currentMap() const = 0;
  // The bird's feet point in the current map's world, and its top speed in px/s.
  virtual double playerX() const = 0;
  virtual double playerY() const = 0;
  virtual double pigeonMaxSpeed() const = 0;
  virtual Random& random() = 0;
  // The canvas's width in CSS pixels (the room's buttons are laid out on it).
  virtual double screenWidth() const = 0;
  // A world point on the screen, in CSS pixels.
  virtual void worldToScreen(double worldX, double worldY, double& screenX, double& screenY) const = 0;

  // --- the nest (its forest and twig economy) ---
  // `getForestCompanionMoveTarget`: the panda's stand point at a mature tree (not the bird's),
  // keeping `lastTargetId` while it stays valid; none without a workable tree.
  virtual std::optional<RedPandaForestTarget> getForestCompanionMoveTarget(double /*x*/, double /*y*/,
                                                                           double /*playerX*/, double /*playerY*/,
                                                                           std::optional<int> /*lastTargetId*/) {
    return std::nullopt;
  }
  // `applyBackgroundCompanionWork` (dt, share): the panda's forest work while the bird is elsewhere.
  virtual void applyBackgroundCompanionWork(double /*dt*/, double /*share*/) {}
  // `getEstimatedTwigGenPerSecond` ("companion"): the nest companions' twigs per second.
  virtual double getEstimatedCompanionTwigGenPerSecond() const { return 0; }
  // `syncBackgroundCompanionTreeWork` (seconds): tree hits for time paid elsewhere, no twigs.
  virtual void syncBackgroundCompanionTreeWork(double /*seconds*/) {}

  // --- the room's feedback ---
  virtual void playClick() = 0;
  // A float text in the current map's world.
  virtual void floatText(std::string_view text, double x, double y, std::string_view color) = 0;
  virtual void requestSave() = 0;
  virtual void refreshCompanionsButton() = 0;
  // The cinematic dialogue box: true while one is typing; `show` types the lines (texts, not keys).
  virtual bool dialogueActive() const = 0;
  virtual void showCinematicDialogue(std::vector<std::string> lines, std::function<void()> onDone) = 0;
  // The naming window ("red-panda-name-modal").
  virtual bool namePromptOpen() const = 0;
  virtual void openNamePrompt() = 0;
};

}  // namespace qwib
