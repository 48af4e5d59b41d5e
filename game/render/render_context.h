#pragma once
// What the renderer knows of a frame. The Game fills one reused record every
// animation frame and hands it to RenderSystem::render; fields a frame does not
// set keep their previous value. World pixels unless said otherwise. A system that
// starts drawing through the renderer brings its own typed view here.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json_fwd.h"
#include "game/field/echo_field_scene.h"
#include "game/field/mine_station_view.h"
#include "game/field/popcorn_counter.h"
#include "game/field/station_card.h"
#include "game/field/upgrade_station.h"
#include "game/base/player_anim.h"
#include "game/base/vec2.h"
#include "game/browser/canvas_types.h"
#include "game/input/movement_mode.h"
#include "game/ambience/castle_spiders.h"
#include "game/render/ambient_records.h"
#include "game/render/aquarium_scene_view.h"
#include "game/render/crow_renderer.h"
#include "game/render/expedition_run_view.h"
#include "game/render/fishing_hud_view.h"
#include "game/render/workshop_view.h"
#include "game/render/mine_journey_view.h"
#include "game/render/mine_hand_view.h"
#include "game/render/mine_ore_view.h"
#include "game/render/nest_scene_view.h"
#include "game/render/parrot_reqwib_view.h"
#include "game/render/sprite_frame.h"
#include "game/render/sprite_sheet_frames.h"

namespace qwib {

struct RenderRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  friend bool operator==(const RenderRect&, const RenderRect&) = default;
};

// A fish market penguin as drawn: its feet, its sheet row (FishMarketPenguinRow) and the seconds
// that row has shown, and the store badge over it (translated; empty: none).
struct RenderFishMarketPenguin {
  std::string id;
  double x = 0, y = 0;
  bool visible = true;
  bool facingRight = true;
  int animation = 0;
  double animationTime = 0;
  std::string storeLabel;
};

// The bird's colours (state.player.customization): hue 0..360, saturation 0..200,
// brightness 50..150, collar hue 0..360.
struct PigeonTint {
  double hue = 0;
  double saturation = 0;
  double brightness = 100;
  double collarHue = 0;
  friend bool operator==(const PigeonTint&, const PigeonTint&) = default;
};
// Reads a customisation record; missing or non-numeric fields keep the defaults.
PigeonTint pigeonTintFrom(const Json& customization);

// The saved values the renderer draws by, not the saved state itself: the Game fills
// it from its state every frame.
struct RenderStateView {
  double evolutionCount = 0;
  double nestTier = 0;  // the saved nest's tier, when a number
  std::string sunflowerTreeView = "base";
  bool floorOneMineEntranceOpened = false;
  double mineArea = 0;  // the mine's highest area: the mine room's floor colours
  double dungeonFogAlpha = 1;
  std::string bridgeQuality = "balanced";  // the setting, when a text
  PigeonTint pigeonTint;                   // from the bird's customisation
  std::string wornHat;                     // the equipped hat while unlocked; empty: none
  double wornHatHue = 0;
};

// A spark of fed currency flying from the interface to the castle monster, in
// screen pixels.
struct FeedingParticle {
  double x = 0, y = 0;
  double targetX = 0, targetY = 0;
  std::string type;  // "popcorn", "feather", "seed", "moneta"
  double alpha = 1;
};

// One row of the castle's evolution stage list.
struct MonsterStageRow {
  enum class Status { Reached, Next, Later };
  std::string title;  // "STAGE 1: GENESIS", with the lock text while locked
  std::string bonus;
  Status status = Status::Later;
};

// One requirement of the next evolution: the amounts as shown, the bar's fill.
struct MonsterRequirementCell {
  std::string label;
  std::string amounts;  // "current / target"
  double fill = 0;      // 0..1
  std::string colour;   // the bar's, and the icon's stand-in while it loads
  ImageId icon;
};

// The panel left of the castle: the stage list, or while the feed button is
// hovered the requirements of the next evolution.
struct CastleStagePanel {
  bool showRequirements = false;
  std::vector<MonsterStageRow> stages;
  std::string summaryStage;  // "EVOLVE 2"
  std::string summaryReset;  // "RESET"
  std::vector<std::string> summaryLines;
  std::vector<MonsterRequirementCell> cells;
};

// The panel left of the castle from evolution 5 until floor nine was reached: its translated
// lines, centred in a column.
struct CastleKidnappedPanel {
  std::string stage;          // the stage line
  std::string title;          // "THE MONSTER WAS KIDNAPPED."
  std::string body;           // wrapped to the panel
  std::string destination;    // where it was taken
  std::string nextEvolution;  // what the next evolution needs
  std::string hint;           // how to get there
};

