#pragma once
// The single game object of the page: the saved state, the view (canvas, camera,
// zoom, current map), the loops and the update step, and every manager. Built
// once by the page bootstrap (published as window.game) or by a native run on
// the fake browser; `init` runs when every asset load has completed or failed.
//
// Managers receive a narrow host interface of their own, never the game itself. The
// game composes the features: each registers its steps in the step table
// (update_step_table.h); the game's members named after a feature's work are thin
// forwards to that feature.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/amounts.h"
#include "game/base/json.h"
#include "game/base/random.h"
#include "game/browser/canvas_types.h"
#include "game/browser/media.h"
#include "game/companions/castle_monster.h"
#include "game/core/main_loop.h"
#include "game/core/update_steps_throttles.h"
#include "game/economy/currency_rates.h"
#include "game/expedition/expedition_flow_state.h"
#include "game/fishing/fishdex_rules.h"
#include "game/input/input_mobile_joystick.h"
#include "game/input/input_system.h"
#include "game/input/page_input_listeners.h"
#include "game/mine/mine_access.h"
#include "game/mine/mine_economy_refresh.h"
#include "game/mine/mine_journey.h"
#include "game/mine/mine_ore_system.h"
#include "game/parrot/equipment_stats.h"
#include "game/persistence/save_throttle.h"
#include "game/quests/quest_expedition_bonuses.h"
#include "game/quests/quest_merchant_manager.h"
#include "game/render/render_context.h"
#include "game/state/saved_state.h"
#include "game/steps/update_step_group.h"
#include "game/story/pigeon_speech.h"
#include "game/world/camera_controller.h"
#include "game/world/castle_fog_step.h"
#include "game/world/map_object.h"
#include "game/world/map_travel.h"
#include "game/world/player_render_track.h"
#include "game/world/player_step.h"
#include "game/ui/hud/floor_reset_hold.h"
#include "game/ui/hud/hud_button_rule.h"
#include "game/ui/hud/next_goals.h"

namespace qwib {

struct Browser;
class AchievementManager;
class AquariumManager;
class AnalyticsLog;
class AudioKeepalive;
class SoundManager;
class Canvas2D;
class DesktopCloseHook;
class GameEconomyHost;
class GameMonsterHost;
class MonsterFeeding;
class MonsterManager;
class DialogueManager;
class EvolutionCinematics;
class FeedingParticles;
class MobileFeedButton;
class EvolveButton;
class OfflineEarnings;
class OfflineSummaryWindow;
class ShopTreePanel;
class PopcornCollector;
class PrestigeManager;
class UpgradeManager;
class GameAssets;
class GameWorldHost;
class GameFieldHost;
class GameDoveHost;
class GameEchoHost;
class EchoField;
class ExpeditionManager;
class ExpeditionCombat;
struct ExpeditionCombatHost;
struct GameParrotTotem;
class SpawnGeometry;
class TotemRuntime;
class GameParrotHost;
class GameFishHost;
class FishInventory;
class FishBuffs;
class FishSelling;
struct NextRodTrackerView;
struct HatFacts;
class FishingWindow;
class FishingWindowHost;
class NestShopHost;
class NestShopTab;
class NestShopWindow;
class ActiveBuffsPanel;
class ParrotManager;
class ParrotForge;
class ParrotForgeUI;
struct ParrotLoadoutInputs;
struct ChestReward;
struct ChestCounts;
class ParrotMenu;
class ParrotMenuHost;
struct ParrotReqwibCinematic;
class ParrotHud;
class FishingManager;
class FishingTimeline;
class AmbientParticles;
class AmbientCreatures;
struct CastleSpider;
struct NestSceneView;
struct StationStatusFacts;
struct AmbientFrame;
struct BridgeFishJumpEvent;
class FishMarketManager;
class FishMarketPenguins;
class FishBreedingManager;
struct FishBreedingShopSnapshot;
struct FishBreedingPreview;
class SawmillManager;
struct ArtifactDefinition;
class CollaredDove;
class RedPandaManager;
class SacrificeAltar;
struct SacrificeBonuses;
struct ParrotRewardModifiers;
class RedPandaHost;
class TutorialManager;
struct RedPandaForestTarget;
class DaveWindow;
class SunflowerField;
struct GameMineTab;
class MineStations;
class EchoSpawnEffects;
class SparrowFlock;
class SeagullFleet;
struct FishdexGull;
class SeagullWindow;
class SparrowWindow;
class CompanionsMenu;
class NestManager;
struct NestForestContext;
class NestResourceFlights;
class NestTreeSmokeEffects;
class PlayerMining;
struct MineBatView;
struct NestCultivationShopSnapshot;
struct NestRiversideShopSnapshot;
struct SparrowNodes;
struct ExpeditionRunView;
class Hud;
struct CurrencyBadgeFacts;
struct FloatingButtonFacts;
class InitialMapData;
class MapObjectStore;
class MapObjectViews;
class Profiler;
class RenderSystem;
class SaveLifecycleListeners;
class SaveManager;
class SaveSerializer;
struct LiveSaveState;
class SaveProvider;
class SaveTimeouts;
class StorageBackupStorage;
class TimedSaveProvider;
class SaveFileTransfer;
class SaveSafetyPanel;
class PersistenceController;
class GameMessages;
class UpdateStep;
class UpdateStepTable;
class WindowLayer;
class SettingsWindow;
class UiScaleRefresh;
class RoomClient;
struct ConfirmationOptions;
struct FlyIconOptions;
struct LoadOptions;
struct LoadHooks;
enum class LoadEntry;

// How an expedition starts: by night, straight into the mine room or the floor's secret room,
// or without the overlay (fast travel).
struct ExpeditionStartTransitionOptions {
  bool nightMode = false;
  bool enterMineRoom = false;
  bool enterSecretRoom = false;
  bool skipIntroOverlay = false;
};

// What a game needs besides the browser record.
struct GameOptions {
  // An element's client size in CSS pixels (the canvas's, for `resize`); without
  // it the viewport stands in.
  std::function<std::optional<ViewSize>(std::string_view elementId)> elementClientSize;
  Profiler* profiler = nullptr;          // null: the page's one profiler
  SaveProvider* saveProvider = nullptr;  // null: browser storage
  // The provider above when it is the persistence controller: the save-safety panel reads its tab status.
  PersistenceController* persistenceController = nullptr;
  bool steamEnabled = false;
  std::optional<uint64_t> randomSeed;  // null: seeded from the wall clock
  InitialMapData* mapData = nullptr;   // null: the page's store (INITIAL_MAP_DATA)
};

class Game final : public LoopHost {
  // The features the game composes, first so that the forwards below can name
  // their fields.
  SaveThrottle saveThrottle_;
  PlayerStep player_;
  CastleMonster castleMonster_;
  CastleFogStep castleFog_;
  PigeonSpeech pigeonSpeech_;
  UpdateStepGroup chatTimers_;  // the room messages and the bird's speech
  CameraController camera_;
  MapTravel travel_;
  PageInputListeners pageInput_;

 public:
  static constexpr double SAVE_INTERVAL = SaveThrottle::SAVE_INTERVAL;
  static constexpr double MAX_ZOOM = 2;
  static constexpr double PLAYER_RENDER_INTERPOLATION_MS = PlayerRenderTrack::PLAYER_RENDER_INTERPOLATION_MS;
  static constexpr double PLAYER_RENDER_TELEPORT_DISTANCE = PlayerRenderTrack::PLAYER_RENDER_TELEPORT_DISTANCE;
  static constexpr std::string_view kCanvasId = "game-canvas";
  static constexpr std::string_view kLoadingScreenId = "loading-screen";
  static constexpr std::string_view kStartScreenId = "start-screen";
  static constexpr std::string_view kMobileLayoutQuery = PageInputListeners::kMobileLayoutQuery;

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
  // Once, when every asset load has completed: the mobile mode, the page's listeners
  // (focus, visibility, pointer, keyboard shortcuts, world clicks, touch, pinch and
  // wheel), the bird at the world's centre, the interface and the loops.
  void init();
  int initCount() const { return initCount_; }
  bool assetsFinished() const;

  // --- state and saving ---
  GameState& state() { return state_; }
  const GameState& state() const { return state_; }
  void requestSave() { saveThrottle_.request(); }
  // Hands the state to the save manager, which writes it on its own cadence (at most
  // once a minute); forced, what is pending is written at once.
  void save() override { save(false); }
  void save(bool force);
  // save() in a task of its own, for a caller whose task is long already (a map's arrow press
  // builds the transition); asked again before it ran, it runs once.
  void saveInNextTask();
  // The live state as the save manager reads it when a write starts.
  LiveSaveState liveSaveState();
  // An imported or restored state: replaces `state` and runs the load sequence.
  void applyLoadedState(const Json& loaded, bool skipTimeCatchup);
  std::string formatNum(const AmountArg& value) const;
  // The settings' `useScientific`: stored, applied to number formatting, saved.
  void setScientificNotationSetting(bool enabled);
  SaveManager& saveManager() { return *saveManager_; }
  // Export and import of save files (game/persistence/save_file_transfer.h).
  SaveFileTransfer& saveFiles() { return *saveFiles_; }
  // The game's short on-canvas messages (`multiplayerMessages`).
  GameMessages& multiplayerMessages() { return *messages_; }

  // --- view ---
  void resize();

