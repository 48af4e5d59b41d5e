#pragma once
// The single game object of the page: the saved state, the view (canvas, camera,
// zoom, current map), the loops and the update step, and every manager. Built
// once by the page bootstrap (published as window.game) or by a native run on
// the fake browser; `init` runs when every asset load has completed or failed.
//
// Managers receive a narrow GameHost (makeHost), never the game itself. Features
// plug into the update step at their place in the step table (update_steps.h).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/browser/canvas_types.h"
#include "game/browser/media.h"
#include "game/core/amounts.h"
#include "game/core/game_currency_rates.h"
#include "game/core/game_host.h"
#include "game/core/game_player_motion.h"
#include "game/core/input_state.h"
#include "game/core/json.h"
#include "game/core/main_loop.h"
#include "game/core/random.h"
#include "game/core/saved_state.h"
#include "game/core/update_steps_throttles.h"

namespace qwib {

struct Browser;
class AchievementManager;
class AnalyticsLog;
class Canvas2D;
class DesktopCloseHook;
class GameAssets;
class GameSaveStore;
class Profiler;
class SaveProvider;
struct LoadOptions;
enum class LoadEntry;

// What a game needs besides the browser record.
struct GameOptions {
  // An element's client size in CSS pixels (the canvas's, for `resize`); without
  // it the viewport stands in.
  std::function<std::optional<ViewSize>(std::string_view elementId)> elementClientSize;
  Profiler* profiler = nullptr;      // null: the page's one profiler
  SaveProvider* saveProvider = nullptr;  // null: browser storage
  bool steamEnabled = false;
  std::optional<uint64_t> randomSeed;  // null: seeded from the wall clock
};

struct MonsterAnim {
  int row = 0;
  int frame = 0;
  double timer = 0;
};

class Game final : public LoopHost {
 public:
  static constexpr double SAVE_INTERVAL = 2;
  static constexpr double MAX_ZOOM = 2;
  static constexpr double PLAYER_RENDER_INTERPOLATION_MS = 16;
  static constexpr double PLAYER_RENDER_TELEPORT_DISTANCE = 128;
  static constexpr std::string_view kCanvasId = "game-canvas";
  static constexpr std::string_view kLoadingScreenId = "loading-screen";
  static constexpr std::string_view kStartScreenId = "start-screen";
  static constexpr std::string_view kMobileLayoutQuery =
      "(max-width: 900px) and (hover: none) and (pointer: coarse)";

  // Loads and normalises the state, creates the managers in their order, adds the
  // loading overlay and starts loading the assets.
  explicit Game(Browser& browser, GameOptions options = {});
  ~Game() override;
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // --- lifecycle ---
  void loadAssets();
  // The bootstrap's call after the constructor.
  void start();
  // Once, when every asset load has completed: the listeners the loop needs, `resize`,
  // the bird at the world's centre, the loops.
  void init();
  int initCount() const { return initCount_; }
  bool assetsFinished() const;

  // --- state and saving ---
  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  GameState& State() { return state_; }
  void requestSave() { savePending = true; }
  // Hands the state to the save store; with force the write is flushed at once.
  void save(bool force);
  // An imported or restored state: replaces `state` and runs the load sequence.
  void applyLoadedState(const Json& loaded, bool skipTimeCatchup);
  std::string formatNum(const AmountArg& value) const;
  GameSaveStore& saveStore() { return *saveStore_; }

  // --- view ---
  void resize(bool allowAmbientRespawn = true);
  bool usesMobileLayout();

  // --- analytics ---
  void recordAnalyticsEvent(std::string_view name, const Json& data = nullptr);
  void recordSystemFirstOpen(std::string_view system);
  AnalyticsLog& analytics() { return *analytics_; }

  // --- currencies ---
  // A gain of a currency for the rate sampler; "seeds" also counts toward the hat progress.
  void reportCurrencyGain(std::string_view currencyKey, const AmountArg& amount);
  CurrencyRates& currencyRates() { return rates_; }
  bool hasSunflowerUpgrade(std::string_view id) const;
  // The room bonus on popcorn, seeds and the Reqwib payout: 1 without a room client.
  double getRoomMultiplier() const { return 1; }
  // Without the upgrade manager every shop level reads as the saved one.
  double getUpgradeLevel(std::string_view id) const;

  // --- managers ---
  // A host with exactly the members asked for (HostMember flags).
  GameHost makeHost(unsigned members);
  AchievementManager& achievementManager() { return *achievementManager_; }
  GameAssets& assets() { return *assets_; }
  InputState& input() { return input_; }
  Random& random() { return random_; }
  UpdateThrottles& throttles() { return throttles_; }

