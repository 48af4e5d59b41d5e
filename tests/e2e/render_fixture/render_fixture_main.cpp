// The render fixture of the browser tests: the real renderer over the real map
// data and art, with a render context filled by hand (a fixed camera, the
// pigeon, the companions, kernels, a few creatures) for a handful of named scenes.
// The page draws a scene on request, reports what the frame did, and times frames
// for the benchmark. Commands are counted as they are replayed.
#include <emscripten.h>
#include <emscripten/bind.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/base/json.h"
#include "game/browser/canvas2d.h"
#include "game/browser/canvas_commands.h"
#include "game/browser/web/web_canvas_backend.h"
#include "game/browser/web/web_fonts_impl.h"
#include "game/browser/web/web_images_impl.h"
#include "game/expedition/enemy_catalog.h"
#include "game/render/game_assets.h"
#include "game/render/render_system.h"
#include "game/render/sprite_atlas.h"
#include "game/render/sprite_sheet_frames.h"
#include "game/render/mine_journey_renderer.h"
#include "game/render/mine_hand_sheet.h"
#include "game/render/workshop_sheet.h"
#include "game/render/sprite_assets.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_object_store.h"
#include "game/world/map_registry.h"
#include "game/render/nest_scene_layout.h"
#include "tests/e2e/render_fixture/render_scenes.h"

namespace {

using namespace qwib;

// Forwards to the page's backend; counts the commands of each replayed buffer and times the
// replay itself (the counting is left out of the time).
class CountingBackend final : public CanvasBackend {
 public:
  void attach(Canvas2D* canvas) override { inner.attach(canvas); }
  // Decodes the buffer first, with the clock stopped, then times only the inner call. The command
  // count grows only when the reader accepts the buffer. The vector is reused between calls and
  // keeps its capacity, so later buffers mostly cost no new allocation.
  void replay(std::span<const uint8_t> commands) override {
    decoded.clear();
    if (reader.read(commands, decoded)) lastCommands += decoded.size();
    for (const CanvasCommand& c : decoded) {
      const bool draw = c.op == CanvasOp::DrawImage || c.op == CanvasOp::DrawImageScaled || c.op == CanvasOp::DrawImageSub;
      // A draw command carries the kind of its source in ints[0] and the source's id in ints[1].
      // The kind must be tested before the id is compared: a draw from another canvas has a canvas
      // id there, which could equal an image id by chance.
      if (!draw || c.ints.size() < 2 || c.ints[0] != static_cast<int>(CanvasImageSource::Kind::Image)) continue;
      if (c.ints[1] == countedA.value) ++drawsOfA;
      if (c.ints[1] == countedB.value) ++drawsOfB;
    }
    const double t0 = emscripten_get_now();
    inner.replay(commands);
    replayMs += emscripten_get_now() - t0;
  }
  bool bindElement(CanvasId canvas, std::string_view elementId, bool alpha, CanvasSize& size) override {
    return inner.bindElement(canvas, elementId, alpha, size);
  }
  double measureText(std::string_view font, std::string_view text) override { return inner.measureText(font, text); }
  bool readPixels(CanvasId canvas, int x, int y, int width, int height, uint8_t* rgba) override {
    return inner.readPixels(canvas, x, y, width, height, rgba);
  }
  bool nativeFilter() override { return inner.nativeFilter(); }