  // --- camera and zoom: forwards to the camera (camera_controller.h) ---
  Vec2 updateCameraForFrame() { return camera_.updateCameraForFrame(); }
  void applyResizeZoom() { camera_.applyResizeZoom(); }
  ZoomLimits getZoomLimits() { return camera_.getZoomLimits(); }
  double getWheelZoomReference() const { return camera_.getWheelZoomReference(); }
  void setWheelZoomTarget(double zoom, bool immediate = false) { camera_.setWheelZoomTarget(zoom, immediate); }
  void updateWheelZoom(double nowMs) { camera_.updateWheelZoom(nowMs); }
  bool isWheelZoomAnimating() const { return camera_.isWheelZoomAnimating(); }
  bool handleWheelZoom(double deltaY) { return camera_.handleWheelZoom(deltaY); }
  void showZoomBar() { camera_.showZoomBar(); }
  void resetBridgeZoomForFastTravel() { camera_.resetBridgeZoomForFastTravel(); }
  bool isManualCameraPanMap(int map) const { return camera_.isManualCameraPanMap(map); }
  void resetSunflowerCameraPan() { camera_.resetSunflowerCameraPan(); }
  void beginSunflowerCameraDragCandidate(double screenX, double screenY, double worldX, double worldY) {
    camera_.beginSunflowerCameraDragCandidate(screenX, screenY, worldX, worldY);
  }
  bool updateSunflowerCameraDrag(double screenX, double screenY) {
    return camera_.updateSunflowerCameraDrag(screenX, screenY);
  }
  SunflowerDragResult finishSunflowerCameraDrag() { return camera_.finishSunflowerCameraDrag(); }
  bool hasSunflowerCameraDragCandidate() const { return camera_.hasSunflowerCameraDragCandidate(); }

  // --- travel: forwards to the map travel (map_travel.h) ---
  void createTravelUi() { travel_.createTravelUi(); }
  bool startMapTransition(int direction, int targetMap) { return travel_.startMapTransition(direction, targetMap); }
  void tryTransitionMap(int direction) { travel_.tryTransitionMap(direction); }
  void updateMapArrows() { travel_.updateMapArrows(); }
  bool isFastTravelPanelOpen() { return travel_.isFastTravelPanelOpen(); }
  void toggleFastTravelPanel() { travel_.toggleFastTravelPanel(); }
  void closeFastTravelPanel() { travel_.closeFastTravelPanel(); }
  void chooseFastTravelDestination(int mapId) { travel_.chooseFastTravelDestination(mapId); }
  void updateMusic() { travel_.updateMusic(); }

  // --- input: forwards to the page's listeners (page_input_listeners.h) ---
  // `isMobile`, or the small-touch-screen media query.
  bool usesMobileLayout() { return pageInput_.usesMobileLayout(); }
  bool detectMobile() { return pageInput_.detectMobile(); }
  void initMobileControls() { pageInput_.initMobileControls(); }
  MovementMode movementMode() const { return input_.movementMode(); }
  PageInputListeners& pageInput() { return pageInput_; }

  // --- the window layer: forwards (game/ui/windows/window_layer.h) ---
  WindowLayer& windowLayer() { return *windowLayer_; }
  int& nextManagedWindowZIndex();
  void bringManagedWindowToFront(std::string_view elementId);
  bool showGameConfirmation(ConfirmationOptions options);
  void showFloatText(std::string_view text, double x, double y, std::string_view color, std::string_view styleKey = "",
                     std::string_view className = "float-text");
  void showScreenFloatText(std::string_view text, double x, double y, std::string_view color,
                           std::string_view styleKey = "",
                           std::string_view className = "float-text float-text-topmost");
  void showCursorFloatText(std::string_view text, double dx = 0, double dy = -20, std::string_view color = "#fff",
                           std::string_view styleKey = "", std::string_view className = "float-text");
  void showFloatTextWithAura(std::string_view text, double x, double y, std::string_view color, double xOffset = 0,
                             std::string_view styleKey = "");
  void showDOMFloatText(std::string_view text, double clientX, double clientY, std::string_view color = "#86efac",
                        double sizePx = 12);
  int flyIconToBadge(std::string_view view, double amount, const FlyIconOptions& options);
  // The game's font setting and language on the document and the canvas.
  void applyGameFont();

  // --- settings: forwards to the settings window (game/ui/settings/settings_window.h) ---
  void toggleSettings();
  SettingsWindow& settingsWindow() { return *settingsWindow_; }
  // The interface scale (CSS "--user-ui-scale"), the font, the custom cursor; then the layout.
  void applyUserInterfaceSettings();
  // The canvas follows the new layout at once (resize, floating buttons, a frame).
  void startUiLayoutResizeTransition();
  // What measures the page, again once the new scale has settled (ui_scale_refresh.h).
  void refreshUiScaleSensitiveViews();
  // The page start-up's call before `start`: movement, sound and language of the saved profile;
  // `done` once the language is switched.
  void applySavedProfilePreferences(std::function<void()> done = {});
  // Hiding also removes the float texts on screen; saves.
  void setFloatTextNotificationHidden(bool hidden);
  // "onboarding-controls-hint" over the game area (below evolution 1, where there are keys:
  // not in the mobile layout) and the settings window's list.
  void updateControlsHint();
  // The realtime room client of the online features; none until they exist (tests set a fake).
  void setRoomClient(RoomClient* client) { roomClient_ = client; }
  // Host mode with Steam available.
  bool isDiscordPresenceSupported();

  // --- analytics ---
  void recordAnalyticsEvent(std::string_view name, const Json& data = nullptr);
  void recordSystemFirstOpen(std::string_view system);
  AnalyticsLog& analytics() { return *analytics_; }

  // --- currencies ---
  // A gain of a currency for the rate sampler; "seeds" also counts toward the hat progress.
  void reportCurrencyGain(std::string_view currencyKey, const AmountArg& amount);
  CurrencyRates& currencyRates() { return rates_; }

  // --- the HUD: forwards to the HUD feature (game/ui/hud/hud.h) ---
  // Marks a currency HUD render pending; the heartbeat's flush does it.
  void updateCurrencyHUD();
  bool flushPendingCurrencyHUD(bool heartbeat = false);
  void forceUpdateCurrencyHUD();
  void refreshFloatingButtonLayout();
  Hud& hud() { return *hud_; }
  bool hasSunflowerUpgrade(std::string_view id) const;
  // --- the sunflower field: forwards to the field feature (game/field/sunflower_field.h) ---
  SunflowerField& sunflowerField() { return *field_; }
  // Rebuilds the stations and follows the seed tab (interface start, each purchase).
  void refreshSunflowerField();
  bool isPlayerOnSunflowerPlatform();
  double getEstimatedSeedGenPerSecond(bool requireActive = true) const;
  // The room bonus on popcorn, seeds and the Reqwib payout: 1 without a room client.
  double getRoomMultiplier() const { return 1; }
  double getUpgradeLevel(std::string_view id) const;

  // --- the echo field's scenery: forwards (game/field/echo_spawn_effects.h) ---
  // The echo rules' entry for the spawn effect (EchoSpawnEffect::playEchoSpawnEffect): call it
  // for every echo kernel placed; it plays only while the player is on the echo field.
  void playEchoSpawnEffect(double x, double y);

  // --- Dave the collared dove: forwards (game/companions/collared_dove.h) ---
  CollaredDove& collaredDove() { return *dove_; }
  // The entry points the companions button and the key "4" call.
  bool isDaveMenuAvailable() const;
  void toggleDaveMenu();
  void refreshDaveMenu();

  // --- the echo field: forwards (game/economy/echo/echo_field.h) ---
  EchoField& echoField() { return *echo_; }
  bool isEchoFieldActive();
  // The companions' XP factor of Flock Memory; `kind` "parrot" or another companion.
  double getFlockMemoryXpMultiplier(std::string_view kind) const;
  double getEchoValueMultiplier() const;

  // --- the economy ---
  UpgradeManager& upgradeManager() { return *upgradeManager_; }
  PopcornCollector& popcorn() { return *popcorn_; }
  PrestigeManager& prestige() { return *prestige_; }
  OfflineEarnings& offlineEarnings() { return *offline_; }
  // The visibility listener's call when the page shows again.
  void applyHiddenTabEarnings(double realSeconds, double simulatedSeconds);
  // --- the mine's ores and values (game_mine.cpp); the mine room and its step come with the journey ---
  MineOreSystem& mineOreSystem();
  MineCrow& mineCrow() { return mineCrow_; }
  void updateMineOreSystem(double dt);
  double getMineOreValue();
  double getMineOreDamageBonus();
  double getMineGoldenOreChance() const;
  double getMineMilestoneLevel() const;
  MineShopStats getMineShopStats();
  void handleMineOreHit(const MineOre& ore, double bruteOre, bool show, double damage);
  void handleMineOreBroken(const MineOre& ore, bool show = true);
  // A giant of `area` beaten in its challenge; false when the area is no longer the highest.
  bool handleMineGiantDefeated(double area);
  // --- the shop's mine tab and the treasure room's stations (game_mine_tab.cpp) ---
  void createMineTab();
  void updateMineShopTabVisibility(bool refreshBadges = false);
  void onMineShopTabOpened();
  bool mineShopTabVisible() const;
  // A node revealed a mine row: the tab's "!" until it is opened.
  void markNewMineUpgrade();
  // The mine rows' effect column at a level, and the caption under it with its tooltip.
  std::string mineShopEffect(std::string_view id, double level);
  std::pair<std::string, std::string> mineShopRowCaption(std::string_view id);
  // Where the treasure room's map stands a mine station's card; none: the plain tree.
  std::optional<Vec2> mineTreasureStationSeat(std::string_view id);
  bool pressMineStation(double worldX, double worldY);
  void releaseMineStation(bool dragged);
  bool hoversMineStation(double worldX, double worldY);
  void fillMineTreasureStationsContext(RenderContext& c);
  // The treasure room's stations (their cards' places and rules); null before the interface.
  MineStations* mineTreasureStations();
  // --- reaching the mine (game_mine_access.cpp): the entrance, its rooms' zoom, the first visit ---
  bool canBreakFloorOneMineEntrance() const;
  // A click in the floor-one secret room on the entrance: breaks it open, or goes down once open.
  bool tryHandleFloorOneMineEntranceInteraction(double worldX, double worldY);
  bool enterFloorOneSecretMineRoomWithTransition();
  bool exitFloorOneSecretMineRoomWithTransition();
  void repairFloorOneMineEntranceIfNeeded();
  bool isMineTreasureRoomUnlocked() const;
  // The mine room's first visit during a run: the run pauses for the mine's lines.
  bool tryShowMineTutorial();
  void resetMineRoomZoom(double holdMs = 0);
  // One step of the hold a reset leaves (dt in seconds).
  void applyPendingMineRoomZoomReset(double dt);
  // The treasure room's arrival spot from the secret room; none: the default.
  std::optional<Vec2> mineTreasureArrivalSpot() const;
  // "mineDungeon" fast travel: a floor-1 run straight into the secret room.
  bool travelToMineDungeon();
  // The mine's part of an evolution reset.
  void resetMineForEvolution();
  double mineEntranceShakeUntilMs() const { return mineEntranceShake_.untilMs; }
  // --- the giant challenge (game_mine_journey.cpp) ---
  MineJourney& mineJourney();
  // A click on the cart (world point): starts a challenge, or leaves the boss room; true when used.
  bool tryHandleMineCartInteraction(double x, double y);
  bool isPointInsideMineCart(double x, double y) const;
  bool beginMineCartRide();
  // "victory" or "abandoned": the cart takes the party back to the mine.
  bool returnFromMineBoss(const std::string& outcome);
  bool isMineChallengeActive() const;
  // Where the pigeon and the crow are put when the journey places them.
  void placeMinePigeon(MineJourneyPoint at, bool facingRight);
  void placeMineCrow(MineJourneyPoint at, bool facingLeft);
  // The mine economy's interface refresh (currency HUD, tree, badges), at most every 250 ms.
  void requestMineEconomyRefresh(bool force = false);
  MineJourneyStart mineJourneyRecord() const;
  void fillMineJourneyView(RenderContext& c);
  void addMineCollapseShake();
  void registerMineSteps();
  // --- the shop tree and the time-away summary: forwards (game/economy) ---
  ShopTreePanel& shopTree() { return *shopTree_; }
  void updateUpgradeTree(bool force = false);
  void updateTabBadges(bool force = false);
  // Opens the pending summary once the interface exists and no summary is open.
  void openPendingOfflineRewardsSummary();
  OfflineSummaryWindow& offlineSummaryWindow() { return *offlineSummary_; }