  // --- loops and automation ---
  MainLoop& loop() { return *loop_; }
  const MainLoop& loop() const { return *loop_; }
  bool isRunning() const { return loop_->isRunning(); }
  double time() const { return loop_->time(); }
  void advanceTime(double ms) { loop_->advanceTime(ms); }
  std::string renderGameToText();
  // The dove's reqwib state for the debugging hook: {reqwibCount, unspentReqwibPoints, instincts, ...}.
  Json debugGetDaveReqwibState() const;
  // Sets the given instincts (each 0..100); answers the new state.
  Json debugSetDaveInstincts(const Json& instincts);
  Json debugAddDaveInstinctLevels(std::string_view instinct, double levels);

  // --- LoopHost ---
  // One simulation step: every step of the step table in its order.
  void update(double dt) override;
  void render() override;
  void resetCanvas() override;
  bool isExpeditionRunActive() override { return false; }
  bool isStartScreenOpen() override;
  double fpsLimit() override;
  void advanceAchievements(double simulatedSeconds) override;
  void sampleCurrencyRates(double spanSeconds) override;
  void hudHeartbeat() override {}
  void leaderboardHeartbeat() override {}
  void save() override { save(false); }
  void suspendSavingAfterFailure() override;
  void showRuntimeFailure(std::string_view phase, const FailureValue& error) override;

  // --- update steps (called through the step table) ---
  bool stepLogicFrame(double dt);
  bool stepStartScreen(double dt);
  bool stepPlayTime(double dt);
  bool stepSpeedBuff(double dt);
  bool stepThrottledSave(double dt);
  bool stepCastleMonster(double dt);
  bool stepPlayer(double dt);
  bool stepCastleFog(double dt);

  // The castle monster's sheet and row chosen for the current evolution count.
  void selectMonsterSprite();
  Browser& browser() { return browser_; }
  Canvas2D* canvas() { return canvas2d_; }
  CanvasId canvasId() const { return canvasId_; }

  // --- view fields ---
  int currentMap = 0;
  bool isTransitioning = false;
  double worldWidth = 1056;
  double worldHeight = 792;
  double screenWidth = 1056;
  double screenHeight = 792;
  double canvasRenderScale = 1;
  double desktopUiScale = 1;
  double zoom = 1;
  double minZoom = 1;
  double cameraX = 0;
  double cameraY = 0;
  std::optional<double> clickTargetX;
  std::optional<double> clickTargetY;

  // --- step fields ---
  long logicFrame = 0;
  bool savePending = false;
  double saveThrottleTimer = 0;
  PlayerMotionState motion;
  BridgeCrossingTracker bridgeCrossing;

  // --- the castle monster ---
  MonsterAnim monsterAnim;
  bool isMonsterEvolving = false;
  std::string monsterSpriteField = "monsterIdleSprite";
  ImageId monsterSprite;

 private:
  Json loadInitialState();
  LoadOptions loadOptions(LoadEntry entry, bool skipTimeCatchup);
  void onAssetsLoaded();
  void showLoadingOverlay();
  void hideLoadingOverlay();
  void onVisibilityChange();
  std::vector<std::string> mainMapSpriteSources() const;
  void worldSizeFor(int mapId, double viewW, double viewH, double& width, double& height) const;
  std::optional<ViewSize> canvasClientSize();
  Decimal currencyValue(std::string_view key) const;

  Browser& browser_;
  GameOptions options_;
  Profiler& profiler_;
  GameState state_;
  Random random_;
  std::unique_ptr<SaveProvider> ownProvider_;
  std::unique_ptr<GameSaveStore> saveStore_;
  std::unique_ptr<DesktopCloseHook> closeHook_;
  std::unique_ptr<AnalyticsLog> analytics_;
  std::unique_ptr<GameAssets> assets_;
  std::unique_ptr<AchievementManager> achievementManager_;
  std::unique_ptr<MainLoop> loop_;
  CurrencyRates rates_;
  UpdateThrottles throttles_;
  InputState input_;
  Canvas2D* canvas2d_ = nullptr;
  CanvasId canvasId_;
  int initCount_ = 0;
  bool loadingOverlayShown_ = false;
  double pageStartMs_ = 0;
  double hiddenAtMs_ = 0;
  int visibilityWatch_ = 0;
  int resizeListener_ = 0;
  int profilerKeyListener_ = 0;
  // What the last resize applied; a resize that would change none of it stops early.
  struct AppliedSize {
    double logicalWidth = -1, logicalHeight = -1, scale = -1;
    int canvasWidth = -1, canvasHeight = -1;
    double worldWidth = -1, worldHeight = -1;
    int map = -1;
  } applied_;
};

}  // namespace qwib
