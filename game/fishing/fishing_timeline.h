#pragma once
// One cast after another: idle → casting (0.5 s) → reeling → catch → cooldown → idle, with
// moving cancelling a cast (no cooldown) or a reel (two thirds of the cooldown when manual),
// the 3 s catch popup and auto fishing. The game steps it in its "Fishing" place; the
// rules of a catch are the manager's.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fishing_manager.h"

namespace qwib {

enum class FishingSound { Woosh, Reel, Splash };

// A landed catch leaping out of the bridge's water (drawn for 1.4 s).
struct BridgeFishJumpEvent {
  int id = 0;
  std::string owner;  // "player" or "seagull"
  std::vector<std::string> fishIds;
  std::vector<double> fishWeights;
  double startTime = 0;  // the game clock's seconds
  int seagullIndex = -1;
};

struct FishingTimelineHost {
  // The game's whole test: the place, the evolution, idle, no cooldown, the manager's say.
  std::function<bool()> canFish;
  // The player stands at the bridge or in an expedition fishing spot.
  std::function<bool()> atFishingPlace;
  std::function<double()> velocityX;
  std::function<double()> velocityY;
  std::function<double()> reelingDuration;
  std::function<double()> cooldownDuration;
  std::function<bool()> criticalReel;  // the d_critical_reel node
  std::function<double()> random;
  std::function<FishCatchResult(bool autoFishing)> catchFish;
  std::function<bool()> autoFishingUnlocked;
  // Forces the saved switch off (the gate locked again).
  std::function<void()> switchAutoFishingOff;
  std::function<bool()> catchPopupHidden;
  // seconds: the reel's length (the other sounds ignore it).
  std::function<void(FishingSound sound, double seconds)> playSound;
  std::function<void(std::string_view textKey, std::string_view color)> floatAtPlayer;
  // A reel began: what may bite is fixed until it ends (the popup's icons start loading).
  std::function<void()> reelStarted;
  // After a catch with fish: the bridge's jump event and the like.
  std::function<void(const FishCatchResult& result)> landed;
};

class FishingTimeline {
 public:
  static constexpr double kCastSeconds = 0.5;
  static constexpr double kCatchPopupSeconds = 3;
  static constexpr double kMoveCancelSpeed = 5;  // px/s on either axis
  static constexpr double kCriticalCastChance = 0.1;
  static constexpr double kCancelCooldownDivisor = 1.5;

  explicit FishingTimeline(FishingTimelineHost host) : host_(std::move(host)) {}

  // Starts a cast when the game's test allows it; true when it did.
  bool startFishing();
  // One logic step of the cooldown, the popup, the cast and the reel.
  void updateFishing(double dt);
  // Keeps the switch within the gate; a standing pigeon at a fishing place casts again.
  void updateAutoFishing();
  // Ends a cast or reel; with applyCooldown, two thirds of the cooldown unless auto fishing.
  void cancelFishing(bool applyCooldown);
  bool busy() const { return isCasting || isFishing; }

  // --- the per-page fields (not saved) ---
  bool isCasting = false;
  double castingTimer = 0;
  double castingProgress = 0;  // 0..1
  bool isFishing = false;
  double fishingTimer = 0;
  double fishingTotalDuration = 0;
  double fishingCooldown = 0;
  bool showFishCatchUI = false;
  bool showDoubleCatchUI = false;
  double fishCatchUITimer = 0;
  std::string caughtFish;
  std::string caughtFish2;
  double lastCaughtFishWeight = 0;
  double lastCaughtFishWeight2 = 0;
  bool lastCaughtFishIsRecord = false;
  bool lastCaughtFishIsRecord2 = false;
  bool isAutoFishing = false;

 private:
  bool moving() const;
  void clearCatchPopup();
  void finishReel();

  FishingTimelineHost host_;
};

}  // namespace qwib