  // --- the castle monster's feeding: forwards (game/companions/monster_feeding.h) ---
  MonsterManager& monsterManager() { return *monsterManager_; }
  MonsterFeeding& monsterFeeding() { return *monsterFeeding_; }
  DialogueManager& dialogueManager() { return *dialogue_; }
  EvolutionCinematics& evolutionCinematics() { return *evolutionCinematics_; }
  bool isEvoCinematicActive() const;
  FeedingParticles& feedingParticles() { return *feedingParticles_; }
  void spawnFeedingParticles(std::string_view type, int count = 15);
  void updateMobileFeedButton();
  void updateEvolveButton();
  PigeonSpeech& pigeonSpeech() { return pigeonSpeech_; }
  // The castle panels' part of the frame's render context.
  void fillCastlePanels(RenderContext& context);
  // The expedition's views for the renderer: the run floor, the hub, the heads-up display.
  void fillExpeditionDrawing(RenderContext& c);
  // A feed button pressed at full progress: the evolution's cinematic (false: refused).
  bool startEvolution();
  // What an evolution resets (after the manager's counter step).
  void onEvolutionReset();
  void feedMonster(double percent = 10);
  // The feed button's rectangle in world pixels (left, top, width, height).
  RenderRect getCastleFeedButtonBounds() const;
  bool shouldShowFeedButton() const;
  // --- the companions: forwards (game/companions/sparrow_flock.h, game/ui/hud/companions_menu.h) ---
  SparrowFlock& sparrowFlock() { return *sparrow_; }
  SparrowWindow& sparrowWindow() { return *sparrowWindow_; }
  CompanionsMenu& companionsMenu() { return *companionsMenu_; }
  SparrowNodes sparrowNodes() const;
  bool sparrowNestAllowed() const;
  // The evolution's sparrow step: what the legacy nodes keep of the sparrow.
  void resetSparrowForEvolution();
  // A press on the world in world pixels: the castle's monster and feed button
  // take theirs (true: taken).
  bool handleCastlePointerDown(double worldX, double worldY);
  void releaseHeldActions();

  // --- the aquarium (game_aquarium.cpp, game/fishing/aquarium_manager.h) ---
  AquariumManager& aquariumManager();
  // The record's flag, or evolution 5.
  bool isAquariumUnlocked();
  // After the state was replaced: the aquarium's derived values are read again.
  void invalidateAquariumCaches();
  // The aquarium menu, its HUD button, key E and Escape closer, the station and the portals
  // between the aquarium and the fish market (game_aquarium.cpp, game/ui/aquarium_menu).
  struct AquariumStationBounds {
    double x, y, width, height;
  };
  void createAquariumMenu();
  void toggleAquariumMenu();
  bool isAquariumMenuOpen();
  void refreshAquariumMenu();
  // An inventory change of a species: the open menu follows within 250 ms.
  void requestAquariumMenuFishInventoryRefresh(std::string_view speciesId);
  AquariumStationBounds getAquariumStationBounds() const;
  bool isPointInsideAquariumStation(double worldX, double worldY) const;
  // The aquarium's and the fish market's world clicks (the station, the portals); true: taken.
  bool handleAquariumPointerDown(double worldX, double worldY);
  std::optional<std::string> aquariumCursorAt(double worldX, double worldY) const;
  // The tank's view of the frame: the active biome and its housed fish, rebuilt when they changed.
  void fillAquariumScene(RenderContext& c);

  // --- fish breeding (game_breeding.cpp, game/nest/fish_breeding_manager.h) ---
  FishBreedingManager& fishBreedingManager();
  // The nest shop's breeding rows (copies; a slot change it made is saved).
  FishBreedingShopSnapshot getNestFishBreedingShopSnapshot();
  FishBreedingPreview getNestFishBreedingPreview(std::string_view fishA, std::string_view fishB);
  // The nest shop's breeding wrappers: true when the manager said yes (HUD, panel and save follow).
  bool purchaseNestFishBreedingUpgrade();
  bool startNestFishBreeding(std::string_view fishA, std::string_view fishB);
  bool claimNestFishBreeding();
  bool fuseNestFishBreeding(std::string_view hybridId);
  bool discardNestFishBreeding();
  bool activateNestHybrid(std::string_view hybridId);
  bool discardNestHybrid(std::string_view hybridId);
  // Every fish the pigeon catches (species id): speeds up the egg, floats its gain on the panel.
  void recordNestBreedingCatch(std::string_view fishId, bool shiny);
  // The active hybrid's factor on a fish effect type (1 without one).
  double getNestHybridMultiplier(std::string_view effectType);
  // Redraws the LAKE panel when the nest shop shows its container.
  // `force`: the container was built anew (empty), so the panel is written even when unchanged.
  void refreshNestBreedingPanel(bool force = false);
  // A click on the LAKE panel (true: it was the panel's).
  bool handleNestBreedingPanelClick(const DomEvent& event);
  // The state was replaced: the record is read again.
  void onFishBreedingStateReplaced();

  // --- the nest (game_nest.cpp, game/nest/nest_manager.h) ---
  // Made by the load (null before it); every change copies its record into `state.nest`.
  NestManager* nestManager();
  const NestManager* nestManager() const;
  NestResourceFlights& nestResourceFlights();
  NestTreeSmokeEffects& nestTreeSmokeEffects();
  // Icons flying to the build bar from a world point (default: 24 px above the player); nest maps only.
  void queueNestTwigFlights(double count, double worldX, double worldY);
  void queueNestWoodFlights(double count, double worldX, double worldY);
  void queueNestResourceFlights(std::string_view currency, double count, std::optional<double> worldX = {},
                                std::optional<double> worldY = {});
  void updateNestResourceFlights(double dt);
  // The build bar's centre on the screen, and how far it rises while icons arrive.
  std::pair<double, double> getNestBuildBarTargetScreen() const;
  double getNestBuildBarPulseOffset() const;
  void queueNestTreeSmokeEffect(double x, double y, double scale, bool opaque = false, double opacity = 1,
                                std::string_view kind = "smoke");
  void updateNestTreeSmokeEffects(double dt);
  NestCultivationShopSnapshot getNestCultivationShopSnapshot() const;
  NestRiversideShopSnapshot getNestRiversideShopSnapshot() const;
  void copyNestIntoState();

  // --- the parrot's menu and HUD: forwards (game/ui/parrot_menu, game/ui/hud/parrot_hud.h) ---
  void toggleParrotMenu();
  // Opens the menu on the tab; the "skills" tab marks the spend-points prompt seen.
  void openParrotMenuTab(std::string_view tab);
  void refreshParrotMenu();
  // Forced: at once; else with the step's interface refresh.
  void requestParrotMenuRefresh(bool force);
  void updateParrotHUD();
  void updateParrotSkillPointBadge(bool pulse);
  void showArtifactCatchPopup(const ArtifactDefinition& item);
  // Skill points an expedition awarded: the prompt to spend them, once the tutorial was seen.
  void triggerExpeditionSpendPointsPrompt();

  // --- managers ---
  AchievementManager& achievementManager() { return *achievementManager_; }
  // Owns `state.expedition` and the run in progress (game/expedition/expedition_manager.h).
  ExpeditionManager& expeditionManager() { return *expedition_; }
  const ExpeditionManager* expeditionManagerIfReady() const { return expedition_.get(); }
  // What fills and fights a floor; null until the load sequence made the manager.
  ExpeditionCombat* expeditionCombat() { return expeditionCombat_.get(); }
  const ExpeditionCombat* expeditionCombat() const { return expeditionCombat_.get(); }
  ParrotManager* parrotManager() { return parrotManager_.get(); }
  GameAssets& assets() { return *assets_; }
  InputSystem& input() { return input_; }
  Random& random() { return random_; }
  SoundManager* soundManager() { return soundManager_.get(); }
  AudioKeepalive* audioKeepalive() { return audioKeepalive_.get(); }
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
  UpdateStepTable& steps() { return *steps_; }
  void render() override;
  // The bird's drawn position, eased toward the simulated one between logic steps.
  Vec2 getPlayerRenderPosition(double nowMs);
  // The renderer of the game canvas; none without a canvas.
  RenderSystem* renderSystem();
  const RenderSystem* existingRenderSystem() const { return renderSystem_.get(); }
  void resetCanvas() override;
  bool isExpeditionRunActive() override;
  bool isStartScreenOpen() override;
  double fpsLimit() override;
  void advanceAchievements(double simulatedSeconds) override;
  void sampleCurrencyRates(double spanSeconds) override;
  void hudHeartbeat() override;
  void leaderboardHeartbeat() override {}
  void suspendSavingAfterFailure() override;
  void showRuntimeFailure(std::string_view phase, const FailureValue& error) override;

