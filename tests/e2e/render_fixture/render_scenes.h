#pragma once
// The scenes the render fixture and the render benchmark draw: a map, its world
// size, a fixed camera, the pigeon, the companions and what lies around it. Everything
// but the images (and the dove's frame lists) is filled here; the caller sets the sheets
// and calls generateBackground.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "game/cosmetics/hat_catalogue.h"
#include "game/economy/upgrades/sunflower_upgrade_catalogue.h"
#include "game/field/echo_spawn_effects.h"
#include "game/field/sunflower_stations.h"
#include "game/fishing/aquarium_rules.h"
#include "game/fishing/fish_catalogue.h"
#include "game/fishing/fish_market_penguins.h"
#include "game/base/random.h"
#include "game/mine/mine_journey.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/render/ambient_records.h"
#include "game/render/hat_renderer.h"
#include "game/render/render_context.h"
#include "game/render/sacrifice_room_view.h"
#include "game/world/map_object.h"
#include "game/world/map_registry.h"

namespace qwib::test {

struct SceneLists {
  std::vector<Butterfly> butterflies;
  std::vector<DustMote> dust;
  std::vector<FieldSunflower> sunflowers;
  std::vector<Particle> particles;
  std::vector<UpgradeStation> stations;
  EchoFieldView echo;
  std::vector<EchoSpawn> echoSpawns;
  // The fight scenes' run.
  std::vector<DungeonEnemy> enemies;
  std::vector<ExpeditionLootDrop> loot;
  std::vector<CombatNumber> numbers;
  RunParrot parrot;
  // The nest's scene ("nest"); its sheet is the caller's.
  NestSceneView nest;
  // The sacrifice room ("sacrifice-room"): its sheets are the caller's.
  SacrificeRoomView sacrifice;
  std::vector<SacrificePointFlight> sacrificeFlights;
  // The "hats" scene's birds.
  std::map<std::string, RemotePlayer> players;
  std::map<std::string, OtherPlayerVisual> playerVisuals;
};

inline const std::vector<std::string>& renderSceneNames() {
  static const std::vector<std::string> names = {"meadow",      "castle",      "bridge",       "desert-sandstorm",
                                                 "desert",      "night",       "nest",         "sunflower-field",
                                                 "meadow-zoom", "castle-zoom", "pigeon",       "pigeon-hidden",
                                                 "nest-silo",   "hub-wall",    "field-desert", "lights",
                                                 "echo-field",  "fight-floor-1", "fight-night", "aquarium",
                                                 "fish-market", "bridge-reeling", "catch-popup", "aquarium-shiny",
                                                 "aquarium-full", "workshop", "twig-room", "castle-evolution-6",
                                                 "bridge-gulls", "mine-ores", "mine-ride", "mine-boss-clock", "mine-collapse", "mine-hand", "parrot-reqwib-room",
                                                 "boss-floor-9", "boss-floor-9-chains", "boss-anubis", "sacrifice-room",
                                                 "hats", "secret-room-crow", "birds-8-hatted", "birds-8-bare"};
  return names;
}

// The expedition's authored maps: each run floor in three views at half zoom (its top with the
// way back, its middle, its bottom with the exit), each secret room whole; the night floor too.
inline const std::vector<std::pair<std::string, int>>& expeditionSceneMaps() {
  static const std::vector<std::pair<std::string, int>> maps = {
      {"floor-1", 6},   {"floor-2", 7},   {"floor-3", 10},  {"floor-4", 11},  {"floor-5", 12},
      {"floor-6", 13},  {"floor-7", 23},  {"floor-8", 27},  {"room-17", 17},  {"room-18", 18},
      {"room-19", 19},  {"room-20", 20},  {"room-21", 21},  {"floor-night", map_id::kEdenNight}};
  return maps;
}

// The "lights" scene's map: the flat purple of the Echo Field with its ambient darkness
// (0.24) and these lights alone. The camera is at the origin, so screen pixels are world
// pixels; every light sits on a corner of the lighting's 3-pixel grid. "lamp" and
// "neighbour" are 117 pixels apart: the neighbour's glow fades out before the lamp's
// centre, but the patches their glows are blended in would overlap. "twin" is the lamp
// alone; "cone" shines down.
inline constexpr int kLightSceneMap = map_id::kEchoField;
inline MapObjectList lightSceneObjects() {
  MapObject lamp = makeLight("lamp", 300, 240, 90, "#8bddf7", 0.5, 1, 0);
  MapObject neighbour = makeLight("neighbour", 417, 240, 90, "#8bddf7", 0.5, 1, 0);
  MapObject twin = makeLight("twin", 900, 240, 90, "#8bddf7", 0.5, 1, 0);
  MapObject cone = makeLight("cone", 600, 540, 120, "#ffc267", 0.8, 1, 0);
  cone.lightShape = "cone";
  cone.lightDirection = 90;
  cone.lightConeAngle = 60;
  cone.lightConeSoftness = 0.35;
  return {lamp, neighbour, twin, cone};
}

// A small hash in 0..1 for scattering things the same way every run.
inline double sceneHash(int i, int salt) {
  uint32_t h = static_cast<uint32_t>(i) * 374761393u + static_cast<uint32_t>(salt) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return double(h ^ (h >> 16)) / 4294967295.0;
}

// The nest's scene for the "nest" view (x 160..1440, y 300..1020): the build bar half way with
// twigs and a log in the air, a forest of every stage (one falling, one being pecked), boxes of
// the three kinds, the silo, both fields, a puff of smoke and a new box sparkling.
inline void fillNestScene(RenderContext& c, NestSceneView& v) {
  const ImageId sheet = v.sheet;
  v = NestSceneView{};
  v.sheet = sheet;
  v.bar = {true, 1, 5, 5400, 12000, 1.35, true, true};
  for (int g = 0; g < 3; ++g) {
    v.flights.push_back({false, 760.0 + 10 * g, 420, 0.055 * g, 0.6 + 0.025 * g, 0.3, 120, -20.0 + 15 * g, 0.4 * g, 9});
  }
  v.flights.push_back({true, 520, 520, 0, 0.62, 0.45, 140, 30, 1.2, -10});
  const NestTreeView trees[] = {
      {330, 470, 0.3, 12, 12},       {430, 560, 0.7, 12, 12},     {1180, 450, 1, 12, 12},
      {1260, 560, 1, 7, 12, 0, 0.35, 0.4}, {880, 900, 1, 0, 12, 0.35, 0, 2.6}, {1330, 940, 1, 12, 12},
      {300, 880, 1, 0, 12, 0},       {760, 560, 0.9, 12, 12}};
  v.trees.assign(std::begin(trees), std::end(trees));
  // Box trees stand 30 px above their boxes: one in the plain box, two in the double, four in the quad.
  v.boxes = {{0, NestBoxKind::Plain}, {1, NestBoxKind::Double}, {2, NestBoxKind::Quad}};
  v.trees.push_back({600, 496, 1, 12, 12});
  v.trees.push_back({984, 585, 1, 12, 12});
  v.trees.push_back({1016, 591, 0.6, 12, 12});
  for (const auto& [dx, dy] : {std::pair{-21, -12}, {21, -12}, {-21, 12}, {21, 12}})
    v.trees.push_back({510.0 + dx, 496.0 + dy, 1, 12, 12});
  v.fertilizer = true;
  v.buildings.grainSilo = true;
  v.buildings.grainSiloMultiplier = 2.41;
  v.buildings.cornfield = true;
  v.buildings.sunflowerField = true;
  v.smoke = {{"smoke", 1100, 880, 0.15, 0.42, 2.25, 1, false}};
  v.effects = {{NestEffectKind::Sparkle, 1090, 526, 0.3, 1.2}};
  c.nestScene = &v;
  c.nestBuildBarPulse = 0.1;
}

// The giant challenge at three moments in the mine room (1280 × 720 at zoom 1.5): the cart rolling
// out with the party 0.25 s into the ride, the fight with 8 s left (the clock red), and the
// collapse 1.2 s in (veil, debris, dust wall, the cover darkening). The journey runs its own rules.
inline void fillMineJourneyScene(const std::string& name, RenderContext& c) {
  Random random(5);
  MineOreSystem mine(random);
  MineOreOptions o;
  o.collapseLevel = 2;
  mine.prepareNormalOre(o);
  MineJourney journey(mine);
  journey.setViewport(1280, 720, 1.5, 1);
  const MineJourneyStart record{2, 0, 1e12, false};
  journey.start(record, {400, 530}, {620, 540});
  if (name == "mine-ride") {
    while (journey.trip() && journey.trip()->elapsed < journey.trip()->boardSeconds + 0.25) journey.update(0.01);
  } else {
    while (journey.update(0.05).type != MineJourneyEventType::Arrived) {
    }
    while (journey.bossSecondsLeft() > 8) journey.update(0.1);
    if (name == "mine-collapse") {
      while (!journey.isCollapsing()) journey.update(0.1);
      while (journey.collapseState()->elapsed < 1.2 - 1e-9) journey.update(0.05);
    }
  }
  MineJourneyView& v = c.mineJourney.emplace();
  v.state = journey.getRenderState(record);
  v.label = v.state.labelKey == "misc.mineCartReturn" ? "RETURN TO THE MINE"
            : v.state.labelKey.empty()                ? ""
                                                      : "CHALLENGE";
  v.title = "AREA " + std::to_string(static_cast<int>(v.state.area) + 1);
  v.giantLabel = "GIANT ORE";
  for (const MineOre& ore : mine.ores) {
    MineOreDrawing d;
    d.x = ore.x;
    d.y = ore.y;
    d.area = ore.collapseLevel;
    d.giant = ore.boss;
    d.hp = ore.hitsRemaining * 0.6;
    d.maxHp = ore.maxHits;
    d.scale = ore.visualScale;
    d.healthBar = true;
    c.mineOres.push_back(d);
    if (ore.boss) {
      v.giantStanding = true;
      v.giantX = ore.x;
      v.giantTop = MineOreSystem::oreBox(ore).top;
    }
  }
  c.zoom = 1.5;
  c.cameraX = 528 - 1280 / 1.5 / 2;
  c.cameraY = 468 - 720 / 1.5 / 2;
  c.playerX = v.state.passengersVisible ? v.state.player.at.x : 400;
  c.playerY = v.state.passengersVisible ? v.state.player.at.y : 530;
}

// The "mine-ores" scene's sheet: the seven tiers (areas 0 to 6), the five rarities in area 5,
// golden ores (a golden common and a golden rare), the six deep forms (areas 10 to 60) and a
// second-cycle band (area 70), an iron ore at each crack stage, and a giant with its health bar.
inline MineOreSheetView mineOreSheetScene() {
  MineOreSheetView v;
  auto add = [&](double x, double y, double area, int rank, bool golden, bool giant, double hp, std::string label) {
    MineOreDrawing o;
    o.x = x;
    o.y = y;
    o.area = area;
    o.rank = rank;
    o.golden = golden;
    o.giant = giant;
    o.maxHp = 100;
    o.hp = hp;
    o.scale = giant ? 4 : 2;
    o.healthBar = giant;
    v.ores.push_back(o);
    v.labels.push_back(std::move(label));
  };
  for (int a = 0; a <= 6; ++a) add(80 + a * 100, 140, a, 0, false, false, 100, "area " + std::to_string(a + 1));
  for (int r = 0; r <= 4; ++r) add(80 + r * 100, 290, 5, r, false, false, 100, "rank " + std::to_string(r));
  add(580, 290, 1, 0, true, false, 100, "golden");
  add(680, 290, 3, 2, true, false, 100, "golden rare");
  for (int f = 0; f < 6; ++f) add(80 + f * 100, 440, 10 + 10 * f, 1, false, false, 100, "area " + std::to_string(11 + 10 * f));
  add(680, 440, 70, 1, false, false, 100, "area 71");
  const double hps[] = {100, 80, 50, 10};
  for (int s = 0; s < 4; ++s) add(80 + s * 100, 590, 1, 1, false, false, hps[s], "crack " + std::to_string(s));
  add(1020, 590, 2, 0, false, true, 40, "giant");
  return v;
}

// Fills the context for a scene (keeping its images) and returns the map id; its world size in `world`.
inline int fillRenderScene(const std::string& name, RenderContext& c, SceneLists& lists, MapSize& world) {
  const ImageId sheet = c.spriteSheet, monster = c.monsterSprite;
  const ImageId sparrow = c.sparrowSprite, dove = c.collaredDoveSprite, gulls = c.seagullSprite;
  const SheetFrameLists* doveFrames = c.collaredDoveFrames;
  auto enemySprites = std::move(c.enemySprites);
  auto enemyFrames = std::move(c.enemyFrames);
  const ImageId parrot = c.parrotSprite, chest = c.lootChestIcon, ring = c.expeditionBossFootEffectSprite;
  const ImageId status = c.expeditionStatusEffectSprite, penguins = c.fishMarketPenguinSprite;
  const ImageId spells = c.archivistSpellsSprite, qwibsmith = c.qwibsmithSprite;
  const ImageId workshopSheet = c.workshopView ? c.workshopView->sheet : ImageId{};
  const ImageId mineHandSheet = c.mineHand ? c.mineHand->sheet : ImageId{};
  const ImageId reqwibTable = c.parrotReqwibRoom ? c.parrotReqwibRoom->tableSheet : ImageId{};
  const ImageId reqwibOrbs = c.parrotReqwibRoom ? c.parrotReqwibRoom->orbSheet : ImageId{};
  c = RenderContext{};
  c.enemySprites = std::move(enemySprites);
  c.enemyFrames = std::move(enemyFrames);
  c.parrotSprite = parrot;
  c.lootChestIcon = chest;
  c.expeditionBossFootEffectSprite = ring;
  c.expeditionStatusEffectSprite = status;
  c.archivistSpellsSprite = spells;
  c.fishMarketPenguinSprite = penguins;
  c.qwibsmithSprite = qwibsmith;
  c.width = 1280;
  c.height = 720;
  RenderStateView& state = c.state.emplace();
  c.spriteSheet = sheet;
  c.spriteLoaded = static_cast<bool>(sheet);
  c.monsterSprite = monster;
  c.sparrowSprite = sparrow;
  c.collaredDoveSprite = dove;
  c.seagullSprite = gulls;
  c.collaredDoveFrames = doveFrames;
  c.time = 2.5;
  c.frame = 150;
  c.butterflies = &lists.butterflies;
  c.dustMotes = &lists.dust;
  c.sunflowers = &lists.sunflowers;
  c.particles = &lists.particles;
  lists = SceneLists{};
  state.sunflowerTreeView = "base";

  int map = map_id::kMeadow;
  if (name == "meadow" || name == "meadow-zoom") {
    c.cameraX = -112;
    c.cameraY = 36;
    c.playerX = 520;
    c.playerY = 430;
    c.animFrame = 1;
    const char* kinds[] = {"plain", "butter", "caramel", "cheese", "rainbow", "red", "plain", "butter", "plain"};
    int id = 1;
    for (int i = 0; i < 9; ++i) {
      c.popcorns.push_back(
          {id++, 380.0 + 38 * (i % 5) + 9 * (i / 5), 470.0 + 46 * (i / 5) + 7 * (i % 2), kinds[i], false});
    }
    c.popcorns.push_back({id++, 700, 360, "plain", false});
    c.popcorns.push_back({id++, 300, 560, "butter", false});
    // The whole flock of 16: some pecking at the kernels, some flying in, the rest about the bird.
    for (int i = 0; i < 16; ++i) {
      RenderSparrow bird;
      const auto pose = static_cast<RenderSparrow::Pose>(i % 3);
      bird.pose = pose;
      if (pose == RenderSparrow::Pose::Peck && i / 3 < 9) {
        const RenderPopcorn& kernel = c.popcorns[static_cast<size_t>(i / 3)];
        bird.x = kernel.x - 6;
        bird.y = kernel.y + 2;
      } else {
        bird.x = 230 + 620 * sceneHash(i, 10);
        bird.y = 300 + 380 * sceneHash(i, 11);
      }
      bird.flyHeight = pose == RenderSparrow::Pose::Fly ? 20 : 0;
      bird.facingRight = i % 2 == 0;
      c.sparrows.push_back(bird);
    }
    lists.butterflies = {
        {260, 300, 0, 0, "#f4a261", 0.7}, {760, 250, 0, 0, "#94d2bd", 2.1}, {640, 620, 0, 0, "#e9c46a", 1.2}};
    for (int i = 0; i < 30; ++i) {
      lists.dust.push_back(
          {1056 * sceneHash(i, 1), 792 * sceneHash(i, 2), 0, 0, i % 3 ? 2.0 : 4.0, 0.2 + 0.3 * sceneHash(i, 3)});
    }
    c.multiplayerMessages.push_back({"Pip joined the room", 2.5, ""});
    c.localChatMessage = ChatBubble{"", "bubble_white_01_12", 2, 1};
    if (name == "meadow-zoom") {
      c.zoom = 2;
      c.cameraX = 200;
      c.cameraY = 240;
    }
  } else if (name == "castle" || name == "castle-zoom") {
    map = map_id::kCastle;
    c.cameraX = 420;
    c.cameraY = 220;
    c.playerX = 880;
    c.playerY = 690;
    c.monsterAnim = {0, 3};
    if (name == "castle-zoom") {
      c.zoom = 2;
      c.cameraX = 700;
      c.cameraY = 300;
      c.playerX = 900;
      c.playerY = 520;
    }
  } else if (name == "bridge") {
    map = map_id::kBridge;
    c.cameraX = 60;
    c.cameraY = 170;
    c.playerX = 560;
    c.playerY = 600;
    c.facingRight = false;
  } else if (name == "desert-sandstorm" || name == "desert") {
    map = map_id::kDesertMeadow;
    c.cameraX = -6;
    c.cameraY = 68;
    c.playerX = 620;
    c.playerY = 460;
    c.flyHeight = 18;
    c.currentAnim = PlayerAnim::Flight;
    c.animFrame = 1;
    for (int i = 0; i < 8; ++i)
      c.popcorns.push_back({i + 1, 420.0 + 61 * (i % 4), 520.0 + 52 * (i / 4), "golden", i % 3 == 0});
    // Dave mid-forage at a golden kernel, his sons (smaller) and his wife (full size) at theirs.
    const auto foraging = [&](const RenderPopcorn& k, bool right, double size, double clock) {
      c.collaredDoves.push_back({k.x + (right ? -18 : 18), k.y - 10, "forage", false, 0, right, clock, size});
    };
    foraging(c.popcorns[1], true, 130, 0.3);
    foraging(c.popcorns[4], false, 84, 0.1);
    c.collaredDoves.push_back({560, 600, "fly", false, 14, true, 0.2, 84});
    foraging(c.popcorns[6], true, 130, 0.45);
    c.isDesertSandstormActive = name == "desert-sandstorm";
    c.desertSandstormAlpha = c.isDesertSandstormActive ? 1 : 0;
  } else if (name == "night") {
    map = map_id::kExpeditionHub;
    c.cameraX = -112;
    c.cameraY = 36;
    c.playerX = 560;
    c.playerY = 520;
  } else if (name == "nest") {
    map = map_id::kNest;
    c.cameraX = 160;
    c.cameraY = 300;
    c.playerX = 800;
    c.playerY = 660;
    c.translate = [](std::string_view key) -> std::string {
      return key == "currencies.twigs" ? "Twigs" : std::string(key);
    };
    fillNestScene(c, lists.nest);
  } else if (name == "sacrifice-room") {
    // The altar mid-hold: milestone II half paid, the mage casting, a handful of points in the air,
    // the pointer on milestone II's card (its tooltip).
    map = map_id::kSacrificeRoom;
    c.playerX = 528;
    c.playerY = 496;
    c.mouseX = 330;
    c.mouseY = 170;
    SacrificeRoomView& v = lists.sacrifice;
    v.standing = {450 + 5000, false, 0};
    v.skillPointsOwned = 3200;
    v.spiritAuraOwned = 12;
    v.flowActive = true;
    for (int i = 0; i < 6; ++i) v.mageIdle.push_back({32 * i, 0, 32, 40, 140});
    for (int i = 0; i < 8; ++i) v.mageCast.push_back({192 + 32 * i, 0, 32, 40, 90});
    for (int i = 0; i < 5; ++i) {
      SacrificePointFlight f;
      f.elapsed = 0.1 + 0.08 * i;
      f.duration = 0.7;
      f.startX = 520 - 6.0 * i;
      f.startY = 476;
      f.endX = 278;
      f.endY = 367;
      f.lateralBend = 20.0 * (i - 2);
      f.arcHeight = 60;
      f.phase = i;
      f.size = 16;
      lists.sacrificeFlights.push_back(f);
    }
    v.flights = &lists.sacrificeFlights;
    v.formatNumber = [](double value) { return std::to_string(static_cast<long long>(value)); };
    c.sacrificeRoom = &v;
  } else if (name == "twig-room") {
    map = map_id::kTwigNestRoom;
    c.playerX = 528;
    c.playerY = 460;
  } else if (name == "castle-evolution-6") {
    // The rescued monster at the castle anchor, its eyes on the bird to its right.
    map = map_id::kCastle;
    state.evolutionCount = 6;
    c.cameraX = 0;
    c.cameraY = 240;
    c.playerX = 900;
    c.playerY = 600;
    c.castleMonsterRescued = true;
    c.castleCenterX = 640;
  } else if (name == "lights") {
    map = kLightSceneMap;
    c.hidePigeon = true;
  } else if (name == "sunflower-field") {
    map = map_id::kSunflowerField;
    c.cameraX = 1300;
    c.cameraY = 600;
    c.playerX = 1900;
    c.playerY = 1000;
    for (int i = 0; i < 90; ++i) {
      lists.sunflowers.push_back({1300 + 1280 * sceneHash(i, 4), 620 + 740 * sceneHash(i, 5), 1 + 0.9 * sceneHash(i, 6),
                                  6.28 * sceneHash(i, 7), 1 + sceneHash(i, 8)});
    }
  } else if (name == "nest-silo") {
    // The bank above the river, where the grain silo stands.
    map = map_id::kNest;
    c.cameraX = 0;
    c.cameraY = 560;
    c.playerX = 520;
    c.playerY = 900;
  } else if (name == "hub-wall") {
    // The hub's back wall and the floor's right edge, in a window wider than the hub.
    map = map_id::kExpeditionHub;
    c.width = 1280;
    c.cameraX = 0;
    c.cameraY = -40;
    c.playerX = 700;
    c.playerY = 260;
  } else if (name == "field-desert") {
    // The top rim of the sunflower field's desert view.
    map = map_id::kSunflowerField;
    state.sunflowerTreeView = "desert";
    c.cameraX = 1400;
    c.cameraY = -20;
    c.playerX = 1900;
    c.playerY = 300;
  } else if (name == "field-stations") {
    // The late-game field at its widest zoom: every station visible, bought to
    // different levels, each with its texts and pipes (the benchmark's field).
    map = map_id::kSunflowerField;
    c.zoom = 0.6;
    c.cameraX = 40;
    c.cameraY = 120;
    c.playerX = 900;
    c.playerY = 700;
    lists.stations = SunflowerStations::initSunflowerUpgradeStations();
    c.upgradeStations = &lists.stations;
    c.stationCard = [](std::string_view id, bool texts) {
      StationCard card;
      const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
      if (!row) return card;
      card.hasRow = card.visible = true;
      if (!texts) return card;
      const double h = sceneHash(static_cast<int>(id.size() * 31 + static_cast<unsigned char>(id.back())), 9);
      card.unlocked = true;
      card.affordable = h > 0.3;
      card.maxLevel = row->maxLevel;
      card.level = h > 0.5 ? row->maxLevel : h > 0.3 ? std::floor(row->maxLevel / 2.0) : 0;
      card.name = std::string(id.substr(2)) + (row->maxLevel > 1 ? " 3/" + std::to_string(row->maxLevel) : "");
      card.description = "Gain more seeds from the machine for every level bought here";
      card.status = card.level >= card.maxLevel ? "1.84x" : "12.5M SEEDS";
      if (row->permanent) card.permanentTag = "PERMANENT";
      return card;
    };
    c.stationParents = [](std::string_view id) {
      const SunflowerUpgradeRow* row = findSunflowerUpgrade(id);
      return row && row->parent ? std::vector<std::string>{row->parent} : std::vector<std::string>{};
    };
    for (int i = 0; i < 140; ++i) {
      lists.sunflowers.push_back({40 + 2140 * sceneHash(i, 4), 120 + 1200 * sceneHash(i, 5), 1 + 0.9 * sceneHash(i, 6),
                                  6.28 * sceneHash(i, 7), 1 + sceneHash(i, 8)});
    }
  } else if (name == "echo-field") {
    // The whole echo field at a wide zoom with every node's scenery: three mushrooms, the
    // grove trees, kernels, and two spawn effects in the middle of their frames.
    map = map_id::kEchoField;
    c.zoom = 0.6;
    c.cameraX = (1600 - 1280 / 0.6) / 2;
    c.cameraY = 0;
    c.playerX = 760;
    c.playerY = 640;
    lists.echo.mushrooms = echoMushroomSpots(true, true);
    lists.echo.groveTrees = true;
    lists.echoSpawns = {{640, 560, 1, 0}, {980, 700, 3, 0}};
    lists.echo.spawns = &lists.echoSpawns;
    lists.echo.spawnSerial = 2;
    c.echoField = &lists.echo;
    for (int i = 0; i < 12; ++i)
      c.popcorns.push_back({i + 1, 300 + 1000 * sceneHash(i, 11), 260 + 760 * sceneHash(i, 12), i % 3 ? "plain" : "echo",
                            false});
  } else if (name == "fight-floor-1" || name == "fight-night") {
    // A fight in the middle of a floor: the boss and an elite among ordinary enemies, loot on the
    // ground, numbers rising, the parrot striking and the pointer on the boss.
    const bool night = name == "fight-night";
    map = night ? map_id::kEdenNight : map_id::kFloor1;
    world = getMapWorldSize(map, c.width, c.height).value_or(MapSize{2000, 4000});
    c.cameraX = std::floor(world.width / 2 - 640);
    c.cameraY = std::floor(world.height / 2 - 360);
    const double cx = c.cameraX + 640, cy = c.cameraY + 360;
    c.playerX = cx - 120;
    c.playerY = cy + 150;
    struct Spawn {
      const char* type;
      double dx, dy;
      bool boss, elite, shiny;
    };
    const Spawn day[] = {{"cobra", 60, -150, true, false, false},
                         {"twig-blight", 300, 40, false, true, false},
                         {"masked-forest-spirit", -300, -60, false, false, false},
                         {"masked-forest-spirit", -420, 120, false, false, true},
                         {"masked-forest-spirit", 420, -200, false, false, false},
                         {"flower-monster", 200, 190, false, false, false}};
    const Spawn dark[] = {{"ice-fire-guardian", 80, -170, true, false, false},
                          {"elven-assassin", 320, 30, false, true, false},
                          {"zombie-cultist", -320, -40, false, false, false},
                          {"zombie-cultist", -440, 140, false, false, true},
                          {"shardsoul-slayer", 420, -210, false, false, false},
                          {"shardsoul-slayer", 210, 200, false, false, false}};
    EnemyId id = 1;
    for (const Spawn& s : night ? std::span<const Spawn>(dark) : std::span<const Spawn>(day)) {
      DungeonEnemy e;
      e.id = id;
      e.type = s.type;
      e.family = enemyFamilyOf(e.type);
      e.x = e.renderX = cx + s.dx;
      e.y = e.renderY = cy + s.dy;
      e.originalY = e.y;
      e.isBoss = s.boss;
      e.isElite = s.elite;
      e.isShiny = s.shiny;
      e.maxHealth = s.boss ? 4200 : s.elite ? 900 : 60 + 40 * id;
      e.health = e.maxHealth * (0.35 + 0.6 * sceneHash(static_cast<int>(id), 21));
      e.attack = s.boss ? 48 : 8 + 2 * id;
      e.facingRight = s.dx < 0;
      e.flowerEmerged = true;
      e.name = s.boss ? (night ? "Frostfire Guardian" : "Sand Cobra") : "";
      lists.enemies.push_back(e);
      ++id;
    }
    lists.loot = {{LootDropKind::Resource, "chests", 1, cx - 40, cy + 80, 10},
                  {LootDropKind::Artifact, "lucky_feather", 1, cx + 40, cy + 96, 10},
                  {LootDropKind::Resource, "twigs", 3, cx - 200, cy + 40, 10}};
    CombatNumber hit;
    hit.x = cx + 60;
    hit.y = cy - 250;
    hit.value = "1.2K";
    hit.color = "#ffe066";
    hit.emphasis = true;
    CombatNumber hurt = hit;
    hurt.x = cx - 20;
    hurt.y = cy + 20;
    hurt.value = "-12";
    hurt.color = "#ff6b6b";
    hurt.emphasis = false;
    lists.numbers = {hit, hurt};
    lists.parrot.x = cx + 10;
    lists.parrot.y = cy - 60;
    lists.parrot.state = ParrotCombatState::Attacking;
    lists.parrot.facingRight = true;
    ExpeditionRunView& run = c.expeditionRunView.emplace();
    run.enemies = &lists.enemies;
    run.lootDrops = &lists.loot;
    run.numbers = &lists.numbers;
    run.parrot = &lists.parrot;
    run.currentFloor = 1;
    run.nightMode = night;
    run.floorBounds = {0, 0, world.width, world.height};
    run.artifactRarity = [](std::string_view) { return std::string_view("rare"); };
    ExpeditionHudView& hud = c.expeditionHudView.emplace();
    hud.parrotLevel = 12;
    hud.xp = 340;
    hud.xpNeeded = 900;
    hud.reqwibCount = 1;
    hud.runSeconds = 95;
    c.mouseX = cx + 60;
    c.mouseY = cy - 150;
    c.currentMap = map;
    return map;
  } else if (name.starts_with("boss-")) {
    // The bosses mid-pattern: the enraged archivist's four seals (or its chains) over its
    // sacrificed ring; Anubis raising his coffins with an ankh and an imp's fireball in flight.
    const bool anubis = name == "boss-anubis";
    map = anubis ? map_id::kFloor3 : map_id::kFloor9;
    world = getMapWorldSize(map, c.width, c.height).value_or(MapSize{2000, 4000});
    c.cameraX = std::floor(world.width / 2 - 640);
    c.cameraY = std::floor(world.height / 2 - 360);
    const double cx = c.cameraX + 640, cy = c.cameraY + 360;
    c.playerX = cx - 40;
    c.playerY = cy + 230;
    const auto add = [&](const char* type, double x, double y, bool boss) -> DungeonEnemy& {
      DungeonEnemy e;
      e.id = static_cast<EnemyId>(lists.enemies.size() + 1);
      e.type = type;
      e.family = enemyFamilyOf(e.type);
      e.x = e.renderX = e.originalX = x;
      e.y = e.renderY = e.originalY = y;
      e.isBoss = boss;
      e.maxHealth = boss ? 9000 : 40;
      e.health = boss ? 3900 : 40;
      e.attack = 60;
      e.facingRight = x < cx;
      lists.enemies.push_back(e);
      return lists.enemies.back();
    };
    if (!anubis) {
      DungeonEnemy& a = add("the-archivist", cx, cy - 80, true);
      a.name = "The Archivist";
      a.archivistPhase = "active";
      a.archivistAttackMode = "attack2";
      a.state = EnemyState::Attack;
      ArchivistSpells& s = a.pattern.archivistSpells;
      a.pattern.hasArchivistSpells = true;
      s.enraged = true;
      s.enrageAge = 0.6;
      const bool chains = name == "boss-floor-9-chains";
      s.spell = chains ? "chains" : "seals";
      s.elapsed = chains ? 0.9 : 1.55;
      const Vec2 at{cx + 20, cy + 110};
      if (chains) {
        s.marks[0] = {at.x, at.y, 1.65, false};
        s.markCount = 1;
      } else {
        const Vec2 offsets[] = {{0, 0}, {-100, 20}, {100, -20}, {0, -110}};
        for (int k = 0; k < 4; ++k) s.marks[k] = {at.x + offsets[k].x, at.y + offsets[k].y, 1.4 + 0.34 * k, k == 0};
        s.markCount = 4;
      }
      for (int k = 0; k < 5; ++k) {
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / 5;
        DungeonEnemy& cultist = add("cultist", cx + std::cos(angle) * 176, cy - 80 + std::sin(angle) * 144, false);
        cultist.health = 0;
        cultist.sacrificed = true;
        cultist.state = EnemyState::Sacrifice;
        cultist.pattern.cultistArchivistId = 1;
      }
      lists.parrot.x = at.x;
      lists.parrot.y = at.y;
    } else {
      DungeonEnemy& a = add("anubis", cx, cy - 60, true);
      a.name = "Anubis";
      a.state = EnemyState::Attack;
      a.pattern.anubisAction = "coffin";
      a.pattern.anubisCoffinPhase = "emerge";
      a.pattern.anubisFrame = 8;
      a.pattern.anubisAttackSide = 1;
      DungeonEnemy& ankh = add("mini-fly", cx + 150, cy + 20, false);
      ankh.family = EnemyFamily::Projectile;
      ankh.pattern.projectileKind = "ankh";
      ankh.pattern.projectilePhase = "move";
      ankh.pattern.projectileVelocityX = 200;
      ankh.pattern.projectileVelocityY = 160;
      add("imp", cx - 380, cy + 40, false).facingRight = true;
      DungeonEnemy& fire = add("mini-fly", cx - 250, cy + 70, false);
      fire.family = EnemyFamily::Projectile;
      fire.pattern.projectileKind = "imp-fireball";
      fire.pattern.projectilePhase = "move";
      fire.pattern.projectileVelocityX = 340;
      fire.pattern.projectileVelocityY = 120;
      lists.parrot.x = cx + 240;
      lists.parrot.y = cy + 150;
    }
    lists.parrot.state = ParrotCombatState::Attacking;
    ExpeditionRunView& run = c.expeditionRunView.emplace();
    run.enemies = &lists.enemies;
    run.lootDrops = &lists.loot;
    run.numbers = &lists.numbers;
    run.parrot = &lists.parrot;
    run.currentFloor = anubis ? 3 : 9;
    run.floorBounds = {0, 0, world.width, world.height};
    run.artifactRarity = [](std::string_view) { return std::string_view("rare"); };
    c.currentMap = map;
    return map;
  } else if (name == "secret-room-crow") {
    // Floor 1's secret room as the first meeting finds it: the crow pecking at its spot by the wall,
    // facing the bird that came in below it.
    map = 17;
    c.cameraX = (1056 - 1280) / 2.0;
    c.cameraY = 792 - 720;
    c.playerX = 700;
    c.playerY = 700;
    c.qwibsmith = RenderQwibsmith{936, 758, 17, false, 2, 2, 1};
    c.currentMap = map;
    world = getMapWorldSize(map, c.width, c.height).value_or(DEFAULT_WORLD_SIZE);
    return map;
  } else if (name.starts_with("floor-") || name.starts_with("room-")) {
    // "floor-<n>-top", "-middle" or "-bottom"; "room-<id>".
    for (const auto& [prefix, id] : expeditionSceneMaps()) {
      if (name.rfind(prefix, 0) == 0 && (name.size() == prefix.size() || name[prefix.size()] == '-')) map = id;
    }
    if (name.starts_with("floor-")) {
      c.zoom = 0.5;
      c.cameraX = 1000 - 640 / c.zoom;
      c.cameraY = name.ends_with("-top") ? 0 : name.ends_with("-middle") ? 2000 - 360 / c.zoom : 4000 - 720 / c.zoom;
    } else {
      c.cameraX = (1056 - 1280) / 2.0;
      c.cameraY = (792 - 720) / 2.0;
    }
    c.playerX = c.cameraX + 640 / c.zoom;
    c.playerY = c.cameraY + 360 / c.zoom;
    c.currentMap = map;
    // Floors without a size of their own are 2000 x 4000; the night floor is larger.
    world = getMapWorldSize(map, c.width, c.height)
                .value_or(isExpeditionFloorMap(map) ? MapSize{2000, 4000} : DEFAULT_WORLD_SIZE);
    return map;
  } else if (name == "aquarium") {
    // The donation station and the rim behind it, the bird on the floor.
    map = map_id::kAquarium;
    c.cameraX = 700;
    c.cameraY = 1080 - 720;
    c.playerX = 1180;
    c.playerY = 900;
  } else if (name == "aquarium-shiny" || name == "aquarium-full") {
    // The reef's tank: its filtered backdrop, its kept decorations and housed fish, two of them
    // shiny-upgraded (tinted copies). Full: the largest biome with every species housed, a third
    // of them shiny (the frame the aquarium's budget is measured on).
    const bool full = name == "aquarium-full";
    map = map_id::kAquarium;
    c.cameraX = 900;
    c.cameraY = 1080 - 720;
    c.playerX = 1180;
    c.playerY = 900;
    AquariumSceneView& tank = c.aquariumScene.emplace();
    tank.biomeId = full ? "expedition" : "reef";
    tank.key = name;
    const FishType type = full ? FishType::expedition : FishType::reef;
    for (const FishSpecies& species : FISH_CATALOGUE) {
      if (species.type != type || (!full && tank.fish.size() >= 24)) continue;
      const bool shiny = tank.fish.size() % (full ? 3 : 12) == 0;
      tank.fish.push_back({species.id, std::string("assets/") + species.icon, shiny, species.sellValue, 0.65});
    }
  } else if (name == "mine-ores") {
    // The ore sheet over the mine room's floor, camera at the origin.
    map = map_id::kMineRoom;
    c.playerX = 1180;
    c.playerY = 300;
    c.mineOreSheet = mineOreSheetScene();
    world = MapSize{1280, 720};
    c.currentMap = map;
    return map;
  } else if (name == "mine-ride" || name == "mine-boss-clock" || name == "mine-collapse") {
    map = map_id::kMineRoom;
    world = MapSize{1056, 1056};
    c.currentMap = map;
    fillMineJourneyScene(name, c);
    return map;
  } else if (name == "mine-hand") {
    // The mine room by hand: the pigeon mid-swing beside an ore, the pickaxe pointer over it, a
    // hit's spark and a break's debris, and bats crossing (one of them fading).
    map = map_id::kMineRoom;
    c.zoom = 1.25;
    c.cameraX = (1056 - 1280 / c.zoom) / 2;
    c.cameraY = 200;
    c.playerX = 460;  // its stand point left of the ore
    c.playerY = 534;
    c.facingRight = true;
    MineOreDrawing ore;
    ore.x = 528 + 0;
    ore.y = 564;
    ore.area = 1;
    ore.hp = 70;
    ore.maxHp = 100;
    ore.healthBar = true;
    c.mineOres.push_back(ore);
    static MineHandView hand;
    hand = MineHandView{};
    hand.sheet = mineHandSheet;
    hand.pickaxe = true;
    hand.swingAge = 0.1;
    hand.cursor = true;
    hand.cursorX = (540 - c.cameraX) * c.zoom - 4;
    hand.cursorY = (500 - c.cameraY) * c.zoom - 4;
    hand.effects = {{false, 482, 504, 0.35, 2}, {true, 640, 540, 0.3, 3}};
    hand.bats = {{300, 330, 1, false, 1}, {760, 300, 3, true, 1}, {420, 260, 0, false, 0.5}};
    c.mineHand = &hand;
  } else if (name == "workshop") {
    // The nest workshop at its second bench stage: the saw at work, a plank in flight and one
    // landing, the counts above the crate and the pointer's saw over the bench.
    map = map_id::kNestWorkshop;
    c.zoom = 1.25;
    c.cameraX = (640 - 1280 / c.zoom) / 2;
    c.cameraY = (512 - 720 / c.zoom) / 2;
    c.playerX = 320;
    c.playerY = 284;
    c.facingRight = false;
    WorkshopView& v = c.workshopView.emplace();
    v.sheet = workshopSheet;
    v.benchStage = 2;
    v.sawing = true;
    v.sawFrame = 7;
    v.flightAges = {0.3, 0.8};
    v.levelText = "Lv. 12";
    v.woodText = "Wood 48";
    v.plankText = "Planks 1,250";
    v.autoText = "AUTO · 1 cut / s";
    v.cursorShown = true;
    v.cursorX = 404;
    v.cursorY = 228;
    v.zoom = c.zoom;
    world = MapSize{640, 512};
    c.currentMap = map;
    return map;
  } else if (name == "parrot-reqwib-room") {
    // The pyramid's inner chamber at its second Reqwib, 0.6 s into the first wave: the cards (the
    // third greyed), the panel, the lit button, the table releasing, the orbs bursting out.
    map = PARROT_REQWIB_ROOM_MAP_ID;
    c.cameraX = -112;
    c.cameraY = 36;
    c.playerX = 424;
    c.playerY = 320;
    ParrotReqwibRoomView& v = c.parrotReqwibRoom.emplace();
    v.tableSheet = reqwibTable;
    v.orbSheet = reqwibOrbs;
    v.reqwibCount = 1;
    v.dueTarget = 2;
    v.cardLines = {"Reach floor 3", "Reach floor 7", "Defeat the Floor 9 boss"};
    v.rowTitles = {"REQWIB I", "REQWIB II", "REQWIB III"};
    v.rowGrants = {"4th artifact slot, 2x points, Milestones VII-XVIII", "5th artifact slot, 4x points, faster respawns",
                   "8x points, night mode, totem, mythic aura"};
    v.buttonLabel = "REQWIB";
    ParrotReqwibCinematic ritual = startParrotReqwibCinematic(2, {700, 520}, 1e6, false);
    for (int i = 0; i < 355; ++i) advanceParrotReqwibCinematic(ritual, 0.01);
    v.cinematic = std::move(ritual);
    world = MapSize{1056, 792};
    c.currentMap = map;
    return map;
  } else if (name == "fish-market") {
    // The middle of the hall: the coolers, the crates and the ice, and the crew at their homes
    // (the gate-helper below the view), the keeper and the clerk under their store badges; one
    // faces left, one walks, one chatters.
    map = map_id::kFishMarket;
    c.cameraX = 112;
    c.cameraY = 120;
    c.playerX = 752;
    c.playerY = 760;
    FishMarketPenguins crew([] { return 0.5; }, nullptr);
    crew.reset();
    c.fishMarketPenguins.clear();
    for (const FishMarketPenguin& p : crew.penguins()) {
      RenderFishMarketPenguin v;
      v.id = p.id;
      v.x = p.x;
      v.y = p.y;
      v.facingRight = p.facing >= 0;
      const std::string key = FishMarketPenguins::nameKey(p);
      v.storeLabel = key == "fishMarket.penguins.baitMerchant" ? "Bait Merchant"
                     : key.empty()                            ? ""
                                                              : "Fish Contracts";
      c.fishMarketPenguins.push_back(std::move(v));
    }
    c.fishMarketPenguins[1].animation = static_cast<int>(FishMarketPenguinRow::Move);
    c.fishMarketPenguins[1].animationTime = 0.25;
    c.fishMarketPenguins[2].animation = static_cast<int>(FishMarketPenguinRow::Idle2);
    c.fishMarketPenguins[2].animationTime = 0.4;
  } else if (name == "bridge-reeling" || name == "catch-popup") {
    // The bridge's fishing interface: the bird reeling with its rod and line, the bars and slots
    // (a shiny bait in its baked tint);
    // the popup scene adds a double catch (a shiny record and a plain fish) and a leap.
    map = map_id::kBridge;
    c.cameraX = 60;
    c.cameraY = 170;
    c.playerX = 560;
    c.playerY = 600;
    c.facingRight = false;
    c.translate = [](std::string_view key) -> std::string {
      static const std::pair<const char*, const char*> english[] = {
          {"fishing.hud.cast", "CAST"},          {"fishing.hud.spacePrefix", "[SPACE] "},
          {"fishing.hud.reeling", "REELING..."}, {"fishing.hud.fishCaught", "FISH CAUGHT!"},
          {"fishing.hud.shinyCatch", "SHINY CATCH!"}, {"fishing.hud.doubleCatch", "DOUBLE CATCH!"},
          {"fishing.hud.newRecord", "NEW RECORD!"}, {"fishing.hud.shinyPrefix", "SHINY"},
          {"fishing.hud.moneta", "MONETA: x{value}"}, {"fishing.levelValue", "LV {value}"},
          {"fishing.hud.slotRod", "ROD"},        {"fishing.hud.slotBait", "BAIT"},
          {"fishing.hud.slotHook", "HOOK"},      {"fishing.hud.slotLure", "LURE"},
          {"rarities.rare", "Rare"},             {"rarities.common", "Common"}};
      for (const auto& [k, v] : english)
        if (key == k) return v;
      return std::string(key);
    };
    FishingHudView& v = c.fishingHudView.emplace();
    v.barsShown = true;
    v.level = 7;
    v.xp = 140;
    v.xpNeeded = 320;
    v.monetaMultiplier = 1.5;
    v.isFishing = name == "bridge-reeling";
    v.fishingProgress = 0.4;
    v.slots = {FishingEquipmentSlot{"rod_green", {}, -1}, FishingEquipmentSlot{"shiny_bait_reef", {}, 42, aquariumShinyTintFilter("shiny_bait_reef")},
               FishingEquipmentSlot{}, FishingEquipmentSlot{"lure_basic", {}, -1}};
    v.rodShown = v.isFishing;
    v.rodId = "rod_green";
    if (name == "catch-popup") {
      v.fishingCooldown = 1.2;
      FishCatchCard shiny{"TAN FISH", "+15% Seeds", "rarities.rare", "#4a78d0", 2.46, true, true, 140, {}, "#c9983e"};
      FishCatchCard plain{"SILVER FISH", "+5% Reel Speed", "rarities.common", "#d0d4e0", 0.81, false, false, 0, {},
                          "#a9aec0"};
      v.catches = {shiny, plain};
      c.time = 10.5;
      v.jumps = {FishJumpView{1, "player", 10, {FishJumpFish{"fish_tan", 2.46, {}, "#c9983e"}}}};
      v.catchFlying = true;
    }
  } else if (name == "bridge-gulls") {
    // Three gulls of the fleet on the bridge deck side by side, each with its own rod; the bird
    // stands beside them.
    map = map_id::kBridge;
    c.cameraX = 60;
    c.cameraY = 170;
    c.playerX = 420;
    c.playerY = 600;
    c.seagullState = "idle";
    const char* rods[] = {"rod_simple", "rod_pro", "rod_green"};
    for (int i = 0; i < 3; ++i) {
      RenderSeagull gull;
      gull.index = i;
      gull.x = 800 + (i - 1) * 96.0;
      gull.y = 590;
      gull.rodId = rods[i];
      c.seagullGulls.push_back(gull);
    }
  } else if (name == "hats") {
    // Every hat on a bird of the room (idle and walking, frames 0 to 3, some facing left), the
    // tintable four turned, and the player's own bird in a tinted beany.
    map = map_id::kTwigNestPlayRoom;
    c.playerX = 1180;
    c.playerY = 640;
    state.wornHat = "beany";
    state.wornHatHue = 200;
    int i = 0;
    for (const HatDefinition& hat : hatCatalogue()) {
      const std::string id = std::to_string(100 + i);
      RemotePlayer& p = lists.players[id];
      p.map = map;
      p.x = 80 + (i % 9) * 130.0;
      p.y = 110 + (i / 9) * 140.0;
      // As the room sends it: the customisation record, the worn hat's tint among the hats'.
      applyRemoteCustomization(p, Json{{"equippedHatId", hat.id}, {"hatCustomizations", {{hat.id, {{"hue", 120}}}}}});
      OtherPlayerVisual& v = lists.playerVisuals[id];
      v.placed = true;
      v.x = p.x;
      v.y = p.y;
      v.facingRight = i % 5 != 4;
      v.walkTimer = i % 2 ? 0.2 : 0;
      v.animTime = 0.1 * (i % 4) + 0.01;
      ++i;
    }
    c.otherPlayers = &lists.players;
    c.otherPlayersLocal = &lists.playerVisuals;
  } else if (name.rfind("hat-pose:", 0) == 0) {
    // "hat-pose:<hat>:<row>:<frame>:<hue>": the player's bird alone on a plain floor in one cell of
    // its sheet (rows idle, walk, peck, flight), wearing the hat.
    map = map_id::kTwigNestPlayRoom;
    c.playerX = 640;
    c.playerY = 400;
    std::vector<std::string> part;
    for (size_t at = 0; at != std::string::npos;) {
      const size_t next = name.find(':', at);
      part.push_back(name.substr(at, next == std::string::npos ? next : next - at));
      at = next == std::string::npos ? next : next + 1;
    }
    if (part.size() == 5) {
      state.wornHat = part[1];
      c.currentAnim = static_cast<PlayerAnim>(std::clamp(std::atoi(part[2].c_str()), 0, 3));
      c.animFrame = std::clamp(std::atoi(part[3].c_str()), 0, 3);
      state.wornHatHue = std::atof(part[4].c_str());
    }
  } else if (name == "birds-8-hatted" || name == "birds-8-bare") {
    // Eight birds of the room walking the play room, in turned tintable hats or bareheaded: the
    // hats' share of a frame.
    map = map_id::kTwigNestPlayRoom;
    c.playerX = 640;
    c.playerY = 620;
    constexpr const char* kTintable[] = {"regular-cap", "beany", "devil", "waldo"};
    for (int i = 0; i < 8; ++i) {
      const std::string id = std::to_string(200 + i);
      RemotePlayer& p = lists.players[id];
      p.map = map;
      p.x = 200 + (i % 4) * 260.0;
      p.y = 220 + (i / 4) * 220.0;
      p.equippedHatId = name == "birds-8-hatted" ? kTintable[i % 4] : "";
      p.hatHue = 40.0 + 40 * i;
      OtherPlayerVisual& v = lists.playerVisuals[id];
      v.placed = true;
      v.x = p.x;
      v.y = p.y;
      v.facingRight = i % 2 == 0;
      v.walkTimer = 0.2;
      v.animTime = 0.1 * i + 0.01;
    }
    c.otherPlayers = &lists.players;
    c.otherPlayersLocal = &lists.playerVisuals;
  } else if (name == "pigeon" || name == "pigeon-hidden") {
    // The bird alone on a plain floor (the twig nest play room has no map objects), standing still.
    map = map_id::kTwigNestPlayRoom;
    c.playerX = 640;
    c.playerY = 400;
    c.hidePigeon = name == "pigeon-hidden";
  }
  c.currentMap = map;
  world = getMapWorldSize(map, c.width, c.height).value_or(DEFAULT_WORLD_SIZE);
  return map;
}

}  // namespace qwib::test