// A chat line or an emote over a bird. `timer` counts the seconds left, `elapsed`
// the seconds shown so far (the bubble pops in over its first eighth of a second).
struct ChatBubble {
  std::string text;
  std::string emote;  // an emote id; wins over the text
  double timer = 0;
  double elapsed = 0;
};

// A room message or an arena kill-feed line; the last second fades.
struct RoomMessage {
  std::string text;
  double timer = 0;
  std::string color;  // kill feed only; empty: "#ffe9a8"
};

// A kernel of the current map as drawn.
struct RenderPopcorn {
  int id = 0;
  double x = 0;
  double y = 0;
  std::string type = "plain";
  bool isCaramelizedGolden = false;
};

// A sparrow of the meadow flock as drawn.
struct RenderSparrow {
  enum class Pose { Idle, Fly, Peck };
  double x = 0;
  double y = 0;  // the feet
  double flyHeight = 0;
  Pose pose = Pose::Idle;
  bool facingRight = true;
};

// One of Dave's family as drawn: its feet point, state and the size it is drawn at.
struct RenderDove {
  double x = 0;
  double y = 0;
  std::string state = "idle";
  bool walking = false;  // foraging on foot between kernels
  double flyHeight = 0;
  bool facingRight = true;
  double animationTime = 0;
  double size = 130;
};

// A gull of the seagull fleet with its own rod: on the bridge side by side, or assigned to
// an expedition floor (drawn beside that floor's fishing spot).
struct RenderSeagull {
  int index = 0;
  double x = 0;
  double y = 0;
  int floor = 0;  // 0: the bridge
  std::string rodId = "rod_simple";
  bool facingRight = true;
  bool onScreen = false;        // an expedition gull on the current floor's map
  double targetX = 0, targetY = 0;  // its fishing spot's centre
};

// A remote player as the room client keeps it.
struct RemotePlayer {
  int map = 0;
  double x = 0;
  double y = 0;
  std::string name;
  PigeonTint customization;
  std::string equippedHatId;  // empty: none
  double hatHue = 0;
  std::string activity;  // "fishing" draws a rod
};

// The renderer's drawing record of a remote player, eased toward the room's position.
struct OtherPlayerVisual {
  bool placed = false;
  double x = 0;
  double y = 0;
  bool facingRight = true;
  double velocityX = 0;
  double walkTimer = 0;  // the walk row shows while this runs
  double animTime = 0;
  std::optional<ChatBubble> chatMessage;
  std::optional<ChatBubble> emote;
};

struct MonsterAnim {
  int row = 0;
  int frame = 0;
};

// The red panda as a frame draws it (its record and the texts the glue translated); the room's
// mode buttons only in the twig room after its introduction.
struct RedPandaView {
  bool shown = false;   // the panda itself is drawn on this map
  double x = 0, y = 0;  // feet, in the world
  bool facingRight = true;
  std::string action = "sleep";
  double actionTimer = 0;
  double petTimer = 0;
  double playTimer = 0;
  bool introSeen = false;
  bool named = false;
  std::string name;  // as saved: drawn as text only
  bool roomControls = false;
  std::string mode = "chill";
  std::string helpLabel, napLabel, statusLine;
};

struct RenderContext {
  // Written back by the renderer for the input code; cleared at the start of every frame.
  std::optional<RenderRect> sacrificeMilestonePageLeftArrow;
  std::optional<RenderRect> sacrificeMilestonePageRightArrow;
  std::optional<RenderRect> sacrificeActionButton;

  // View.
  double width = 0;  // logical screen size
  double height = 0;
  double zoom = 1;
  bool zoomTransitionActive = false;
  double zoomBarAlpha = 0;
  double minZoom = 1;
  double maxZoom = 1;
  double desktopUiScale = 1;
  double renderScale = 1;  // canvas pixels per logical pixel
  double cameraX = 0;      // top-left of the view
  double cameraY = 0;
  int currentMap = 0;
  bool isMobileLayout = false;

  // Time.
  double time = 0;  // simulated seconds
  int64_t frame = 0;

  // State.
  std::optional<RenderStateView> state;  // absent: nothing saved behind the frame
  double aquariumVisualRevision = 0;
  bool aquariumShowAllHousedFish = false;