  Browser& browser() { return browser_; }
  Canvas2D* canvas() { return canvas2d_; }
  CanvasId canvasId() const { return canvasId_; }

  // --- view fields ---
  int currentMap = 0;
  bool isTransitioning = false;
  // The camera's fields the game names (the zoom bar, the wheel zoom, the sunflower
  // field's manual pan, the field arrival), and the music travel chose.
  double& zoomBarTimer = camera_.zoomBarTimer;
  double& zoomBarAlpha = camera_.zoomBarAlpha;
  WheelZoomController& wheelZoomController = camera_.wheelZoomController;
  std::optional<double>& sunflowerCameraManualX = camera_.sunflowerCameraManualX;
  std::optional<double>& sunflowerCameraManualY = camera_.sunflowerCameraManualY;
  bool& sunflowerCameraDragging = camera_.sunflowerCameraDragging;
  bool& isFieldArrivalSequenceActive = camera_.isFieldArrivalSequenceActive;
  std::string& currentMusicTrack = travel_.currentMusicTrack;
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

  // --- input fields: the page listeners' ---
  bool& isMouseDown = pageInput_.isMouseDown;
  MobileJoystick& joystick = pageInput_.joystick();  // the on-screen one of touch screens
  bool& isMobile = pageInput_.isMobile;

  // --- step fields ---
  long logicFrame = 0;
  bool& savePending = saveThrottle_.savePending;
  double& saveThrottleTimer = saveThrottle_.saveThrottleTimer;
  PlayerMotionState& motion = player_.motion;

  // --- the castle monster ---
  MonsterAnimState& monsterAnim = castleMonster_.anim;
  bool& isMonsterEvolving = castleMonster_.isEvolving;
  std::string& monsterSpriteField = castleMonster_.spriteField;
  ImageId& monsterSprite = castleMonster_.sprite;

 private:
  void createWindowLayer();
  TravelFacts travelFacts() const;
  Json loadInitialState();
  Json defaultStateJson();
  LoadOptions loadOptions(LoadEntry entry, bool skipTimeCatchup);
  // `state.expedition` and the parrot's level as the expedition manager holds them (a run's
  // loot folded in): what every save writes.
  void copyExpeditionIntoState();
  void onAssetsLoaded();
  void showLoadingOverlay();
  void hideLoadingOverlay();
  std::vector<std::string> mainMapSpriteSources() const;
  InitialMapData& mapData() const;
  void worldSizeFor(int mapId, double viewW, double viewH, double& width, double& height) const;
  std::optional<ViewSize> canvasClientSize();
  Decimal currencyValue(std::string_view key) const;
  void createHud();
  void createSettingsWindow();
  bool handleEscapeForSettings();
  void createShopTree();
  void createCollaredDove();
  // game_expedition.cpp
  void createExpeditionCombat();
  void registerExpeditionSteps();
  Json expeditionText() const;
 public:
  // The field notes' skill points a second in the run's maps; 0 outside a run or without the node.
  double fieldNotesSkillPointsPerSecond() const;
  // What the node's station shows: its rate in a run, whether one runs or not.
  double fieldNotesRate() const;
  // Skill points for the parrot's wallet, as its XP too; no flight, no interface refresh.
  void grantExpeditionSkillPointsDirect(double points);
  // game_parrot_gear.cpp: the parrot's equipment slots and fighting totals (parseEquipmentSlot
  // reads "beak", "armor", "aura").
  // The slot's saved step, normalised (unknown rarity: common; level floored and clamped to 1..5).
  EquipmentStep getEquipmentUpgradeState(EquipmentSlot slot) const;
  // Writes a slot's step, normalised, and refreshes the fight's bonuses.
  void setEquipmentUpgradeState(EquipmentSlot slot, std::string_view rarity, double level);
  // The three slot multipliers with the mine's refinements.
  EquipmentMultipliers getEquipmentMultipliers() const;
  // "x<now> >> x<next>" for the slot's next forge step; nullopt when it is maxed.
  std::optional<std::string> getEquipmentUpgradeHoverPreviewText(EquipmentSlot slot) const;
  // Id, translated name, rarity, level, its label and multiplier of a starter slot.
  StarterEquipmentDisplayState getStarterEquipmentDisplayState(EquipmentSlot slot) const;
  bool areStarterEquipmentUpgradesMaxed() const;
  // The invested points and the progression bonuses.
  ParrotSkillAdditions getParrotSkillAdditions() const;
  // The parrot menu's totals: hp, lifeRegen, damage, inventorySpace.
  ParrotTotalStats getParrotTotalStats() const;
  // What the fight composes the run parrot from (equipment, artifacts, bonuses).
  ParrotLoadoutInputs parrotLoadoutInputs() const;
  // The equipped artifacts' skill point multiplier (1 + their bonuses), for the passive points.
  double parrotArtifactSkillPointMultiplier() const;

  // --- the parrot totem (game_parrot_totem.cpp) ---
  void createParrotTotem();
  void connectParrotTotemToCombat(ExpeditionCombatHost& host);
  void registerParrotTotemSteps();
  TotemRuntime* parrotTotemRuntime() const;
  const SpawnGeometry* parrotTotemGeometry(int mapId);
  // The guarded map while the totem is active there (fast travel's "parrotTotem").
  std::optional<int> parrotTotemTravelMap() const;
  bool returnToParrotTotem();
  // A wheel start while the totem guards; true: taken (a refused floor is consumed).
  bool visitWhileParrotTotemGuards(int floor, const ExpeditionStartTransitionOptions& options);
  int parrotTotemGuardedFloor() const;
  bool isParrotTotemGuarding() const;
  bool parrotTotemDeployAllowed() const;
  void beginParrotTotemPlacement();
  void cancelParrotTotemPlacement();
  void openParrotTotemActions();
  void closeParrotTotemActions();
  void placeParrotTotemActions();
  bool handleParrotTotemPointerDown(double worldX, double worldY);
  void handleParrotTotemPointerMove(double worldX, double worldY);
  std::optional<std::string> parrotTotemCursorAt(double worldX, double worldY) const;
  void updateParrotTotemControls();
  void fillParrotTotemDrawing(const RenderContext& c, ExpeditionRunView& view);
  // The Parrot Cam panel: the guarded fight's statistics and the parrot's health.
  std::optional<bool> parrotCamAvailable() const;
  void openParrotCam();
  void closeParrotCam();
  void updateParrotCam();

  // --- the expedition's flow (game_expedition_flow.cpp) ---
  // The hub portal's wheel: toggled (or opened/closed as asked) on the hub with an active portal.
  void tryStartExpedition();
  bool toggleExpeditionFloorWheel(std::optional<bool> open = std::nullopt);
  void closeExpeditionFloorWheel(bool immediate = false);
  void setExpeditionFloorWheelMode(FloorWheelMode mode);
  const FloorWheelState& getExpeditionFloorWheelState() const { return flow_.wheel; }
  bool isExpeditionFloorWheelOpen() const;
  FloorWheelLayout expeditionFloorWheelLayout() const;
  FloorWheelFacts expeditionFloorWheelFacts() const;
  bool isInExpeditionHub() const;
  // A floor from the wheel (night: the wheel's mode unless given); refusals show as red text.
  bool tryStartExpeditionFloor(int floor, std::optional<bool> night = std::nullopt);
  // One start at a time: the overlay, the run after 500 ms, the arrival once it fades.
  bool startExpeditionWithTransition(int floor = 1, ExpeditionStartTransitionOptions options = {});
  void runFloorTransition(int floor, int mapId);
  void endExpeditionWithTransition();
  void handleExpeditionFloorArrival(int floor, int mapId);
  void showExpeditionIntroDialogue();
  void queueExpeditionSkillPointFlights(double points, double worldX, double worldY);
  void updateExpeditionSkillPointFlights(double dt);
  void flushPendingExpeditionSkillPointFlights();
  void recoverInvalidExpeditionRunState();
  void placePlayerAtExpeditionSpawn(int mapId, std::string_view portalType, double below = 50);
  Vec2 getExpeditionSpawnFromPortal(int mapId, std::string_view portalType, double below = 50) const;
  const ExpeditionFlowState& expeditionFlow() const { return flow_; }
  // The expedition's world clicks (the wheel, portals, secret rooms); true: taken.
  bool handleExpeditionPointerDown(double worldX, double worldY);
  // At once, except on a run's maps, where the step runs it at most every 0.12 s.
  void requestExpeditionUiRefresh(bool force = false);
  // Quick: the currency display only; else the parrot's level from the progress first.
  void updateExpeditionUI(bool quick);
  void updateExpeditionUiRefreshQueue(double dt);
 private:
  bool isOnExpeditionRunMap() const;
  // "pointer" over startable cards, usable buttons and portals; "not-allowed" over the others.
  std::optional<std::string> expeditionCursorAt(double worldX, double worldY) const;
  // The hub's training dummy under the pointer, with nothing of the wheel's over it.
  bool isOverHubParrotCommandTarget(double worldX, double worldY) const;
  void onExpeditionEnemyDefeated(int floor, std::string_view type, bool isBoss);
  void createExpeditionFlow();
  FloorResetHoldHost expeditionFloorResetHoldHost();
  bool mayShowExpeditionFloorResetButton() const;
  void updateExpeditionFlow(double dt);
  void onExpeditionFlowMapEntered(int from);
  void onExpeditionMapChange(int mapId);
  void updateExpeditionIntroMonster(double dt);
  void chooseExpeditionFloorWheelMode(FloorWheelMode mode);
  std::string showExpeditionFlowOverlay(std::string_view id, std::string_view title, std::string_view titleColor,
                                        std::string_view line, std::string_view lineColor);
  void fadeExpeditionFlowOverlay(const std::string& id, double afterMs, std::function<void()> done);
  bool isFloorNineIntroBlocked();
  void tryFloorNineIntro();
  void runFloorNineIntro();
  // One step of the introduction's timeline: its text, the camera, its end.
  void advanceFloorNineIntro(double dt);
  void finishFloorNineIntro();
  void bankExpeditionSkillPoints(double points);
  void runExpeditionPortalFlash(std::function<bool()> change);
  Json expeditionFloorWheelText() const;
  void renderExpeditionFlowOverlay();
  ExpeditionFlowState flow_;
 private:
  void createEchoField();
  void fillCollaredDoveView(RenderContext& c);
  void createSunflowerField();
  void createCompanions();
  void createParrotMenu();
  void createEchoSpawnEffects();
  void fillEchoFieldView(RenderContext& c);
  // The echo field's part of render_game_to_text: its collectors, grove trees and effects.
  Json echoFieldSceneText();
  bool pressSunflowerStation(double worldX, double worldY);
  void releaseSunflowerStation(bool dragged);
  bool hoversSunflowerStation(double worldX, double worldY);
  std::optional<Vec2> sunflowerFieldArrivalSpot();
  StationCard sunflowerStationCard(std::string_view id, bool texts);
  void fillSunflowerFieldContext(RenderContext& c);
  // The field's part of render_game_to_text: the view's visible stations, the platform.
  Json sunflowerFieldText();
  void startShopTree();
  CurrencyBadgeFacts currencyBadgeFacts();
  FloatingButtonFacts floatingButtonFacts();
  void fillRenderContext(RenderContext& context, const Vec2& drawn);
  void fillStagePanel(RenderContext& context);
  // The dialogue box and the evolution cinematics (game_monster.cpp).
  void createMonsterStory();
  void resizeRenderer(int canvasWidth, int canvasHeight);

