#pragma once
// The red panda of the nest's twig room: asleep until the player meets and names it,
// then napping in the room ("chill": popcorn and seeds pay 25 % more) or working the
// nest's forest ("assist": beside the bird, or at 55 % of the companions' twig rate while
// the bird is elsewhere or away).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "game/companions/red_panda_host.h"
#include "game/steps/update_step.h"

namespace qwib {

struct RedPandaState;

// One row of the panda sheet's actions.
struct RedPandaAnimation {
  int row;
  int frames;
  double secondsPerFrame;
};
// idle, idle2, walk, attack, sleep, play; anything else reads idle.
RedPandaAnimation redPandaAnimation(std::string_view action);

// A mode button of the twig room, in screen pixels.
struct RedPandaRoomControl {
  const char* mode;      // "assist" or "chill"
  const char* labelKey;  // its translation key
  double x, y, w, h;
};
// The room's two buttons for a screen width: "assist" then "chill", 90 px apart.
std::array<RedPandaRoomControl, 2> redPandaRoomControls(double screenWidth);
// Which button holds a screen point; null for none.
const char* redPandaRoomControlAtScreen(double screenWidth, double screenX, double screenY);

// The nap multiplier of popcorn and seeds: 1.25 once met and chilling, else 1.
double redPandaNapMultiplierOf(const RedPandaState& panda);
// Met and assisting (the background work's and the time-away twigs' condition, with nest tier 1).
bool redPandaAssistingOf(const RedPandaState& panda);

class RedPandaManager final : public UpdateStep {
 public:
  static constexpr double NAP_MULTIPLIER = 1.25;
  static constexpr double BACKGROUND_SHARE = 0.55;
  static constexpr double CHILL_X = 528;
  static constexpr double CHILL_Y = 324;
  static constexpr double CLICK_RADIUS = 36;
  static constexpr double BODY_LIFT = 20;  // the body's centre above the feet point
  static constexpr double CHILL_SPEED = 34;

  explicit RedPandaManager(RedPandaHost& host) : host_(host) {}

  // At "red panda": off-screen accumulation "red-panda", released at once on the nest
  // and in the twig rooms.
  void registerSteps(UpdateStepRegistry& steps);
  bool run(double dt) override;

  // The record, normalised; its tier follows the nest.
  RedPandaState& ensureRedPandaState();
  int getRedPandaTier();
  // The offline duration the panda's tier carries (10800 s … 86400 s).
  double getRedPandaOfflineSeconds();
  // One step; the forest target while it works the nest's forest, else none.
  std::optional<RedPandaForestTarget> updateRedPanda(double dt);
  bool isRedPandaBackgroundAssistActive();
  // Intro seen and mode "assist" (the time-away twigs' condition, with the nest's tier).
  bool isRedPandaAssisting();
  double getRedPandaNapResourceMultiplier();
  void setRedPandaMode(std::string_view mode);
  static void setRedPandaAction(RedPandaState& panda, std::string_view action);

  // Whether the panda is drawn on a map: on the nest while it assists (after its
  // introduction), in the twig rooms before it or while it chills.
  bool isRedPandaShownOn(int mapId);
  // Clicks in the twig rooms (world coordinates): a mode button, else a pet. Handled or not.
  bool handleRedPandaClick(double worldX, double worldY);
  // The mode of the button under a world point (twig room, after the intro); null for none.
  const char* getRedPandaRoomControlAt(double worldX, double worldY);
  bool isPointInsideRedPanda(double worldX, double worldY);

  // Entering the twig room before the introduction: the cinematic, then the name window.
  void handleRedPandaNestRoomArrival();
  void showRedPandaNamePrompt();
  // The name window's OK (the raw text of its field).
  void confirmRedPandaName(const std::string& raw);

  // The nest's figures the time-away twigs read, passed through.
  double getEstimatedCompanionTwigGenPerSecond() const { return host_.getEstimatedCompanionTwigGenPerSecond(); }
  void syncBackgroundCompanionTreeWork(double seconds) { host_.syncBackgroundCompanionTreeWork(seconds); }

  // The last step's forest target, for the nest's tree work (companionCollectors).
  const std::optional<RedPandaForestTarget>& forestTarget() const { return forestTarget_; }
  double chillTargetX() const { return redPandaChillTargetX; }
  double chillTargetY() const { return redPandaChillTargetY; }

 private:
  void placeInRoom(double retargetSeconds);
  void updateChill(RedPandaState& panda, double dt, bool playing);
  std::optional<RedPandaForestTarget> updateForest(RedPandaState& panda, double dt, bool playing);

  RedPandaHost& host_;
  double redPandaChillTargetX = CHILL_X;
  double redPandaChillTargetY = CHILL_Y;
  double redPandaChillRetargetTimer = 0;
  std::optional<int> redPandaForestTargetId;
  std::optional<RedPandaForestTarget> forestTarget_;
};

}  // namespace qwib