  // Player.
  double playerX = 0;  // interpolated drawing position
  double playerY = 0;
  double flyHeight = 0;
  bool facingRight = true;
  int animFrame = 0;
  PlayerAnim currentAnim = PlayerAnim::Idle;
  bool hidePigeon = false;
  MovementMode movementMode = MovementMode::Wasd;
  std::optional<double> clickTargetX;
  std::optional<double> clickTargetY;
  double mouseX = 0;  // world
  double mouseY = 0;
  bool isMouseDown = false;
  ImageId spriteSheet;
  bool spriteLoaded = false;
  std::optional<ChatBubble> localChatMessage;
  std::map<std::string, ImageId> dropIcons;

  // Scenery lists.
  std::vector<RenderPopcorn> popcorns;  // of the current map
  const std::vector<Particle>* particles = nullptr;
  const std::vector<Butterfly>* butterflies = nullptr;
  const std::vector<DustMote>* dustMotes = nullptr;
  const std::vector<FieldSunflower>* sunflowers = nullptr;
  uint64_t sunflowersRevision = 0;  // grows whenever the flowers are made anew
  // The castle's spiders and their sheet (four walking frames of 12 × 8, drawn at double size).
  const std::vector<CastleSpider>* spiders = nullptr;
  ImageId spiderSprite;
  ImageId cherryTreeImage;

  // The echo field (map 30): its collectors, grove trees and spawn effects; null elsewhere.
  // Without it the field is its plain ground colour (the ground tile is drawn with it).
  const EchoFieldView* echoField = nullptr;

  // Desert.
  bool isDesertSandstormActive = false;
  double desertSandstormAlpha = 0;

  // Multiplayer.
  const std::map<std::string, RemotePlayer>* otherPlayers = nullptr;
  std::map<std::string, OtherPlayerVisual>* otherPlayersLocal = nullptr;
  std::vector<RoomMessage> multiplayerMessages;
  bool isArcadeUnlocked = false;
  bool isArcadeOpenNow = false;
  std::vector<RoomMessage> qwiboutKillFeed;
  std::string qwiboutLocalPlayerId;
  std::string qwiboutLocalRole;
  double qwiboutLocalAlpha = 1;

  // Companions.
  double seagullX = 0;
  double seagullY = 0;
  std::string seagullState;
  bool seagullFacingRight = true;
  ImageId seagullSprite;
  double seagullFlyHeight = 0;                            // 10 sin 2t on the bridge
  std::vector<RenderSeagull> seagullGulls;                // on the bridge route, once met
  std::vector<RenderSeagull> assignedExpeditionSeagulls;  // on expedition routes
  std::vector<RenderSparrow> sparrows;  // the meadow's flock, when the sparrow is unlocked
  ImageId sparrowSprite;
  std::vector<RenderDove> collaredDoves;  // the desert meadow's, when Dave is unlocked
  ImageId collaredDoveSprite;
  const SheetFrameLists* collaredDoveFrames = nullptr;
  ImageId redPandaSprite;
  const RedPandaView* redPanda = nullptr;  // the red panda or its room's buttons on this map, else null

  // Qwibsmith and mine.
  std::optional<RenderQwibsmith> qwibsmith;  // the room crow when shown on this map
  ImageId qwibsmithSprite;
  double mineOreCap = 0;
  ImageId toolsOresSprite;

  // Fish market (its map only, else empty).
  std::vector<RenderFishMarketPenguin> fishMarketPenguins;
  ImageId fishMarketPenguinSprite;

  // Sunflower field.
  std::string activeStationId;
  bool isPlayerOnSunflowerPlatform = false;
  bool debugRevealSunflowerUpgradeTree = false;
  std::function<bool(std::string_view)> hasSunflowerUpgrade;
  std::function<bool(std::string_view)> isSunflowerUpgradeUnlocked;
  std::function<bool(std::string_view)> isSunflowerUpgradeVisible;
  std::function<bool(std::string_view)> isMineTreasureUpgradeVisible;
  std::function<double(std::string_view)> getSunflowerUpgradeLevel;
  std::function<double()> getPlaytimeMultiplier;
  std::function<double()> getFieldNotesSkillPointsPerSecond;
  std::function<double()> getMuadQwibSkillPointMultiplier;
  std::function<double()> getDuneBloomGoldenPopcornMultiplier;
  std::function<double()> getPotentialPrestigePoints;
  std::function<std::string(double)> formatNum;
  std::function<double()> getMaxPopcorn;
  double amberCurrentSeedsPerSecond = 0;
  double spawnInterval = 0;
  // The field's stations (game/field): the list, its rebuild count, each card's facts.
  const std::vector<UpgradeStation>* upgradeStations = nullptr;
  int upgradeStationsGeneration = 0;
  std::function<StationCard(std::string_view id, bool texts)> stationCard;
  std::function<std::vector<std::string>(std::string_view id)> stationParents;
  // The mine treasure room's stations (its map only, else null).
  const MineStationsView* mineStations = nullptr;
  // The seed platform (base view, with the machine): its badge, arrow and caption texts.
  std::optional<PlatformRect> seedPlatform;
  std::string seedPlatformAutoLabel;  // empty: no badge
  bool seedPlatformArrow = false;
  std::string seedPlatformCaption;  // empty: none
  // The desert view's quest-merchant sign text (empty: no sign) and the popcorn maps' counter.
  std::string questMerchantSign;
  std::optional<PopcornCount> popcornCounter;