  Browser& browser_;
  GameOptions options_;
  Profiler& profiler_;
  GameState state_;
  Random random_;
  // The parrot's items and the run content: made with the manager, destroyed after it (its
  // destructor may end a run through the content).
  // The totem is the manager's hooks: it outlives the manager.
  std::unique_ptr<GameParrotTotem> parrotTotem_;
  std::vector<Dom::ListenerId> totemListeners_;
  std::unique_ptr<GameParrotHost> parrotHost_;
  std::unique_ptr<ParrotManager> parrotManager_;
  std::unique_ptr<ExpeditionCombat> expeditionCombat_;
  // Created by the load sequence; outlives everything that may save.
  std::unique_ptr<ExpeditionManager> expedition_;
  // The mine (game_mine.cpp).
  std::unique_ptr<MineOreSystem> mineOres_;
  MineMechanics mineMechanics_;
  MineCrow mineCrow_;
  std::unique_ptr<MineJourney> mineJourney_;
  bool mineJourneyTransition_ = false;  // isTransitioning was raised by the journey
  MineEconomyRefresh mineEconomyRefresh_;
  void handleMineJourneyEvent(const MineJourneyEvent& e);
  void setMineJourneyTransition(bool on);
  bool isMineJourneyClockHeld() const;
  void followMineJourneyPassengers();
  void payMineBruteOre(double amount);
  // Reaching the mine (game_mine_access.cpp).
  struct MineEntranceShake {
    double untilMs = 0, durationMs = 0, amplitude = 0;
  };
  MineEntranceShake mineEntranceShake_;
  MineRoomZoomHold mineRoomZoomHold_;
  int mineAccessLastMap_ = -1;
  bool mineDungeonEntryPending_ = false;  // fast travel's run waits for its first slide to end
  void registerMineAccessSteps();
  void shakeForMineEntrance(double durationMs, double amplitude);
  void addMineEntranceShake();
  void onMineAccessMapChange(int fromMap, int toMap);
  std::unique_ptr<SaveProvider> ownProvider_;
  std::unique_ptr<TimedSaveProvider> timedProvider_;  // the provider above, timed for the profiler
  std::unique_ptr<StorageBackupStorage> backupStorage_;
  std::unique_ptr<SaveTimeouts> saveTimeouts_;
  std::unique_ptr<SaveSerializer> saveSerializer_;  // outlives the manager, which posts to it
  std::unique_ptr<SaveManager> saveManager_;
  std::unique_ptr<AudioKeepalive> audioKeepalive_;
  std::unique_ptr<SoundManager> soundManager_;
  std::unique_ptr<SaveLifecycleListeners> saveLifecycle_;
  std::unique_ptr<GameMessages> messages_;
  std::unique_ptr<SaveFileTransfer> saveFiles_;
  std::unique_ptr<SaveSafetyPanel> saveSafety_;
  std::unique_ptr<DesktopCloseHook> closeHook_;
  std::unique_ptr<AnalyticsLog> analytics_;
  std::unique_ptr<GameAssets> assets_;
  std::unique_ptr<AchievementManager> achievementManager_;
  std::unique_ptr<GameEconomyHost> economyHost_;
  std::unique_ptr<UpgradeManager> upgradeManager_;
  std::unique_ptr<PopcornCollector> popcorn_;
  std::unique_ptr<PrestigeManager> prestige_;
  std::unique_ptr<OfflineEarnings> offline_;
  std::unique_ptr<GameMonsterHost> monsterHost_;
  std::unique_ptr<MonsterManager> monsterManager_;
  std::unique_ptr<MonsterFeeding> monsterFeeding_;
  std::unique_ptr<DialogueManager> dialogue_;
  std::unique_ptr<EvolutionCinematics> evolutionCinematics_;
  std::unique_ptr<FeedingParticles> feedingParticles_;
  std::unique_ptr<MobileFeedButton> mobileFeedButton_;
  std::unique_ptr<EvolveButton> evolveButton_;
  bool playerFrozen_ = false;  // an evolution cinematic holds the bird
  std::unique_ptr<ShopTreePanel> shopTree_;
  std::unique_ptr<OfflineSummaryWindow> offlineSummary_;
  std::unique_ptr<GameFieldHost> fieldHost_;
  std::unique_ptr<SunflowerField> field_;
  std::unique_ptr<GameMineTab> mineTab_;  // the shop's mine tab and the treasure room's stations
  std::unique_ptr<EchoSpawnEffects> echoSpawns_;
  EchoFieldView echoView_;  // the renderer's record of the echo field, refilled every frame
  std::unique_ptr<SparrowFlock> sparrow_;
  std::unique_ptr<SparrowWindow> sparrowWindow_;
  std::unique_ptr<CompanionsMenu> companionsMenu_;
  std::unique_ptr<GameDoveHost> doveHost_;
  std::unique_ptr<CollaredDove> dove_;
  std::unique_ptr<DaveWindow> daveWindow_;
  std::unique_ptr<UpdateStep> daveMenuStep_;  // the window's 0.25 s refresh
  std::unique_ptr<GameEchoHost> echoHost_;
  std::unique_ptr<EchoField> echo_;
  std::unique_ptr<MainLoop> loop_;
  std::unique_ptr<UpdateStepTable> steps_;
  std::vector<std::unique_ptr<UpdateStep>> ownSteps_;  // the logic frame, the start screen, the play time
  CurrencyRates rates_;
  std::unique_ptr<Hud> hud_;
  std::unique_ptr<SettingsWindow> settingsWindow_;
  std::unique_ptr<UiScaleRefresh> uiScaleRefresh_;
  RoomClient* roomClient_ = nullptr;
  std::unique_ptr<UpdateStep> hudSteps_;  // the reroll hold's check
  UpdateThrottles throttles_;
  InputSystem input_;
  Canvas2D* canvas2d_ = nullptr;
  CanvasId canvasId_;
  std::unique_ptr<MapObjectStore> mapObjects_;  // the loaded maps' lists: drawn and collided alike
  std::unique_ptr<GameWorldHost> worldHost_;
  std::unique_ptr<MapObjectViews> mapViews_;
  std::unique_ptr<RenderSystem> renderSystem_;
  std::unique_ptr<WindowLayer> windowLayer_;
  RenderContext renderContextScratch_;
  int renderedMap_ = -1;  // the map whose background the renderer holds
  bool mobileLayout_ = false;
  PlayerRenderTrack playerDraw_;
  int initCount_ = 0;
  bool loadingOverlayShown_ = false;
  bool catchUpTickPending_ = false;  // the next update step is the first after a load's catch-up
  bool savesHeld_ = false;           // an import is confirming its write
  int nextTaskSave_ = 0;             // the timer of saveInNextTask, 0 when none is waiting
  double pageStartMs_ = 0;
  // What the last resize applied; a resize that would change none of it stops early.
  struct AppliedSize {
    double logicalWidth = -1, logicalHeight = -1, scale = -1;
    int canvasWidth = -1, canvasHeight = -1;
    double worldWidth = -1, worldHeight = -1;
    int map = -1;
  } applied_;

 public:
  // --- hats (game_cosmetics.cpp, game/cosmetics/hat_rules.h): the facts the unlock rules read, the
  // load step, the progress feeders (each rise asks for a save), and the hat the pigeon wears ---
  HatFacts hatFacts();
  bool normalizeHatProgressAndCustomizationIn(GameState& state) const;
  void recordSimultaneousShinyBuffs(double count);
  void recordLegendaryPopcornFishEaten(double count = 1);
  void recordGoldenPopcornCollected(const Decimal& amount);
  void recordPopcornOwnedPeak();
  void recordSunflowerVendingUnlock();
  void recordArcadeWin();
  void markChatMessageSent();
  // The mine reports its highest area and legendary ores broken here.
  void recordMineHatProgress(double highestArea, double legendaryOresBroken);
  // The equipped hat while it is unlocked; empty: bareheaded.
  std::string wornHatId();

 private:
  void hatProgressRose(bool rose);
  // The worn hat, re-checked at most twice a second (the frame asks every time) and whenever the
  // record's equipped id is another (a load, a picker).
  std::string wornHat_;
  std::string wornHatSource_;
  double wornHatCheckedAt_ = -1;