  WebCanvasBackend inner;
  CanvasCommandReader reader;
  std::vector<CanvasCommand> decoded;
  // Both totals run on from buffer to buffer, since one frame may be replayed in several. The
  // caller zeroes them before the stretch it wants to measure.
  size_t lastCommands = 0;
  double replayMs = 0;
  // Draws of two images (the sparrow and dove sheets), counted over what was replayed.
  ImageId countedA, countedB;
  int drawsOfA = 0, drawsOfB = 0;
};

// Lives on the heap behind g and stays at one address, because the context and the renderer keep
// pointers into it. Member order matters: the canvas is built from the backend and images above
// it, and the renderer comes after the canvas, images, map objects and map data it is given.
struct Fixture {
  CountingBackend backend;
  WebImagesImpl images;
  Canvas2D canvas{backend, &images};
  WebFontsImpl fonts;
  CanvasId scene;
  std::unique_ptr<InitialMapData> mapData;
  MapObjectStore mapObjects;
  std::unique_ptr<RenderSystem> renderer;
  // One context serves all scenes, so setScene changes it in place and fields a scene does not
  // write keep their earlier values.
  RenderContext context;
  test::SceneLists lists;
  ImageId pigeon;
  ImageId monster;
  ImageId sparrow;
  ImageId dove;
  ImageId gulls;
  SheetFrameLists doveFrames;
  ImageId echoSprites;
  ImageId workshopSheet;  // loaded with the first "workshop" scene
  ImageId mineJourneySheet;  // loaded with the first journey scene
  ImageId mineHandSheet;  // with the first "mine-hand" scene
  ImageId reqwibTable, reqwibOrbs;  // loaded with the first "parrot-reqwib-room" scene
  ImageId sacrificeMage, sacrificeCauldron, sacrificeBurst, skillPointCoins;  // with the first "sacrifice-room"
  ImageId nestScene, introAppear, introIdle;
  int waiting = 13;  // the sheets, the dove's frames, the font and the map data
  bool lightSceneSet = false;
  MapSize world;  // the current scene's
  // The review pictures' sheets: every sheet of the asset table with its lists, as the game slices them.
  struct ReviewSheet {
    const SheetAsset* asset = nullptr;
    ImageId image;
    // done means the load has ended, ok that it succeeded. atlasDone starts true because a sheet
    // without metadata has nothing more to wait for; loadReviewSheets clears it for those that
    // have some.
    bool done = false, ok = false, atlasDone = true;
    std::optional<SpriteAtlas> atlas;
  };
  std::vector<ReviewSheet> reviewSheets;
  // The fight scenes' creature lists by frames field, built once their sheets arrived.
  std::map<std::string, SheetFrameLists> fightLists;
  // Counted afresh by each setScene, unlike slotIconsPending below, which is raised and lowered as
  // single icon loads start and end.
  int fightSheetsPending = 0;
  // The fishing interface's slot icons by address, loaded when a scene first shows them.
  std::map<std::string, ImageId> slotIcons;
  int slotIconsPending = 0;
  std::string error;
  Json report = Json::object();
};

// Null until start has run; the functions the page calls test it first.
Fixture* g = nullptr;

void arrived() {
  if (--g->waiting == 0) g->report["ready"] = g->error.empty();
}

void loadReviewSheets();

// The creature, parrot and effect sheets of the asset table into the context (the fight scenes);
// counts those still on their way.
void fillFightSheets() {
  // The first fight scene starts the loads here, so that drawing usually lacks its sheets. A later
  // drawing of the scene picks up what has arrived meanwhile.
  loadReviewSheets();
  g->fightSheetsPending = 0;
  for (Fixture::ReviewSheet& s : g->reviewSheets) {
    const std::string_view url = s.asset->url;
    const std::string_view field = s.asset->field;
    const bool creature = url.find("/enemies/") != std::string_view::npos;
    if (!creature && field != "parrotSprite" && url.find("/expedition/") == std::string_view::npos) continue;
    // The image and its metadata end in either order, and both are needed before frames can be
    // cut, so a sheet with one of them still open counts as pending.
    if (!s.done || !s.atlasDone) {
      ++g->fightSheetsPending;
      continue;
    }
    if (!s.ok) continue;  // a sheet this build lacks is drawn without
    if (field == "parrotSprite") g->context.parrotSprite = s.image;
    else if (field == "lootChestIcon") g->context.lootChestIcon = s.image;
    else if (field == "expeditionBossFootEffectSprite") g->context.expeditionBossFootEffectSprite = s.image;
    else if (field == "expeditionStatusEffectSprite") g->context.expeditionStatusEffectSprite = s.image;
    else if (field == "archivistSpellsSprite") g->context.archivistSpellsSprite = s.image;
    // Only creature sheets go on to the sprite and frame maps; the parrot and effect sheets are
    // finished once their own context field is set.
    if (!creature) continue;
    // Two different keys are in use: the sprite goes under the sheet's field, its frame lists
    // under the name of the frames specification. Sheets that share a specification also share one
    // set of lists, built from the first of them that is ready.
    g->context.enemySprites[std::string(field)] = s.image;
    if (!s.asset->frames) continue;
    const SheetFramesSpec* spec = findSheetFrameSpec(s.asset->frames);
    if (!spec) continue;
    auto it = g->fightLists.find(s.asset->frames);
    if (it == g->fightLists.end()) {
      // The size is read only here, after done and ok, because slicing divides the real width and
      // height. Atlas slicing gets a null atlas if the metadata could not be fetched or parsed.
      const ImageInfo info = g->images.info(s.image);
      it = g->fightLists
               .emplace(s.asset->frames, spec->slicing == FrameSlicing::Atlas
                                             ? buildAtlasFrameLists(*spec, s.atlas ? &*s.atlas : nullptr, false)
                                             : buildSlicedFrameLists(*spec, info.width, info.height))
               .first;
    }
    // The context keeps a pointer to the map's element. That holds because std::map does not move
    // its elements when others are added; a container that moves them would leave earlier pointers
    // dangling.
    g->context.enemyFrames[s.asset->frames] = &it->second;
  }
}

// Prepares the context for one scene in a fixed order: views that need their own sheet, then
// fillRenderScene, then the sprites that depend on what it left, and last the background, which
// needs the map and world size it returned.
void setScene(const std::string& name) {
  // The light objects are put into the map data once; the flag spares later drawings of the scene
  // from setting them again.
  if (name == "lights" && !g->lightSceneSet) {
    g->mapData->set(test::kLightSceneMap, test::lightSceneObjects());
    g->lightSceneSet = true;
  }
  // A reference, so the size fillRenderScene writes stays in the fixture, where drawView reads it
  // for its answer.
  MapSize& world = g->world;
  if (name == "workshop") {
    // The id can be handed on while the image is still loading. Keeping it means the load starts
    // once, and drawScene can ask for its state.
    if (!g->workshopSheet) g->workshopSheet = g->images.load(workshop_sheet::kUrl, {});
    g->context.workshopView.emplace().sheet = g->workshopSheet;
  }
  if (name == "mine-hand") {
    // Static because the context stores only a pointer to this view, which must outlive the call.
    static MineHandView loading;
    if (!g->mineHandSheet) g->mineHandSheet = g->images.load(mine_hand_sheet::kUrl, {});
    loading.sheet = g->mineHandSheet;
    g->context.mineHand = &loading;
  }
  if (name == "parrot-reqwib-room") {
    if (!g->reqwibTable) g->reqwibTable = g->images.load("assets/sprites/parrot-reqwib-table.png", {});
    if (!g->reqwibOrbs) g->reqwibOrbs = g->images.load("assets/sprites/parrot-reqwib-orbs.png", {});
    ParrotReqwibRoomView& room = g->context.parrotReqwibRoom.emplace();
    room.tableSheet = g->reqwibTable;
    room.orbSheet = g->reqwibOrbs;
  }
  const int map = test::fillRenderScene(name, g->context, g->lists, world);
  // Tested after the fill, since the scene decides there whether a mine journey is shown. The
  // sheet can be attached only once that view exists.
  if (g->context.mineJourney) {
    if (!g->mineJourneySheet) g->mineJourneySheet = g->images.load(mine_journey_sheet::kUrl, {});
    g->context.mineJourney->sheet = g->mineJourneySheet;
  }
  if (name == "sacrifice-room") {
    // The mage's id stands for all four images, which are requested together.
    if (!g->sacrificeMage) {
      g->sacrificeMage = g->images.load("assets/sprites/sacrifice_mage.png", {});
      g->sacrificeCauldron = g->images.load("assets/sprites/sacrifice_cauldron.png", {});
      g->sacrificeBurst = g->images.load("assets/sprites/sacrifice_unlock_burst.png", {});
      g->skillPointCoins = g->images.load(kSkillPointCoinsUrl, {});
    }
    SacrificeRoomView& room = g->lists.sacrifice;
    room.mageSprite = g->sacrificeMage;
    room.cauldronSprite = g->sacrificeCauldron;
    room.burstSprite = g->sacrificeBurst;
    room.coinSprite = g->skillPointCoins;
  }
  // Assigned after the fill, so these ids stand whatever it wrote to the lists.
  g->lists.echo.sprites = g->echoSprites;
  g->lists.nest.sheet = g->nestScene;
  g->context.expeditionIntroMonsterAppearSprite = g->introAppear;
  g->context.expeditionIntroMonsterIdleSprite = g->introIdle;
  // Zeroed for every scene, so a count left by a fight scene does not show up in the answer for
  // another one.
  g->fightSheetsPending = 0;
  if (g->context.fishingHudView) {
    for (FishingEquipmentSlot& slot : g->context.fishingHudView->slots) {
      if (slot.itemId.empty()) continue;
      // Items whose id starts with "rod_" come from rods/, all others from tackle/: "rod_a"
      // becomes assets/fishing/rods/rod_a.png, "b" becomes assets/fishing/tackle/b.png.
      const std::string url = std::string("assets/fishing/") + (slot.itemId.starts_with("rod_") ? "rods/" : "tackle/") +
                              slot.itemId + ".png";
      auto it = g->slotIcons.find(url);
      if (it == g->slotIcons.end()) {
        // Raised before the load starts, so the callback has a count to take down even if it runs
        // at once. It lowers the count on failure too, and the id stays in the map, so a failed
        // icon is not requested again.
        ++g->slotIconsPending;
        it = g->slotIcons.emplace(url, g->images.load(url, [](const ImageEvent&) { --g->slotIconsPending; })).first;
      }
      slot.icon = it->second;
    }
  }
  if (name.starts_with("fight-") || name.starts_with("boss-")) {
    fillFightSheets();
    g->renderer->expedition().reset();  // each drawing is the fight's first frame, however many came before
  }
  // The view size must match the one given to resize in start.
  g->renderer->generateBackground(map, 1280, 720, world.width, world.height);
}

// Draws the current scene once and says what the frame did.
std::string drawScene(const std::string& name, bool chunking) {
  if (!g || !g->renderer) return "{}";
  // Set before setScene, because that call already generates the background.
  g->renderer->setBackgroundChunking(chunking, chunking);
  setScene(name);
  // Cleared after the scene is prepared and before it is rendered. The counts are complete only
  // after flush, which sends the recorded commands through CountingBackend, so the answer is put
  // together after it.
  g->backend.lastCommands = 0;
  g->backend.drawsOfA = g->backend.drawsOfB = 0;
  g->renderer->render(g->context);
  g->canvas.flush();
  const auto& s = g->renderer->lastFrameStats();
  // The loading tests add 0 or 1 each, and an image never asked for adds 0. Above zero, the
  // picture may lack art and the page should draw again. The player's place is in screen pixels:
  // playerX 500 with cameraX 300 and zoom 2 gives 400.
  Json out = {{"objectsDrawn", s.objectsDrawn},
              {"chunksDrawn", s.chunksDrawn},
              {"chunksBuilt", s.chunksBuilt},
              {"bandsDrawnByObject", s.bandsDrawnByObject},
              {"lightsDrawn", s.lightsDrawn},
              {"commands", g->backend.lastCommands},
              {"sparrowsDrawn", g->backend.drawsOfA},
              {"dovesDrawn", g->backend.drawsOfB},
              {"imagesLoading", g->renderer->customMapImages().loading() + (g->renderer->echoImagesLoading() ? 1 : 0) +
                                    g->fightSheetsPending + g->slotIconsPending +
                                    (g->workshopSheet && g->images.info(g->workshopSheet).state == ImageState::Loading) +
                                    (g->mineHandSheet && g->images.info(g->mineHandSheet).state == ImageState::Loading) +
                                    (g->reqwibTable && g->images.info(g->reqwibTable).state == ImageState::Loading) +
                                    (g->reqwibOrbs && g->images.info(g->reqwibOrbs).state == ImageState::Loading)},
              {"player",
               {(g->context.playerX - g->context.cameraX) * g->context.zoom,
                (g->context.playerY - g->context.cameraY) * g->context.zoom}}};
  return out.dump();
}

// Draws a scene from another camera: the bird is taken off the map, so that views put side by side
// show the map alone. The lists and images of the scene stay as drawScene leaves them.
std::string drawView(const std::string& name, double cameraX, double cameraY, double zoom) {
  if (!g || !g->renderer) return "{}";
  g->renderer->setBackgroundChunking(false, false);
  setScene(name);
  // The camera and the bird are set after setScene, since filling the scene may write the same
  // fields.
  g->context.zoom = zoom;
  g->context.cameraX = cameraX;
  g->context.cameraY = cameraY;
  g->context.playerX = -10000;
  g->context.playerY = -10000;
  g->renderer->render(g->context);
  g->canvas.flush();
  const auto& s = g->renderer->lastFrameStats();
  Json out = {{"objectsDrawn", s.objectsDrawn},
              {"lightsDrawn", s.lightsDrawn},
              {"imagesLoading", g->renderer->customMapImages().loading()},
              {"world", {g->world.width, g->world.height}}};
  return out.dump();
}

// Starts the loads of every sheet of the asset table and of its metadata (once).
void loadReviewSheets() {
  // A filled vector means the loads were started before, so both the page and the fight scenes may
  // call this freely.
  if (!g || !g->reviewSheets.empty()) return;
  const auto assets = sheetAssets();
  // Given its full size before any load starts, and not resized later, so callbacks can find their
  // entry by index.
  g->reviewSheets.resize(assets.size());
  for (size_t i = 0; i < assets.size(); ++i) {
    Fixture::ReviewSheet& sheet = g->reviewSheets[i];
    sheet.asset = &assets[i];
    // Captures the index, not the reference, because the callback can run after this loop has
    // ended.
    sheet.image = g->images.load(assets[i].url, [i](const ImageEvent& e) {
      g->reviewSheets[i].done = true;
      g->reviewSheets[i].ok = e.ok;
    });
    if (!assets[i].metadataUrl) continue;
    // Cleared before the fetch starts, so a callback that ran at once would not have its result
    // overwritten. A failed fetch or parse leaves the atlas empty but still ends the wait.
    sheet.atlasDone = false;
    g->images.fetchText(assets[i].metadataUrl, [i](const TextResponse& r) {
      if (r.ok()) g->reviewSheets[i].atlas = tryParseSpriteAtlas(r.text);
      g->reviewSheets[i].atlasDone = true;
    });
  }
}

Json frameListsJson(const SheetFrameLists& lists) {
  Json out = Json::array();
  for (const auto& [name, frames] : lists.all()) {
    Json rects = Json::array();
    // The page reads these by position: x, y, width, height, duration.
    for (const SpriteFrame& f : frames) rects.push_back({f.x, f.y, f.w, f.h, f.duration});
    out.push_back({{"name", name}, {"frames", rects}});
  }
  return out;
}

// The sheets (their sizes and animation lists) and the enemy kinds' rows; "pending" until every
// load has ended.
std::string reviewSheets() {
  // Before loadReviewSheets has run there are no entries, so pending is 0 and the sheet list
  // empty; a 0 means finished only after that call.
  if (!g) return "{}";
  Json sheets = Json::array();
  int pending = 0;
  for (const Fixture::ReviewSheet& s : g->reviewSheets) {
    if (!s.done || !s.atlasDone) {
      ++pending;
      continue;
    }
    const ImageInfo info = g->images.info(s.image);
    Json sheet = {{"field", s.asset->field}, {"url", s.asset->url}, {"ok", s.ok},
                  {"width", info.width},     {"height", info.height}};
    const SheetFramesSpec* spec = s.asset->frames ? findSheetFrameSpec(s.asset->frames) : nullptr;
    // A sheet that failed is still listed, with ok false and no lists. The lists are cut again on
    // each call and do not touch those of the fight scenes.
    if (spec && s.ok) {
      sheet["lists"] = frameListsJson(spec->slicing == FrameSlicing::Atlas
                                          ? buildAtlasFrameLists(*spec, s.atlas ? &*s.atlas : nullptr, false)
                                          : buildSlicedFrameLists(*spec, info.width, info.height));
    }
    sheets.push_back(sheet);
  }
  Json kinds = Json::array();
  for (const EnemyKind& k : enemyKinds()) {
    kinds.push_back({{"type", std::string(k.type)},
                     {"sheet", std::string(k.sheet)},
                     {"columns", k.columns},
                     {"rows", k.rows},
                     {"frameWidth", k.frameWidth},
                     {"frameHeight", k.frameHeight}});
  }
  Json out = {{"pending", pending}, {"sheets", sheets}, {"kinds", kinds}};
  return out.dump();
}

// Times `frames` frames of a scene: the recording in wasm, the replay in the page, and the
// whole frame including the browser's raster (a one-pixel read forces it).
std::string benchmark(const std::string& name, int frames, bool chunking) {
  // Needs at least one frame, since the averages divide by the count and the percentiles index
  // into the samples.
  if (!g || !g->renderer) return "{}";
  g->renderer->setBackgroundChunking(chunking, false);
  setScene(name);
  for (int i = 0; i < 5; ++i) {  // warm the caches
    g->renderer->render(g->context);
    g->canvas.flush();
  }
  CanvasContext ctx = g->canvas.context(g->scene);
  double recordMs = 0, totalMs = 0;
  size_t commands = 0;
  // Zeroed after the warm-up, so those five frames do not enter the average.
  g->backend.replayMs = 0;
  std::vector<double> perFrame, perReplay;
  for (int i = 0; i < frames; ++i) {
    // Moves the scene on by a sixtieth of a second per frame, so animations advance equally
    // however long a frame really takes.
    g->context.time += 1.0 / 60;
    g->context.frame += 1;
    g->backend.lastCommands = 0;
    const double t0 = emscripten_get_now();
    g->renderer->render(g->context);
    const double t1 = emscripten_get_now();
    // replayMs is a running total, so one frame's share is the difference across flush.
    const double replayedBefore = g->backend.replayMs;
    g->canvas.flush();
    perReplay.push_back(g->backend.replayMs - replayedBefore);
    ctx.getImageData(0, 0, 1, 1);
    const double t2 = emscripten_get_now();
    recordMs += t1 - t0;
    totalMs += t2 - t0;
    perFrame.push_back(t2 - t0);
    commands += g->backend.lastCommands;
  }
  // Sorted so the 95th percentile can be picked by index: with 100 frames, 0.95 * 99 is 94.05, cut
  // to 94, the 95th smallest. The two lists are sorted apart, so their percentiles may come from
  // different frames.
  std::sort(perFrame.begin(), perFrame.end());
  std::sort(perReplay.begin(), perReplay.end());
  Json out = {{"scene", name},
              {"frames", frames},
              {"recordMs", recordMs / frames},
              {"replayMs", g->backend.replayMs / frames},
              {"p95ReplayMs", perReplay[static_cast<size_t>(0.95 * (frames - 1))]},
              {"frameMs", totalMs / frames},
              {"p95FrameMs", perFrame[static_cast<size_t>(0.95 * (frames - 1))]},
              {"commandsPerFrame", static_cast<double>(commands) / frames}};
  return out.dump();
}

// The station rebuild after a purchase on the late-game field: the station list made
// anew and the next frame, which lays the pipes and the depth order out again; against
// a plain frame of the same scene.
std::string benchmarkStationRebuild(int runs) {
  if (!g || !g->renderer) return "{}";
  g->renderer->setBackgroundChunking(false, false);
  setScene("field-stations");
  CanvasContext ctx = g->canvas.context(g->scene);
  // The one-pixel read makes the browser finish the drawing inside the measured time.
  const auto frame = [&] {
    g->renderer->render(g->context);
    g->canvas.flush();
    ctx.getImageData(0, 0, 1, 1);
  };
  for (int i = 0; i < 5; ++i) frame();
  std::vector<double> rebuild, rebuildFrame, plainFrame;
  // Each run measures a plain frame and then a rebuild, so both kinds of sample meet the same
  // conditions on the machine.
  for (int i = 0; i < runs; ++i) {
    double t0 = emscripten_get_now();
    frame();
    plainFrame.push_back(emscripten_get_now() - t0);
    t0 = emscripten_get_now();
    g->lists.stations = SunflowerStations::initSunflowerUpgradeStations();
    // The list is replaced in place, so the generation is raised with it to mark the contents as
    // new.
    g->context.upgradeStationsGeneration += 1;
    const double t1 = emscripten_get_now();
    frame();
    // Measured from t0, so this sample holds the making of the list as well as the frame; rebuild
    // holds the list alone.
    rebuildFrame.push_back(emscripten_get_now() - t0);
    rebuild.push_back(t1 - t0);
  }
  // Takes a copy, so sorting leaves the samples in order. With 20 runs, 0.95 * 19 is 18.05, cut to
  // 18, the second largest; no runs give 0.
  const auto p95 = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[static_cast<size_t>(0.95 * (v.size() - 1))];
  };
  Json out = {{"runs", runs},
              {"stations", g->lists.stations.size()},
              {"p95ListMs", p95(rebuild)},
              {"p95FrameAfterRebuildMs", p95(rebuildFrame)},
              {"p95PlainFrameMs", p95(plainFrame)}};
  return out.dump();
}