  // Castle.
  ImageId monsterSprite;
  std::optional<double> castleRescueArrival;
  MonsterAnim monsterAnim;
  double monsterAlpha = 1;
  bool isMonsterEvolving = false;
  std::optional<double> castleCenterX;
  std::optional<double> castleMonsterX;
  std::optional<double> castleMonsterY;  // the monster's layout y − 45
  bool shouldShowFeedButton = false;
  bool canEvolve = false;
  std::optional<RenderRect> feedButtonPos;
  double monsterFeedProgress = 0;  // 0..1
  bool hasTalkedToMonster = false;
  const std::vector<FeedingParticle>* feedingParticles = nullptr;
  bool isHoldingFeed = false;
  bool hideEvolutionUI = false;
  double evolutionUIAlpha = 1;
  bool feedButtonHovered = false;
  bool showSatisfactionBar = false;  // below evolution 5, after the first talk
  std::string feedButtonText;        // translated: hold to feed, or evolve
  std::string satisfactionText;      // translated: the percentage, or completed
  std::optional<CastleStagePanel> castleStagePanel;
  std::optional<CastleKidnappedPanel> castleKidnappedPanel;  // wins over the stage panel
  // From the rescue on (evolution 6, the rescue state, its arrival) the monster is the rescued one,
  // from the expedition intro monster's sheets; at evolution 6 it stands at the castle anchor.
  bool castleMonsterRescued = false;
  int evolutionPortalFrame = -1;  // the portal cinematic's frames; -1: not shown
  ImageId evolutionPortalSprite;
  ImageId evolutionBeamSprite;
  int evolutionBeamFrame = -1;
  double evolutionShake = 0;  // pixels
  // The "Next update" sign, at exactly evolution 6: the wall clock and its translated texts.
  bool showNextUpdateSign = false;
  double wallClockMs = 0;
  std::string nextUpdateTitle, nextUpdateDayUnit, nextUpdateSoon;

  // Fishing.
  bool canFish = false;
  std::optional<Vec2> expeditionFishingZoneCenter;
  bool isFishing = false;
  bool isCasting = false;
  double castingProgress = 0;
  double fishingProgress = 0;
  double fishingCooldown = 0;
  double fishCatchUITimer = 0;
  double lastCaughtFishWeight = 0;
  double lastCaughtFishWeight2 = 0;
  bool lastCaughtFishIsRecord = false;
  bool lastCaughtFishIsRecord2 = false;
  bool showFishCatchUI = false;
  bool showDoubleCatchUI = false;
  std::string activeFishId;
  bool showFishInventory = false;
  int hoveredFishIndex = -1;
  std::string selectedRarity;
  double fishInventoryScroll = 0;
  std::map<std::string, ImageId> fishIcons;
  std::map<std::string, ImageId> rodIcons;
  std::map<std::string, ImageId> baitIcons;
  double fishingLevel = 0;
  double fishingXP = 0;
  double fishingXPNeeded = 0;
  double fishingMonetaMultiplier = 1;
  std::string equippedRodId = "rod_simple";
  // The fishing interface, the rod at the bird and the bridge's leaps (unset: none drawn).
  std::optional<FishingHudView> fishingHudView;
  // The nest workshop (map 31), filled while it is the current map.
  std::optional<WorkshopView> workshopView;
  // The mine's ores (world pixels, drawn over the scenery); the review sheet of the render fixture.
  std::vector<MineOreDrawing> mineOres;
  std::optional<MineOreSheetView> mineOreSheet;
  // The mine journey (cart, rails, labels, boss clock, collapse), filled in the mine room.
  std::optional<MineJourneyView> mineJourney;
  // The mine room's pickaxe, its pointer, the ore puffs and the bats (also the night forest's).
  const MineHandView* mineHand = nullptr;