 public:
  // --- fish: the inventory, sales and buffs (game/fishing; glue in game_fish_inventory.cpp) ---
  FishInventory& fishInventory() { return *fishInventory_; }
  FishBuffs& fishBuffs() { return *fishBuffs_; }
  FishSelling& fishSelling() { return *fishSelling_; }
  // The one entry point for fish multipliers (buffs, aquarium, nest hybrids, market, tackle,
  // fishing level); 1 before the fish exist.
  double getFishMultiplier(std::string_view type);
  // The heaviest specimen of `fishWeightRecords`, in kg (0 without records).
  double getHighestFishWeight() const;

 private:
  void createFishInventory();
  void renderActiveFishBuffs(ActiveBuffsPanel& panel);
  std::unique_ptr<GameFishHost> fishHost_;
  std::unique_ptr<FishInventory> fishInventory_;
  std::unique_ptr<FishBuffs> fishBuffs_;
  std::unique_ptr<FishSelling> fishSelling_;

 public:
  // --- the fishing window (game/ui/fishing_window; glue in game_fishing_window.cpp) ---
  void toggleFishInventory();
  // Redraws the open window at the next animation frame (its preview recomputed).
  void refreshFishingUI();
  FishingWindow* fishingWindow() { return fishingWindow_.get(); }
  // The catch pool the window's preview reads; empty (every chance "-") until set.
  FishPoolSource fishPoolSource() const { return fishPoolSource_; }
  void setFishPoolSource(FishPoolSource source) { fishPoolSource_ = std::move(source); }
  // The seconds a catch of a setup takes, for the window's advice; empty: the rod's cooldown.
  FishCaptureSeconds fishCaptureSeconds() const { return fishCaptureSeconds_; }
  void setFishCaptureSeconds(FishCaptureSeconds seconds) { fishCaptureSeconds_ = std::move(seconds); }
  bool isFishCatchNotificationHidden() const;
  void setFishCatchNotificationHidden(bool hidden);

 private:
  void createFishingWindow();
  std::unique_ptr<FishingWindowHost> fishingWindowHost_;
  std::unique_ptr<FishingWindow> fishingWindow_;
  FishPoolSource fishPoolSource_;
  FishCaptureSeconds fishCaptureSeconds_;

 public:
  // --- the shop's nest tab (game/ui/nest_shop; glue in game_nest_shop.cpp) ---
  // Every nest purchase of the tab ends here: on success the nest is copied into the state,
  // the currency HUD forced, the shop and its tab badges refreshed and a save asked. Answers `success`.
  bool finalizeNestShopPurchase(bool success);
  // The tab button's rule, then the tab's content while the open shop shows it.
  void refreshNestShopTab();
  NestShopWindow* nestShopWindow() { return nestShopWindow_.get(); }

 private:
  void createNestShop();
  std::unique_ptr<NestShopHost> nestShopHost_;
  std::unique_ptr<NestShopTab> nestShopTab_;
  std::unique_ptr<NestShopWindow> nestShopWindow_;
  std::unique_ptr<UpdateStep> nestShopStep_;

 public:
  // --- chests and selling (game_chests.cpp) ---
  // Opens the chest window on the artifact chests held (the run's included), showing `rarity`
  // ("common" .. "legendary"; "" keeps the window's choice). False with no chest to open.
  bool openChestWindow(std::string_view rarity = "");
  bool isChestWindowOpen();
  void closeChestWindow();
  // Sells a gear item for its aura value (shift-click); false when refused, with "INVENTORY
  // FULL" when the aura finds no room.
  bool sellArtifact(std::string_view instanceId);
  // The chest batch's commit (game/parrot/chest_apply.h): all or nothing.
  std::vector<ChestReward> applyChestRewardsBatch(const std::vector<ChestReward>& rewards,
                                                  bool deferUiRefresh = false);
  // Chests per type, the active run's included by default.
  ChestCounts getChestOpeningCounts(bool includeRun = true);
  double getTotalOpenableChestCount();
  // Floats merged by colour and label, shown 80 ms after the first.
  void queueChestRewardFloat(std::string_view label, double amount, std::string_view color);
  void flushChestRewardFloats();

  // --- the parrot forge (game/parrot/parrot_forge.h, game/ui/parrot_forge; glue in game_parrot_forge.cpp) ---
  ParrotForge& parrotForge();
  ParrotForgeUI* parrotForgeUI();
  bool isParrotForgeUnlocked();
  // The forge window on a tab ("body", "infusion", "fusion", "auto"); false while it is locked.
  bool openParrotForge(std::string_view tab = "body");
  bool isParrotForgeOpen();
  void closeParrotForge();
  void refreshParrotForgeIfOpen();
  // A parrot Reqwib: the window closes, the infusion choice, the fusion slots and the pending
  // effects are cleared.
  void resetParrotForgeSelections();
  // The automatic aura conversion after aura arrives; whether anything was converted.
  bool runParrotAutoAuraConversion();
  // A forge message in the middle of the page; the common refresh after a forge success.
  void showParrotForgeMessage(std::string_view text, std::string_view color);
  void afterParrotForgeSuccess();

  // --- fishing (game_fishing.cpp) ---
  FishingManager& fishingManager();
  // The pinned next-rod card (none when it does not show) and a click on it.
  std::optional<NextRodTrackerView> nextRodTracker();
  void onNextRodTrackerClick(DomEvent& e);
  // The fishing window on a species' fishdex entry ("normal" or "shiny"), or on a tab
  // ("rods", "bait", "hooks", "lures") with an item selected.
  void openFishdexEntry(std::string_view speciesId, std::string_view variant);
  void openFishingWindowOn(std::string_view tab, std::string_view itemId);
  // A Reqwib or an evolution drops the tackle the evolution count no longer allows.
  void validateFishingEquipment();
  // The cast and reel timeline and its per-page fields (isCasting, fishingCooldown, the popup ...).
  FishingTimeline& fishingTimeline();
  // The bridge or an expedition fishing spot, evolution 1, idle, no cooldown, and the manager's say.
  bool canFish();
  bool startFishing();
  // The "Fishing" place's step, in this order.
  void updateFishing(double dt);
  void updateAutoFishing();
  // Ends a cast or a reel; with applyCooldown two thirds of the cooldown unless auto fishing.
  void cancelFishing(bool applyCooldown);
  // In a run: inside a "fishing_zone" object on floors 1-9, on the lake shore of the night floor.
  bool isPlayerInsideExpeditionFishingZone();
  void updateAutoFishingBtn();
  void toggleAutoFishing();
  // The fishing interface's opacity setting: 0.2..1 in steps of 0.02.
  double getFishingUiOpacity() const;
  void setFishingUiOpacity(double opacity);
  // Only on the bridge map; owner "player" or "seagull".
  void enqueueBridgeFishJumpEvent(std::string_view owner, std::vector<std::string> fishIds,
                                  std::vector<double> weights, int seagullIndex);
  const std::vector<BridgeFishJumpEvent>& bridgeFishJumpEvents() const;
 public:
  // --- the seagull fleet (game/companions/seagull_fleet.h; glue in game_seagull.cpp) ---
  SeagullFleet& seagullFleet();
  SeagullWindow* seagullWindow();
  // The "Seagull" section of the companions' place.
  void updateSeagull(double dt);
  // Met: the companions option and the key "2" open the window.
  bool isSeagullMenuAvailable() const;
  void toggleSeagullMenu();
  // The first meeting on the bridge; it starts by itself on arrival from the third evolution.
  void startSeagullIntro();
  bool isSeagullIntroRunning() const;
  // The fleet's commands (game/companions/seagull_fleet.h).
  bool migrateSeagull();
  bool activateSeagullFrenzy();
  int getSeagullDispatchFloor();
  void setSeagullDispatchFloor(int floor);
  // The fleet as the fishdex weighs it (each gull's rod, bait, floor and interval); none until met.
  std::vector<FishdexGull> seagullFishdexFleet();
  // Where a bridge gull stands (its catches leap ahead of it); none for a gull not on the bridge.
  std::optional<double> seagullBridgeX(int gullIndex);
  // The fishdex's fleet preparation: a gull's rod and bait ("" none), through the fleet's own rules.
  bool equipSeagullFromFishdex(int gullIndex, std::string_view rodId, std::string_view baitId);

 private:
  void createSeagull();
  void fillSeagullView(RenderContext& c);
  void placeAssignedSeagulls(RenderContext& c);
  struct GameSeagull;
  struct GameSeagullDeleter {
    void operator()(GameSeagull* seagull) const;
  };
  std::unique_ptr<GameSeagull, GameSeagullDeleter> seagull_;

 public:
  // --- the fish market (game_fish_market.cpp) ---
  FishMarketManager* fishMarketManager();
  const FishMarketPenguins* fishMarketPenguins() const;
  bool isFishMarketUnlocked() const;
  void syncFishMarketState(bool silent = false);
  // Travels to the market map (false when locked: the aquarium floats its message).
  bool enterFishMarketFromAquarium();
  // Back to the aquarium (the bridge while the aquarium is locked).
  bool returnToAquariumFromFishMarket();
  bool isPointInsideFishMarketPenguin(double worldX, double worldY) const;
  // The penguins as drawn this frame (the market map only) and their sheet.
  void fillFishMarketPenguinsView(RenderContext& c);
  // A penguin's click: turns it, then the bait shop, the contracts or its line. True: taken.
  bool tryInteractFishMarketPenguin(double worldX, double worldY);
  void openFishMarketVendor();
  void openFishMarketContractsInObjectives();
  void closeFishMarketWindow();
  // max(0, ...) of the market's legacy parrot buff and of the contract buffs of a type.
  double getFishMarketParrotBuffBonus(std::string_view type) const;
  double getFishMarketContractFishingBuffBonus(std::string_view type) const;
  // The parrot's outside bonuses: the market's expedition buffs.
  ParrotExternalStatBonuses getQuestMerchantExpeditionBonuses() const;
  // The market's skill-point or chest-reward buff (the expedition's reward bonuses).
  double getFishMarketExpeditionRewardBonus(std::string_view type) const;
  std::string getFishMarketContractsRenderSignature() const;
  void syncOpenFishMarketContractsLiveState();