void start() {
  // Must come before any load, because the callbacks reach the fixture through g.
  g = new Fixture;
  g->scene = g->canvas.bindElement("scene", false);
  g->report["ready"] = false;
  g->report["bound"] = static_cast<bool>(g->scene);
  // Makes a callback for one named image. A failure adds to the error text but still counts as
  // arrived, so one bad file does not stall the wait. The name is kept as a bare pointer, which
  // suits the string literals passed here.
  auto loaded = [](const char* what) {
    return [what](const ImageEvent& e) {
      if (!e.ok) g->error += std::string(what) + " failed; ";
      arrived();
    };
  };
  g->pigeon = g->images.load(kPigeonSheetUrl, loaded("pigeon"));
  g->monster = g->images.load(kMonsterIdleSheetUrl, loaded("monster"));
  g->sparrow = g->images.load(kSparrowSheetUrl, loaded("sparrow"));
  g->dove = g->images.load(kCollaredDoveSheetUrl, loaded("dove"));
  g->gulls = g->images.load(kSeagullSheetUrl, loaded("seagull"));
  g->images.fetchText(kCollaredDoveMetadataUrl, [](const TextResponse& r) {
    std::optional<SpriteAtlas> atlas;
    if (r.ok()) atlas = tryParseSpriteAtlas(r.text);
    if (!atlas) g->error += "dove frames failed; ";
    // Called with null too when the metadata failed, so the lists are always assigned.
    g->doveFrames = collaredDoveFrames(atlas ? &*atlas : nullptr);
    arrived();
  });
  g->echoSprites = g->images.load(kEchoFieldSheetUrl, loaded("echo field"));
  g->nestScene = g->images.load(kNestSceneSheetUrl, loaded("nest scene"));
  g->introAppear = g->images.load(kIntroMonsterAppearUrl, loaded("intro monster appear"));
  g->introIdle = g->images.load(kIntroMonsterIdleUrl, loaded("intro monster idle"));
  g->context.fishMarketPenguinSprite = g->images.load(kFishMarketPenguinSheetUrl, loaded("penguins"));
  g->context.qwibsmithSprite = g->images.load(kQwibsmithSheetUrl, loaded("qwibsmith"));
  g->context.spriteSheet = g->pigeon;
  g->context.monsterSprite = g->monster;
  g->context.sparrowSprite = g->sparrow;
  g->context.collaredDoveSprite = g->dove;
  g->context.seagullSprite = g->gulls;
  // The address is handed over while the lists are still empty; the metadata callback fills them
  // in place, so the pointer needs no update.
  g->context.collaredDoveFrames = &g->doveFrames;
  // The sparrow and dove ids are known once their loads are requested, so counting can cover the
  // first frame.
  g->backend.countedA = g->sparrow;
  g->backend.countedB = g->dove;
  FontFaceSpec tiny5;
  tiny5.family = "Tiny5";
  tiny5.source = "/assets/fonts/tiny5-latin-400-normal.woff2";
  g->fonts.load(tiny5, [](bool ok) {
    if (!ok) g->error += "Tiny5 failed; ";
    arrived();
  });
  g->mapData =
      std::make_unique<InitialMapData>([](const std::string& url, int, std::function<void(MapDataFetchReply)> done) {
        // Adapts the image loader's text fetch to the reply type the map data expects. done is
        // captured by copy because the answer can come after this function has returned.
        g->images.fetchText(url, [done](const TextResponse& r) {
          MapDataFetchReply reply;
          reply.ok = r.ok();
          reply.status = r.status;
          reply.body = r.text;
          done(std::move(reply));
        });
      });
  g->mapData->preloadInitialMapData([](const MapDataLoadResult& r) {
    if (!r.error.empty()) g->error += "map data: " + r.error + "; ";
    arrived();
  });
  // Built after the map data, whose raw pointer it receives; the fixture keeps ownership.
  g->renderer = std::make_unique<RenderSystem>(
      RenderServices{g->canvas, g->scene, g->images, g->mapObjects, nullptr, nullptr, nullptr, g->mapData.get()});
  g->renderer->resize(1280, 720);
}

std::string report() {
  if (!g) return "{}";
  // Works on a copy, so the error text is added as it stands at this call and the stored report is
  // unchanged.
  Json out = g->report;
  out["error"] = g->error;
  return out.dump();
}

}  // namespace

// The page calls start first; before it, the functions that answer with JSON return an empty
// object.
EMSCRIPTEN_BINDINGS(qwib_render_fixture) {
  emscripten::function("start", &start);
  emscripten::function("report", &report);
  emscripten::function("drawScene", &drawScene);
  emscripten::function("drawView", &drawView);
  emscripten::function("loadReviewSheets", &loadReviewSheets);
  emscripten::function("reviewSheets", &reviewSheets);
  emscripten::function("benchmark", &benchmark);
  emscripten::function("benchmarkStationRebuild", &benchmarkStationRebuild);
}

// The page starts the work through the bound functions, so there is nothing to do here.
int main() { return 0; }