  // Nest.
  ImageId nestTwigFlightImage;
  double nestWeatherGustElapsed = -1;
  double nestWeatherGustDuration = 0;
  double nestWeatherGustDirection = 1;
  double nestWeatherGustSpeed = 0;
  double nestWeatherGustX = 0;
  double nestWeatherGustY = 0;
  double nestWeatherGustRadiusX = 0;
  double nestWeatherGustRadiusY = 0;
  double nestBuildBarPulse = 0;
  bool nestTreeHealthBarsVisible = false;  // Shift held
  // The nest's trees, boxes, buildings, effects, build bar and flights (null: none drawn).
  const NestSceneView* nestScene = nullptr;

  // Expedition.
  std::optional<int> parrotGuardMapId;
  double parrotRangeMultiplier = 1;
  bool parrotAggroRadiusVisible = true;
  bool expeditionEnemyInspectAll = false;  // Shift held
  bool floorOneMineEntranceBreakAvailable = false;
  bool floorOneMineEntranceBreakActive = false;
  FrameList expeditionSkillPointCoinFrames;
  double pointHoardJackpotBuffRemainingSeconds = 0;
  double expeditionLevelBarPulse = 0;
  ImageId portalSprite;
  ImageId portalExitSprite;
  ImageId expeditionIntroMonsterAppearSprite;
  ImageId expeditionIntroMonsterIdleSprite;
  ImageId expeditionIntroMonsterDisappearSprite;
  bool hideExpeditionPlayerActorsAndCombatUi = false;  // the floor nine intro is playing
  double parrotLevelSkillPointBonusMultiplier = 1;
  ImageId parrotSprite;
  ImageId trainingDummySprite;
  // The enemy sheets copied from the game by field name ("maskedForestSpiritSprite",
  // "anubisFrames", ...): images by their ...Sprite name, frame lists by their ...Frames name.
  std::map<std::string, ImageId, std::less<>> enemySprites;
  std::map<std::string, const SheetFrameLists*, std::less<>> enemyFrames;
  ImageId witchHexSprite;
  ImageId archivistSpellsSprite;  // the archivist's runes, chains and seals
  ImageId expeditionBossFootEffectSprite;
  ImageId expeditionStatusEffectSprite;
  ImageId lootChestIcon;        // 32 x 32; a gold square until it has loaded
  ImageId pointHoardCoinSprite;  // frames in a row
  ImageId woodenSignSprite;      // the plank the mine's entrance sign is cut from
  // Typed views of the expedition: the run floor shown, the hub, the heads-up display (unset
  // outside their scenes).
  std::optional<ExpeditionRunView> expeditionRunView;
  std::optional<ExpeditionHubView> expeditionHubView;
  std::optional<ExpeditionHudView> expeditionHudView;
  // The aquarium's tank (unset off the aquarium).
  std::optional<AquariumSceneView> aquariumScene;
  // The parrot's Reqwib room (map 19 during a run; unset elsewhere).
  std::optional<ParrotReqwibRoomView> parrotReqwibRoom;
  // The pointer is over page interface (a window, a control): the world shows no hover label.
  bool pointerOverPageInterface = false;
  // A translation key's text; unset: the key itself.
  std::function<std::string(std::string_view key)> translate;

  // Sacrifice room.
  ImageId sacrificeMageSprite;
  std::map<std::string, FrameList> sacrificeMageFrames;
  ImageId sacrificeCauldronSprite;
  double sacrificeCastTimer = 0;
  bool sacrificeFlowActive = false;
  double sacrificeCastDuration = 0;
  double sacrificeMilestoneUnlockTimer = 0;
  double sacrificeMilestoneUnlockDuration = 0;
  double sacrificeMilestonePage = 0;
  double sacrificeMilestonePreviousPage = 0;
  double sacrificeMilestonePageTransitionTimer = 0;
  double sacrificeMilestonePageTransitionDuration = 0;
  double sacrificeMilestonePageTransitionDirection = 0;
  double spiritTrashOwned = 0;
  double goldOreMaterialOwned = 0;
  double sacrificeSkillPointsOwned = 0;
  double sacrificeMythicAuraOwned = 0;
  double sacrificeSkillPointsContributed = 0;
  double sacrificeCommonMilestoneTarget = 0;
  bool sacrificeCommonMilestoneExpansionUnlocked = false;
  double sacrificeCommonMilestoneExpansionUnlockCost = 0;
  // The room's altar, flights and milestones (set only on the sacrifice room).
  const struct SacrificeRoomView* sacrificeRoom = nullptr;

  // Control.
  bool disableProfiler = false;  // set by callers that draw a second view
};

}  // namespace qwib