 private:
  void createFishMarket(GameState& state);  // the load hook
  void onFishMarketStateReplaced();         // an import or restore
  void registerFishMarketSteps();
  void createFishMarketExitButton();
  struct GameFishMarket;
  struct GameFishMarketDeleter {
    void operator()(GameFishMarket* market) const;
  };
  GameFishMarket& fishMarket();
  std::unique_ptr<GameFishMarket, GameFishMarketDeleter> fishMarket_;

 public:
  // --- the quest merchant and the Objectives window (game_quests.cpp) ---
  bool syncQuestMerchantState(bool silent = false);
  double getQuestMerchantBonus(std::string_view stat) const;
  void openQuestMerchantWindow(std::string_view tab = "");
  void closeQuestMerchantWindow();
  void renderQuestMerchantWindow();
  bool isQuestMerchantWindowOpen();
  bool toggleQuestMerchantPinnedQuest(std::string_view id);
  std::vector<QuestView> getPinnedQuestViewsForHud() const;
  void updatePinnedQuestTracker();
  static std::string formatQuestMerchantCountdown(double ms);
  bool handleQuestMerchantHotkey(const DomEvent& event);
  QuestMerchantManager* questMerchantManager();
  std::vector<Goal> getNextGoals();

 private:
  void createQuestMerchant();   // after the expedition and the fish market
  void adoptQuestMerchant();    // the expedition record was replaced
  void onQuestMerchantChanged();
  void appendProgressionGoals(std::vector<Goal>& candidates);
  void connectPinnedQuestTracker();
  void mountFishMarketContracts(std::string_view containerId);  // game_fish_market.cpp
  void unmountFishMarketContracts();
  QuestExpeditionBonuses composedQuestExpeditionBonuses() const;
  friend class GameQuestOrders;
  struct GameQuests;
  struct GameQuestsDeleter {
    void operator()(GameQuests* quests) const;
  };
  GameQuests& quests();
  std::unique_ptr<GameQuests, GameQuestsDeleter> quests_;

 public:
  // --- the pigeon's hand mining, the mine's bats and area bonus (game_mine_hand.cpp) ---
  // One strike at an ore as the pigeon; false when refused (a giant outside its window, no ore).
  bool hitMineOreAsPlayer(int oreId);
  // The manual step: the walk round the ore and the replayed strikes.
  void updateManualMineOreCollection(double dt);
  bool tryHandleMineOreInteraction(double worldX, double worldY);
  bool isPointInsideMineOre(double worldX, double worldY);
  bool isPointInsideMineBat(double worldX, double worldY);
  bool tryHandleMineBatInteraction(double worldX, double worldY);
  void clearManualMineOreTarget();
  // The mine room's AUTO button: offered from area 1 on, switches `playerAutoEnabled`.
  bool minePlayerAutoOffered() const;
  void toggleMinePlayerAuto();
  PlayerMining& playerMining();
  bool handleMineHandPointerDown(double worldX, double worldY);
  void handleMineHandPointerMove(double worldX, double worldY);
  std::optional<std::string> mineHandCursorAt(double worldX, double worldY);
  // The walk to the ore in place of the player's input (a movement key, the joystick or, with
  // automatic mining, a click target cancel it); nullopt: the input stands.
  std::optional<Vec2> mineHandMovementInput(double x, double y, Vec2 input);
  void fillMineHandView(RenderContext& c);

 private:
  void createMineHand();
  void stepMineBats(double dt);
  bool mineHandRoomOpen();  // the mine room of an unpaused run, no transition or journey trip
  bool mineJourneyBusy();
  bool mineGiantOpen();
  bool mineHandCursorShown();
  MineBatView mineBatView() const;
  struct GameMineHand;
  struct GameMineHandDeleter {
    void operator()(GameMineHand* hand) const;
  };
  GameMineHand& mineHand();
  std::unique_ptr<GameMineHand, GameMineHandDeleter> mineHand_;

 public:
  // --- the sawmill and the nest workshop (game_sawmill.cpp) ---
  SawmillManager& sawmillManager();
  bool isNestWorkshopUnlocked();
  // Travel between the nest and the workshop (map 31): false when not possible now.
  bool enterNestWorkshop();
  bool leaveNestWorkshop();
  // The workshop's pointer: the nest's door, the exit, the crate and the bench (true: taken).
  bool handleSawmillPointerDown(double worldX, double worldY);
  void handleSawmillPointerMove(double worldX, double worldY);
  void releaseSawmillPointer();
  std::optional<std::string> sawmillCursorAt(double worldX, double worldY);
  // The walk to the bench in place of the player's input; nullopt: the input stands.
  std::optional<Vec2> sawmillApproachInput(double x, double y, Vec2 input);
  MapObjectListPtr carpentryCollisionObjects();
  // The shared AUTO button's face in the workshop.
  bool sawmillAutoButtonShown() const;
  ToggleState sawmillAutoButtonToggle();
  std::string sawmillAutoButtonLabel();
  void clickSawmillAutoButton();
  void fillWorkshopView(RenderContext& c);

 private:
  void registerSawmillSteps();
  void showSawmillTutorial();
  // A level reached since the last look floats over the bird.
  void noteSawmillLevel();
  // The hover tooltip's lines at a point of the workshop (empty: none).
  std::vector<std::string> sawmillTooltipAt(double worldX, double worldY);
  struct GameSawmill;
  struct GameSawmillDeleter {
    void operator()(GameSawmill* sawmill) const;
  };
  GameSawmill& sawmill();
  std::unique_ptr<GameSawmill, GameSawmillDeleter> sawmill_;

 private:
  void createFishing();
  // After an import or restore: the timeline idle, the switch from the state, the rods checked.
  void afterFishingLoad();
  // The evolution's fishing step (onEvolutionReset).
  void resetFishingForEvolution();
  struct GameFishing;
  struct GameFishingDeleter {
    void operator()(GameFishing* fishing) const;
  };
  std::unique_ptr<GameFishing, GameFishingDeleter> fishing_;

  // --- the fishing interface on the canvas (game_fishing_hud.cpp) ---
 public:
  // The text view's "fishing": the cast and reel, the catch popup, the level and the active
  // buffs (game_fishing_text.cpp).
  Json fishingText();
  // A reel under way (the page's game.isFishing).
  bool isReelingFish() const;
  // A press on the cast button or an equipment slot; true when it was theirs.
  bool handleFishingHudPointerDown(double worldX, double worldY);

 private:
  void fillFishingHudView(RenderContext& c);
  // The icon of an address, its load started on first ask (none until it has loaded).
  ImageId fishingHudIcon(const std::string& url);
  std::map<std::string, ImageId> fishingHudIcons_;

  // --- the sacrifice altar (game_sacrifice.cpp) ---
 public:
  // Made once the expedition exists (null before).
  SacrificeAltar* sacrificeAltar();
  // The milestone bonuses now (neutral before the expedition exists).
  SacrificeBonuses sacrificeBonusesNow() const;
  bool handleSacrificePointerDown(double worldX, double worldY);
  std::optional<std::string> sacrificeCursorAt(double worldX, double worldY) const;
  bool isSacrificeHoldTarget(double worldX, double worldY) const;
  void endSacrificeHold();
  // The ready button's part of the floating stack's signature ("" while hidden), and its text.
  std::string sacrificeReadinessSignature();
  void updateSacrificeReadyButton();
  // The altar changed the expedition's records: copied into the state, then saved.
  void saveSacrificeRecords();
  // The sacrifice's factors on the parrot's stats (milestone speeds, the mythic 1.2).
  void applySacrificeStatBonuses(ParrotExternalStatBonuses& external) const;
  void applySacrificeRewardModifiers(ParrotRewardModifiers& m) const;
  double sacrificeSkillPointFactor() const;
  double sacrificeRadiusFactor() const;

 private:
  void createSacrifice();
  void normalizeSacrificeOnLoad(GameState& state);
  void fillSacrificeRoomView(RenderContext& c);
  struct GameSacrifice;
  struct GameSacrificeDeleter {
    void operator()(GameSacrifice* sacrifice) const;
  };
  std::unique_ptr<GameSacrifice, GameSacrificeDeleter> sacrifice_;

  // --- the red panda (game_red_panda.cpp) ---
 public:
  RedPandaManager& redPanda();
  // What the panda needs of the nest (answered neutrally until the nest manager answers it).
  RedPandaHost& redPandaHost();
  // The panda's forest target for the nest's tree work (companionCollectors); none while it is
  // not working the nest's forest.
  const std::optional<RedPandaForestTarget>& redPandaForestTarget();
  // The nest's id of the tree the panda knows by that number (empty: none).
  std::string redPandaForestTreeId(int targetId);
  // A press on the twig room's mode buttons or on the panda; true when it was theirs.
  bool handleRedPandaPointerDown(double worldX, double worldY);
  bool isOverRedPanda(double worldX, double worldY);

 private:
  void createRedPanda();
  void fillRedPandaView(RenderContext& c);
  struct GameRedPanda;
  struct GameRedPandaDeleter {
    void operator()(GameRedPanda* panda) const;
  };
  std::unique_ptr<GameRedPanda, GameRedPandaDeleter> redPanda_;  // made on first use

 private:
  void adoptNest(GameState& state);
  void registerNestSteps();
  void resetNestForEvolution();
  struct GameNest;
  struct GameNestDeleter {
    void operator()(GameNest* nest) const;
  };
  std::unique_ptr<GameNest, GameNestDeleter> nest_;

 public:
  // What one nest step sees of the world (with the red panda's work when asked).
  NestForestContext nestForestContext(bool withCompanions);
  // The nest's scene for this frame (nothing off the nest map); game_nest_render.cpp.
  void fillNestScene(RenderContext& c);
  void fillCastleKidnappedPanel(RenderContext& c);
  // The great nest's entry (nest map) and the twig room's exit strip.
  bool isOnNestRoomEntry(double worldX, double worldY) const;
  bool isOnTwigRoomExit(double worldX, double worldY) const;
  bool handleNestRoomPointerDown(double worldX, double worldY);
  // With the forest's auto-collect on the nest and no input of its own, the bird heads for its tree.
  std::optional<Vec2> nestAutoCollectInput(double x, double y, Vec2 input);

  // --- the nest's automation controls (game_nest_automation.cpp) ---
  // The shop tree's auto-buy toggle: none while the tree offers none, else whether it is on.
  std::optional<bool> nestUpgradeAutomation(std::string_view tab, std::string_view currency) const;
  void switchNestUpgradeAutomation(std::string_view tab, std::string_view currency);
  // The AUTO button: what it switches on this map, its text, its click (then a save).
  enum class AutoCollectMode { Hidden, MineRoom, SunflowerUpgrades, ForestAutoCollect, AutoCollecting };
  AutoCollectMode autoCollectMode() const;
  bool isAutoCollectButtonOn() const;
  void toggleAutoCollectButton();
  void updateAutoCollectBtn();
  // The facts the floating layout relays the stack on: the unlocks and switches the button reads.
  std::string nestAutomationUnlocksSignature() const;

 private:
  struct GameNestScene;
  struct GameNestSceneDeleter {
    void operator()(GameNestScene* scene) const;
  };
  std::unique_ptr<GameNestScene, GameNestSceneDeleter> nestScene_;
  void createNestAutomation();
  struct GameAutoCollectButton;
  struct GameAutoCollectButtonDeleter {
    void operator()(GameAutoCollectButton* button) const;
  };
  std::unique_ptr<GameAutoCollectButton, GameAutoCollectButtonDeleter> autoCollectButton_;
  struct GameAquarium;
  struct GameAquariumDeleter {
    void operator()(GameAquarium* aquarium) const;
  };
  std::unique_ptr<GameAquarium, GameAquariumDeleter> aquarium_;  // made on first use
  struct GameBreeding;
  struct GameBreedingDeleter {
    void operator()(GameBreeding* breeding) const;
  };
  std::unique_ptr<GameBreeding, GameBreedingDeleter> breeding_;  // made on first use
  GameBreeding& fishBreeding();
  void createFishBreeding();
  bool finishNestBreedingAction(bool success);
  bool closeNestBreedingPicker();
  struct GameChests;
  struct GameChestsDeleter {
    void operator()(GameChests* chests) const;
  };
  GameChests& chests();
  // Near the end: it goes early, before the managers it reads.
  std::unique_ptr<GameChests, GameChestsDeleter> chests_;
  struct GameForge;
  struct GameForgeDeleter {
    void operator()(GameForge* forge) const;
  };
  GameForge& gameForge();
  std::unique_ptr<GameForge, GameForgeDeleter> forge_;
  // The parrot's menu and HUD (game_parrot_menu.cpp); first to go, before what they read (the chests too).
  std::unique_ptr<ParrotMenuHost> parrotMenuHost_;
  std::unique_ptr<ParrotMenu> parrotMenu_;
  std::unique_ptr<ParrotHud> parrotHud_;

 public:
  // --- the parrot's Reqwib (game_parrot_reqwib.cpp) ---
  bool isInParrotReqwibRoom() const;
  bool canPerformParrotReqwibOne() const;
  bool canPerformParrotReqwib() const;
  bool isPointInsideParrotReqwibTable(double x, double y) const;
  bool isPointInsideParrotReqwibCanvasInteractable(double x, double y) const;
  // A click in the room; true when consumed (every click while the ritual plays).
  bool tryHandleParrotReqwibCanvasInteraction(double x, double y);
  void updateParrotReqwibCinematic(double dt);
  void createParrotReqwibReadyButton();
  void updateParrotReqwibReadyButton();
  bool isParrotReqwibCinematicActive() const;
  // The cinematic record; null when idle.
  const ParrotReqwibCinematic* parrotReqwibCinematic() const;

 private:
  void createParrotReqwib();
  void runParrotReqwibHubTransition();
  void addParrotReqwibRitualShake();
  void fillParrotReqwibRoomView(RenderContext& c);
  struct GameParrotReqwib;
  struct GameParrotReqwibDeleter {
    void operator()(GameParrotReqwib* reqwib) const;
  };
  std::unique_ptr<GameParrotReqwib, GameParrotReqwibDeleter> parrotReqwib_;

 public:
  // --- the qwibsmith crow (game_crow.cpp) ---
  // Places the room and off-screen crows for a map (every map change).
  void syncQwibsmithRoomState(int mapId);
  // Hands the working crow to the mine's ore system (`load`) and takes its moves back.
  void syncQwibsmithMineWorker(bool load);
  // The evolution's mine reset: the crow stops working away from the room.
  void hideOffscreenQwibsmith();
  bool tryStartQwibsmithIntro(int mapId);
  bool isQwibsmithIntroActive() const;
  // A click on the crow in the secret room; true when consumed.
  bool tryHandleQwibsmithClick(double worldX, double worldY);
  double getMineCrowXpNeeded() const;
  double getMineCrowHitInterval() const;
  void addMineCrowXp(const MineOre& ore);
  double getMineCrowReqwibCount() const;
  bool isMineCrowReqwibUnlocked() const;
  bool canReqwibMineCrow() const;
  bool performMineCrowReqwib();
  double getCrowTrackBonus(std::string_view track) const;
  double getCrowArmorHpBonus() const { return getCrowTrackBonus("armor"); }
  double getCrowDamageBonus() const { return getCrowTrackBonus("damage"); }
  double getCrowRegenBonus() const { return getCrowTrackBonus("regen"); }
  std::string getCrowDrainTarget() const;
  bool setCrowDrainTarget(std::string_view track);
  void toggleCrowMenu();
  void renderCrowMenu();
  void refreshCrowMenu();
  void updateCrowMenuLiveValues();
  bool isCrowMenuOpen() const;
  // `qwibsmith` of render_game_to_text: the shown crow, or null.
  Json qwibsmithRenderState() const;

 private:
  void createQwibsmithCrow();
  void stepQwibsmithCrow(double dt);
  void fillQwibsmithView(RenderContext& c);
  struct GameCrow;
  struct GameCrowDeleter {
    void operator()(GameCrow* crow) const;
  };
  std::unique_ptr<GameCrow, GameCrowDeleter> crow_;
  // --- tutorials (game_tutorials.cpp; game/tutorial) ---
 public:
  // The tutorial box's manager, made on first use.
  TutorialManager& getTutorialManager();
  bool isTutorialActive() const;
  // The intro from its first screen: the start screen goes, the intro counts as not done.
  void startTutorial();
  void dismissTutorial();
  // The upgrade the intro marks in the shop tree ("" for none).
  const std::string& tutorialHighlightedUpgradeId() const { return tutorialHighlightedUpgradeId_; }
  // Starters wait during map transitions, cinematics, dialogues, the start screen and other tutorials.
  bool tutorialStartersBlocked();
  // Each answers true when its tutorial began.
  bool tryShowExpeditionFloor1Tutorial(int map);
  // The run's parrot box inside a paused run; forced, it plays again (the parrot menu's replay).
  bool tryStartExpeditionTutorial(bool force = false);
  bool tryStartFishMarketTutorial();
  bool tryStartDesertMeadowTutorial();
  // 500 ms after arriving in the sacrifice room; marked done unseen once points were sacrificed.
  bool tryStartSacrificeRoomTutorial();
  // The workshop's box (no input lock), seen once it shows; gone when the bird leaves the workshop.
  bool showCarpentryTutorialBox(const std::string& title, const std::string& body);

 private:
  void registerTutorialSteps();
  void fillTutorialLoadHooks(LoadHooks& hooks);
  // init's last call: a new game whose intro is not done starts it.
  void startIntroForNewGame();
  bool introSlotFlagSet();
  void setIntroSlotFlag(bool on);
  struct TutorialManagerDeleter {
    void operator()(TutorialManager* manager) const;
  };
  std::unique_ptr<TutorialManager, TutorialManagerDeleter> tutorial_;
  std::unique_ptr<UpdateStep> tutorialStep_;
  std::unique_ptr<UpdateStep> mapTutorialsStep_;
  double sacrificeRoomArrivalSeconds_ = 0;  // time on the sacrifice room since arriving
  bool carpentryBoxShown_ = false;
  std::string tutorialHighlightedUpgradeId_;

 public:
  // --- ambience and weather (game_ambience.cpp) ---
  bool isDesertSandstormActive() const;
  double getDesertSandstormVisualAlpha() const;
  void startDesertSandstorm();
  void updateDesertSandstorm(double dt);
  // The desert meadow, run floor 3 and the sunflower field's desert view.
  bool shouldUseDesertWindEffect() const;
  // The game's particle list and its spawners (the arena's and the expeditions' effects too).
  AmbientParticles& ambientParticles();
  const AmbientCreatures& ambientCreatures() const;
  const std::vector<CastleSpider>& castleSpiders() const;
  const AmbientFrame& ambientFrame();
  // The seed machine's rising sparkle.
  void spawnPlatformParticle(double x, double y, std::string_view color, double life);
  // The creatures of the current map, made anew (arrival, resize).
  void spawnAmbientCreatures();
  // The fight's hits and storm chains play their one-shot sprites on the particle list.
  void connectAmbienceToCombat(ExpeditionCombatHost& host);

 private:
  void createAmbience();
  void updateAmbience(double dt);
  // Behind the start screen: the grass sways, butterflies fly and motes drift, calmly.
  void updateStartScreenScenery(double dt);
  void fillAmbienceView(RenderContext& c);
  void refreshAmbientSprites();
  void fillNestSceneAmbience(NestSceneView& view);
  // The dune conductors' station: the time until the next storm may start, or its ready text.
  void fillSandstormStationStatus(StationStatusFacts& status);
  struct GameAmbience;
  struct GameAmbienceDeleter {
    void operator()(GameAmbience* ambience) const;
  };
  std::unique_ptr<GameAmbience, GameAmbienceDeleter> ambience_;
};

}  // namespace qwib
