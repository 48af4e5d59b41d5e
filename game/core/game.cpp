/*
 * Builds the game around one GameState, state_, and connects every subsystem to it through host
 * callbacks. The constructor sets up saving and sound first, loads the state through hooks that
 * need the economy and nest objects, then fills the step table, creates the interface and starts
 * the asset load, whose end runs init(). Each tick goes through update() into the step table.
 * Saves draw on liveSaveState(), which first copies the nest's and expedition's live records into
 * state_. An imported save takes the same load sequence through applyLoadedState(), which then
 * drops what was derived from the old state.
 */
#include "game/core/game_parrot_host.h"
#include "game/expedition/expedition_combat.h"
#include "game/parrot/parrot_manager.h"
#include "game/parrot/parrot_reqwib.h"
#include "game/core/game.h"
#include "game/core/game_parrot_totem.h"
#include "game/core/game_mine_tab.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "game/audio/audio_keepalive.h"
#include "game/audio/sound_manager.h"
#include "game/base/js_text.h"
#include "game/browser/browser.h"
#include "game/browser/canvas2d.h"
#include "game/browser/dom.h"
#include "game/browser/storage.h"
#include "game/browser/timers.h"
#include "game/browser/web_storage.h"
#include "game/browser/windows.h"
#include "game/companions/collared_dove.h"
#include "game/companions/dave_window.h"
#include "game/companions/evolution_cinematics.h"
#include "game/companions/evolve_button.h"
#include "game/companions/feeding_particles.h"
#include "game/companions/mobile_feed_button.h"
#include "game/companions/monster_feeding.h"
#include "game/companions/monster_manager.h"
#include "game/companions/sparrow_flock.h"
#include "game/companions/sparrow_window.h"
#include "game/core/function_step.h"
#include "game/core/game_dove_host.h"
#include "game/core/game_echo_host.h"
#include "game/core/game_economy_host.h"
#include "game/core/game_field_host.h"
#include "game/core/game_mine.h"
#include "game/core/game_mine_access.h"
#include "game/core/game_fish_host.h"
#include "game/core/game_monster_host.h"
#include "game/core/game_world_host.h"
#include "game/core/update_step_table.h"
#include "game/cosmetics/hat_unlock_progress.h"
#include "game/diagnostics/analytics.h"
#include "game/diagnostics/profiler.h"
#include "game/economy/echo/echo_field.h"
#include "game/economy/popcorn/popcorn_collector.h"
#include "game/economy/prestige/offline_earnings.h"
#include "game/economy/prestige/offline_summary_window.h"
#include "game/economy/prestige/prestige_manager.h"
#include "game/economy/upgrades/shop_tree_panel.h"
#include "game/economy/upgrades/upgrade_manager.h"
#include "game/expedition/expedition_manager.h"
#include "game/field/echo_spawn_effects.h"
#include "game/field/sunflower_field.h"
#include "game/fishing/aquarium_manager.h"
#include "game/fishing/fish_buffs.h"
#include "game/fishing/fish_inventory.h"
#include "game/fishing/fish_selling.h"
#include "game/fishing/fishing_catalogue_rows.h"
#include "game/fishing/fishing_load.h"
#include "game/i18n/localization.h"
#include "game/nest/nest_manager.h"
#include "game/persistence/desktop_close_hook.h"
#include "game/persistence/local_storage_save_provider.h"
#include "game/persistence/persistence_controller.h"
#include "game/persistence/save_file_transfer.h"
#include "game/persistence/save_lifecycle_listeners.h"
#include "game/persistence/save_manager.h"
#include "game/persistence/save_safety_panel.h"
#include "game/persistence/save_serializer.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/storage_backup_storage.h"
#include "game/persistence/timed_save_provider.h"
#include "game/platform/achievement_manager.h"
#include "game/platform/runtime_failure.h"
#include "game/render/game_assets.h"
#include "game/render/render_system.h"
#include "game/state/currency_holdings.h"
#include "game/state/echo_grove_records.h"
#include "game/state/fishing_keys.h"
#include "game/state/state_load.h"
#include "game/story/dialogue_manager.h"
#include "game/ui/game_messages.h"
#include "game/ui/hud/companions_menu.h"
#include "game/ui/hud/hud.h"
#include "game/ui/hud/parrot_hud.h"
#include "game/ui/parrot_menu/parrot_menu.h"
#include "game/ui/parrot_menu/parrot_menu_host.h"
#include "game/ui/fishing_window/fishing_window.h"
#include "game/ui/fishing_window/fishing_window_host.h"
#include "game/ui/nest_shop/nest_shop_host.h"
#include "game/ui/nest_shop/nest_shop_tab.h"
#include "game/ui/nest_shop/nest_shop_window.h"
#include "game/ui/settings/settings_window.h"
#include "game/ui/settings/ui_scale_refresh.h"
#include "game/ui/settings_state.h"
#include "game/ui/windows/window_layer.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_object_store.h"
#include "game/world/map_object_views.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

// The desktop interface scale is measured against this size: a 2560 by 1440 screen gives 1.333 on
// both axes.
constexpr double kDesignWidth = 1920;
constexpr double kDesignHeight = 1080;
// How long the overlay stays in the document after it gets its fade-out class.
constexpr double kLoadingFadeMs = 500;

// A number stored as text does not count: "60" gives the fallback, 60 gives 60.
double numberOr(const Json& value, double fallback) { return value.is_number() ? value.get<double>() : fallback; }

// Takes nothing but a real boolean true. A missing key, the number 1, the text "true" or a record
// that is not an object all give false, so a damaged record reads as locked.
bool jsonTrue(const Json& record, const char* key) {
  if (!record.is_object()) return false;
  auto it = record.find(key);
  return it != record.end() && it->is_boolean() && it->get<bool>();
}

// Missing settings, a missing key and a value that is not text all come back as an empty string,
// so callers need no checks of their own.
std::string settingText(const Json& settings, const char* key) {
  if (!settings.is_object()) return {};
  auto it = settings.find(key);
  return it != settings.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The host callbacks in the initializer list reach members through `this` when they are called, so
// they see objects that the body creates further down. Those that may run earlier test for null,
// as with popcorn_, expedition_ and soundManager_. The order in the body matters: the save
// manager, the sound manager and the economy objects must exist before the state is loaded, and
// the loaded state before the interface is made.
Game::Game(Browser& browser, GameOptions options)
    : saveThrottle_([this] { save(); }),
      player_(PlayerStep::Host{
          [this](double x, double y) {
            // An active joystick replaces the keyboard direction entirely; the two are not added.
            // The automatic walks below receive the chosen direction and may replace it in turn.
            // The first that answers wins: sawmill, then nest, then mine.
            Vec2 direction = input_.getMovementInput(x, y);
            if (joystick.active()) direction = {joystick.x(), joystick.y()};
            if (auto walk = sawmillApproachInput(x, y, direction)) direction = *walk;  // to the workshop bench
            else if (auto chop = nestAutoCollectInput(x, y, direction)) direction = *chop;  // to the nest's tree
            else if (auto ore = mineHandMovementInput(x, y, direction)) direction = *ore;  // to the mine's ore
            // Moving on a run floor is a combat action: the floor's fight starts.
            if (expedition_ && std::hypot(direction.x, direction.y) > 0.001) expedition_->registerPlayerCombatAction();
            return direction;
          },
          [this] { return isTransitioning || playerFrozen_ || isParrotReqwibCinematicActive(); },
          [this] { return currentMap; },
          [this](std::string_view id) { return hasSunflowerUpgrade(id); },
          [this] { return popcorn_ ? popcorn_->rules().getUpgradeSpeedFactor() : 1.0; },
          [this] { return getFishMultiplier("speed_mult"); },
          [this] {
            return Vec2{state_.player.x, state_.player.y};
          },
          [this](const Vec2& p) {
            state_.player.x = p.x;
            state_.player.y = p.y;
          },
          [this] {
            profiler_.beginSection("Player.Collision");
            mapViews_->handleMapCollisions(*worldHost_);
            profiler_.endSection("Player.Collision");
          },
          [this] { return worldWidth; },
          [this] { return worldHeight; },
          [this] { return browser_.timers->now(); },
          [this]() -> Json& { return state_.hatUnlockProgress; },
          [this] { requestSave(); },
      }),
      castleMonster_(CastleMonster::Host{
          [this] { return currentMap; },
          [this] { return state_.evolutionCount; },
          [this](std::string_view field) { return assets_->sheet(field); },
          [this] { state_.sparrow.unlocked = true; },
      }),
      castleFog_(CastleFogStep::Host{
          [this] { return state_.hasTalkedToMonster; },
          [this]() -> double& { return state_.dungeonFogAlpha; },
      }),
      camera_(browser, CameraController::Host{
                           [this] {
                             return CameraController::View{currentMap, isTransitioning, zoom,        minZoom,
                                                           cameraX,    cameraY,         screenWidth, screenHeight,
                                                           worldWidth, worldHeight};
                           },
                           [this] { return usesMobileLayout(); },
                           [this] { return mobileLayout_; },
                           [this] { return state_.evolutionCount; },
                           [this](double nowMs) { return getPlayerRenderPosition(nowMs); },
                       }),
      travel_(browser, MapTravel::Host{
                           [this] { return travelFacts(); },
                           [this] {
                             GameState& s = state_;
                             return MapTravel::Record{
                                 s.clickedMapArrows,        s.nestReturnMap,         s.nest.unlocked,     s.sunflowerTreeView,
                                 s.sunflowerFieldReturnMap, s.hasSeenDesertMapIntro, s.player.x, s.player.y};
                           },
                           [this] {
                             // The last value is the player's distance from cameraY in screen
                             // units: with the player at 900, the camera at 500 and a zoom of 1.5
                             // it is (900 - 500) * 1.5 = 600.
                             return MapTravel::View{currentMap,  isTransitioning, zoom,
                                                    minZoom,     worldWidth,      worldHeight,
                                                    screenWidth, screenHeight,    (state_.player.y - cameraY) * zoom};
                           },
                           [this] {
                             // currentMap has changed by the time of an arrival, so resize() works
                             // out the new map's world size and clamps the player to it.
                             camera_.markArrival();
                             resize();
                           },
                           [this] { return usesMobileLayout(); },
                           [this] { return isStartScreenOpen(); },
                           [this] { saveInNextTask(); },
                           [this] {
                             // Clears the speed built up on the old map, which would otherwise
                             // carry the player on after the arrival.
                             motion.velocityX = 0;
                             motion.velocityY = 0;
                           },
                           [this](double x, double y) { input_.clearImmediateState(x, y); },
                           [this] { camera_.resetSunflowerCameraPan(); },
                           [this] { camera_.wheelZoomController.cancel(); },
                           [this] { camera_.resetBridgeZoomForFastTravel(); },
                           [this](std::string_view text, std::string_view arrowId, bool centred) {
                             windowLayer_->showFloatTextOverElement(text, arrowId, centred, "#ffe8a3");
                           },
                           [this] { state_.hasEnteredDungeon = true; },
                           [this](const MusicChoice& choice) {
                             // Both ambiences are set on every choice, also to false, so that
                             // leaving a rainy map ends its rain.
                             if (!soundManager_) return;
                             soundManager_->setRainAmbienceActive(choice.rain);
                             soundManager_->setSwampAmbienceActive(choice.swamp);
                             soundManager_->playMusic(choice.track);
                           },
                           [this] { return sunflowerFieldArrivalSpot(); },
                           [this] { pageInput_.clearAttackCursor(); },
                           [this] { return returnToParrotTotem(); },
                           [this] { return travelToMineDungeon(); },
                           [this] { return mineTreasureArrivalSpot(); },
                       }),
      pageInput_(browser, input_, camera_, options.profiler ? *options.profiler : Profiler::getInstance(),
                 PageInputHost{
                     [this] {
                       return PageInputHost::View{currentMap, isTransitioning, screenWidth, screenHeight,
                                                  zoom,       cameraX,         cameraY};
                     },
                     [this]() -> Json& { return state_.settings; },
                     [this] {
                       return PageInputHost::Position{state_.player.x, state_.player.y};
                     },
                     [this] { requestSave(); },
                     [this] { resize(); },
                     [this] { return isExpeditionRunActive(); },
                     [this] { return canvasClientSize(); },
                     [this] {
                       // Without the size option the whole viewport stands in for the game area's
                       // size.
                       return options_.elementClientSize ? options_.elementClientSize("game-area")
                                                         : std::optional(browser_.media->viewport());
                     },
                     [this](double seconds) { loop_->setHiddenTabSimulatedSeconds(seconds); },
                     [this](double nowMs) { loop_->setLastTime(nowMs); },
                     [this] {
                       // A stopped loop is left alone: drawing is asked for just while it runs.
                       if (loop_->isRunning()) loop_->drawFrame();
                     },
                     [this] { return loop_->hiddenTabSimulatedSeconds(); },
                     [this](double real, double simulated) { applyHiddenTabEarnings(real, simulated); },
                     [this] { return handleEscapeForSettings(); },
                     [this] { updateControlsHint(); },
                     [this](double x, double y) { return pressSunflowerStation(x, y) || pressMineStation(x, y); },
                     [this](bool dragged) {
                       // Both get the release, since nothing here records which of the two took
                       // the press.
                       releaseSunflowerStation(dragged);
                       releaseMineStation(dragged);
                     },
                     [this](double x, double y) { return hoversSunflowerStation(x, y) || hoversMineStation(x, y); },
                     [this](double x, double y) {
                       // The order is the priority: `||` stops at the first handler that takes the
                       // press, so one press never triggers two of them. A handler moved up here
                       // takes presses from those below it wherever their targets overlap.
                       return handleSacrificePointerDown(x, y) || handleParrotTotemPointerDown(x, y) ||
                              tryHandleMineCartInteraction(x, y) ||
                              handleExpeditionPointerDown(x, y) ||
                              handleCastlePointerDown(x, y) ||
                              tryInteractFishMarketPenguin(x, y) || handleFishingHudPointerDown(x, y) ||
                              handleAquariumPointerDown(x, y) || handleSawmillPointerDown(x, y) ||
                              handleRedPandaPointerDown(x, y) || handleNestRoomPointerDown(x, y) ||
                              handleMineHandPointerDown(x, y);
                     },
                     [this] {
                       // Ends everything that lasts as long as a press does, so no held action
                       // goes on without its pointer.
                       releaseHeldActions();
                       releaseSawmillPointer();
                       endSacrificeHold();
                     },
                     [this](double x, double y) {
                       // Simple click targets come first and share one cursor. The nest room's
                       // entry counts just from nest tier 1 on, and nestManager() is tested for
                       // null before its tier is read.
                       if (isPointInsideFishMarketPenguin(x, y) || isOverRedPanda(x, y) || isOnTwigRoomExit(x, y) ||
                           isPointInsideMineCart(x, y) ||
                           (isOnNestRoomEntry(x, y) && nestManager() && nestManager()->tier() >= 1))
                         return std::optional<std::string>("pointer");
                       // Each feature may answer with its own cursor and the first answer wins.
                       // With no answer down to the aquarium the result is empty.
                       if (auto saw = sawmillCursorAt(x, y)) return saw;
                       if (auto pickaxe = mineHandCursorAt(x, y)) return pickaxe;
                       if (auto altar = sacrificeCursorAt(x, y)) return altar;
                       if (auto totem = parrotTotemCursorAt(x, y)) return totem;
                       auto cursor = expeditionCursorAt(x, y);
                       return cursor ? cursor : aquariumCursorAt(x, y);
                     },
                     [this](double x, double y) { return isOverHubParrotCommandTarget(x, y); },
                     [this](double x, double y) {
                       // Unlike a press, a move goes to all three: each may have to follow the
                       // pointer or notice that it has left.
                       handleSawmillPointerMove(x, y);
                       handleParrotTotemPointerMove(x, y);
                       handleMineHandPointerMove(x, y);
                     },
                     [this](double x, double y) { return isSacrificeHoldTarget(x, y); },
                 }),
      browser_(browser),
      options_(std::move(options)),
      profiler_(options_.profiler ? *options_.profiler : Profiler::getInstance()),
      random_(options_.randomSeed.value_or(static_cast<uint64_t>(browser.timers->wallClockMs()))) {
  // Local pointers, so that the clock callbacks below hold the browser's services and not the game
  // itself.
  Timers* timers = browser_.timers;
  Media* media = browser_.media;
  // The origin for the analytics session time, measured on the page clock and not the wall clock.
  pageStartMs_ = timers->now();
  profiler_.setClock([timers] { return timers->now(); });
  profiler_.setHiddenQuery([media] { return media->documentHidden(); });

  // The save provider: browser storage (there is no online save service to prefer).
  SaveProvider* provider = options_.saveProvider;
  // A provider passed in the options stays the caller's; the default one belongs to the game. From
  // here on `provider` is not null.
  if (!provider) {
    ownProvider_ = std::make_unique<LocalStorageSaveProvider>(*browser_.storage);
    provider = ownProvider_.get();
  }
  // The save manager and the file transfer both go through this wrapper, so the saves of either
  // are timed.
  timedProvider_ = std::make_unique<TimedSaveProvider>(*provider, [timers] { return timers->now(); });
  backupStorage_ = std::make_unique<StorageBackupStorage>(*browser_.storage);
  saveTimeouts_ = std::make_unique<TimersSaveTimeouts>(*timers);
  SaveManagerEnv saveEnv;
  // Two clocks with different uses: wall time is comparable between sessions, as the time away
  // requires, while perfNowMs measures short durations within this page.
  saveEnv.nowMs = [timers] { return timers->wallClockMs(); };
  saveEnv.timeouts = saveTimeouts_.get();
  saveEnv.storage = backupStorage_.get();
  saveEnv.backgroundFlush = browser_.dom->hasDocument();
  saveEnv.perfNowMs = [timers] { return timers->now(); };
  // Unforced saves are serialized in the worker; forced ones, and all after a worker failure, here.
  saveSerializer_ = std::make_unique<SaveSerializer>(browser_.workers, *saveTimeouts_);
  saveSerializer_->setClock([timers] { return timers->now(); });
  saveEnv.serializeInWorker = [this](const SaveValueWriter& state, std::function<void(SerializedSave)> done,
                                     std::function<void(const std::string&)> fail) {
    return saveSerializer_->serialize(state, std::move(done), std::move(fail));
  };
  // Goes with serializeInWorker: the manager starts and abandons work on the same serializer.
  saveEnv.cancelWorker = [this] { saveSerializer_->cancel(); };
  // The store's database copy of a save is put by the worker that made its text.
  if (options_.persistenceController) options_.persistenceController->store().setCopier(saveSerializer_.get());
  saveEnv.onWriteTimings = [this](const SaveWriteTimings& t) {
    ProfilerSaveTimings timings;
    timings.storageMs = t.storageMs;
    // Storage time is reported on its own, so it is taken out of the main thread's share: a
    // snapshot of 4 ms, a reply of 1 and a commit of 6 with 5 in storage give 4 + 1 + 6 - 5 = 6.
    // The floor of 0 covers a storage time larger than the sum.
    timings.mainThreadMs = std::max(0.0, t.snapshotMs + t.replyMs + t.commitMs - t.storageMs);
    timings.workerEnabled = t.inWorker;
    timings.workerMs = t.workerMs;
    timings.roundTripMs = t.roundTripMs;
    profiler_.setSaveTimings(timings);
  };
  // The default state is passed as a function, so it is built with the clock and language of the
  // moment it is asked for.
  saveManager_ = std::make_unique<SaveManager>([this] { return defaultStateJson(); }, *timedProvider_, saveEnv);
  messages_ = std::make_unique<GameMessages>();
  SaveTransferHost transferHost;
  // The nest and expedition managers hold newer records than state_, so these are copied in before
  // the state is turned into JSON. Without that an exported file could lag behind the game.
  transferHost.currentState = [this] {
    copyExpeditionIntoState();
    return stateToJson(state_);
  };
  transferHost.expeditionRunActive = [this] { return expedition_ && expedition_->isInRun(); };
  // Skips the time catch-up, so an old file does not pay out for the time since it was written.
  // Achievements are checked afterwards, against the imported state.
  transferHost.applyImportedState = [this](const Json& state) {
    applyLoadedState(state, true);
    achievementManager_->checkForUnlocks("save-import");
  };
  transferHost.save = [this] { save(false); };
  // While this is set, save() turns into a request, so nothing overwrites the import before its
  // write is confirmed.
  transferHost.holdSaves = [this](bool held) { savesHeld_ = held; };
  transferHost.refreshInterface = [this] { updateCurrencyHUD(); };
  transferHost.showMessage = [this](const std::string& text) { messages_->add(text); };
  saveFiles_ = std::make_unique<SaveFileTransfer>(browser_, *saveManager_, *timedProvider_, std::move(transferHost));
  saveFiles_->mountImportInput();
  // The player is told while a save is in danger, and decides what happens to it.
  SaveSafetyPorts safety;
  safety.manager = saveManager_.get();
  safety.controller = options_.persistenceController;
  safety.transfer = saveFiles_.get();
  safety.currentState = [this] {
    copyExpeditionIntoState();
    return stateToJson(state_);
  };
  saveSafety_ = std::make_unique<SaveSafetyPanel>(browser_, std::move(safety));
  // In the desktop host, a close request first writes the save ("exit").
  closeHook_ = std::make_unique<DesktopCloseHook>(browser_, [this](std::function<void()> done) {
    // The live state is handed over before the flush, so the write includes the last moments of
    // play. `done` runs when the flush settles, also on failure, so a failed write does not keep
    // the window from closing.
    saveManager_->save(liveSaveState());
    saveManager_->flushLifecycle("exit").onSettled([done](const Pending<FlushResult>&) { done(); });
  });
  // Hiding the tab, leaving or unloading the page writes what is held at once.
  saveLifecycle_ = std::make_unique<SaveLifecycleListeners>(browser_, [this](const std::string& reason) {
    // The next load measures the time away from this stamp, so it is renewed before the state is
    // handed over.
    state_.lastActiveAt = browser_.timers->wallClockMs();
    saveManager_->save(liveSaveState());
    saveManager_->flushLifecycle(reason);
  });
  // A copy of the value, so that the callback below does not depend on the game object.
  const double start = pageStartMs_;
  analytics_ = std::make_unique<AnalyticsLog>(
      webStorage(), [timers] { return timers->wallClockMs(); }, [timers, start] { return timers->now() - start; });

  // Sound first: the load sequence and the first map pick music.
  audioKeepalive_ = std::make_unique<AudioKeepalive>(browser.audio, *timers, browser.media, browser.pageEvents);
  audioKeepalive_->install();
  soundManager_ = std::make_unique<SoundManager>(browser.audio, *timers, browser.storage, browser.media, random_);
  // The soundtrack alone outweighs every image of the start, and music waits for a gesture anyway.
  soundManager_->holdFileLoads();
  // The callback brings later changes. The present wish is passed on once by hand on the next
  // line, since it was settled before the callback was attached.
  soundManager_->onSoundWantedChanged = [this](bool wanted) { audioKeepalive_->setSoundWanted(wanted); };
  audioKeepalive_->setSoundWanted(soundManager_->anySoundWanted());

  // The state, through the load sequence.
  LoadReport report;
  // These must exist before loadSavedState() runs: its offline earnings hook works through
  // economyHost_ and offline_ without testing them for null.
  economyHost_ = std::make_unique<GameEconomyHost>(*this);
  upgradeManager_ = std::make_unique<UpgradeManager>(*economyHost_);
  popcorn_ = std::make_unique<PopcornCollector>(*economyHost_);
  prestige_ = std::make_unique<PrestigeManager>(*economyHost_);
  offline_ = std::make_unique<OfflineEarnings>(*economyHost_);
  createFishInventory();
  monsterHost_ = std::make_unique<GameMonsterHost>(*this);
  monsterManager_ = std::make_unique<MonsterManager>(*monsterHost_);
  monsterFeeding_ = std::make_unique<MonsterFeeding>(
      *monsterManager_, MonsterFeeding::Host{
                            [this] { return currentMap; },
                            [this] { return state_.hasTalkedToMonster; },
                            [this] { return isEvoCinematicActive() || dialogue_->active(); },
                            [this] { return random_.next(); },
                            [this] { requestSave(); },
                            {},
                            [this] { return startEvolution(); },
                        });
  createMonsterStory();
  // The hooks work on the record being loaded. state_ receives it when the call returns, so a hook
  // that read state_ meanwhile would see the old content. The expedition manager is also created
  // in here, by the hook that adopts its record.
  state_ = loadSavedState(loadInitialState(), loadOptions(LoadEntry::Constructor, false), &report);
  // Just a request here; a save that must happen at once waits for the end of the constructor,
  // when the objects it reads are in place.
  if (report.saveRequested) requestSave();
  ensureMineStateIn(state_);

  // Without a canvas, or when the element cannot be bound, canvasId_ stays zero. resize() and
  // resetCanvas() test both before they touch a context.
  if (browser_.canvas) {
    canvas2d_ = browser_.canvas;
    canvasId_ = canvas2d_->bindElement(kCanvasId, false);
    // Image smoothing would blur scaled sprites. The setting belongs to the context and is lost
    // whenever the canvas is resized, so resize() and resetCanvas() repeat it.
    if (canvasId_) canvas2d_->context(canvasId_).setImageSmoothingEnabled(false);
    travel_.setCanvas(canvas2d_, canvasId_);
  }
  createWindowLayer();
  mapObjects_ = std::make_unique<MapObjectStore>();
  worldHost_ = std::make_unique<GameWorldHost>(*this);
  mapViews_ = std::make_unique<MapObjectViews>(*worldHost_, *mapObjects_, &mapData());
  assets_ = std::make_unique<GameAssets>(*browser_.images, *timers);
  AchievementHost achievementHost;
  achievementHost.achievements = [this]() -> std::optional<Json>& { return state_.achievements; };
  achievementHost.requestSave = [this] { requestSave(); };
  achievementManager_ = std::make_unique<AchievementManager>(std::move(achievementHost), options_.steamEnabled);
  // The loop gets the game itself as its host. The page input callbacks use loop_ without a null
  // test, so it has to exist before input or a tab change is handled.
  loop_ = std::make_unique<MainLoop>(*timers, *media, *this, profiler_);

  // The step table: the game's own steps, then each feature's.
  steps_ = std::make_unique<UpdateStepTable>(profiler_, throttles_, [this] {
    // Read anew through the callback, so a step's throttling follows the present map, frame number
    // and quality setting.
    return UpdateStepTable::Where{currentMap, logicFrame, settingText(state_.settings, "bridgeQuality")};
  });
  // The table is given a reference, so ownSteps_ keeps each step alive. Holding them by pointer
  // keeps their addresses fixed while the vector grows.
  const auto own = [this](UpdateStepId id, std::function<bool(double)> run) {
    ownSteps_.push_back(std::make_unique<FunctionStep>(std::move(run)));
    steps_->add(id, *ownSteps_.back());
  };
  // Returning true lets the tick go on to the next step.
  own(UpdateStepId::LogicFrame, [this](double) {
    ++logicFrame;
    return true;
  });
  own(UpdateStepId::StartScreen, [this](double dt) {
    // Uses the loop's cached answer, which spares this step a document lookup of its own in every
    // tick.
    if (!loop_->startScreenOpenCached()) return true;
    // Behind the start screen only the scenery moves.
    loop_->addTime(dt);
    updateStartScreenScenery(dt);
    // False ends the tick here, so the steps behind this one stand still until the start screen is
    // gone.
    return false;
  });
  own(UpdateStepId::PlayTime, [this](double dt) {
    state_.playTime += dt;
    return true;
  });
  player_.registerSteps(*steps_);
  saveThrottle_.registerSteps(*steps_);
  castleMonster_.registerSteps(*steps_);
  castleFog_.registerSteps(*steps_);
  popcorn_->registerSteps(*steps_);
  prestige_->registerSteps(*steps_);
  monsterFeeding_->registerSteps(*steps_);
  feedingParticles_->registerSteps(*steps_);
  createCollaredDove();
  createEchoField();
  registerExpeditionSteps();
  registerParrotTotemSteps();
  registerMineAccessSteps();
  registerMineSteps();
  // Messages and pigeon speech share a single step: both are added to chatTimers_, which the table
  // knows under one id.
  chatTimers_.add(*messages_);
  chatTimers_.add(pigeonSpeech_);
  steps_->add(UpdateStepId::ChatTimers, chatTimers_);
  // From here on the builders can read the loaded state_ and the managers made above. Keep them
  // below the load, or they would start from an empty state.
  createHud();
  createSettingsWindow();
  createShopTree();
  createNestShop();
  createSunflowerField();
  createMineTab();
  createEchoSpawnEffects();
  createCompanions();
  createParrotMenu();
  createFishingWindow();
  registerFishMarketSteps();
  createQuestMerchant();
  createFishBreeding();
  registerSawmillSteps();
  registerTutorialSteps();
  createExpeditionFlow();
  createParrotReqwib();
  createSacrifice();
  createFishing();
  createAquariumMenu();
  createRedPanda();
  registerNestSteps();
  createNestAutomation();
  createMineHand();
  createSeagull();
  createQwibsmithCrow();
  createAmbience();

  // Left until now because a save copies the nest's and expedition's live records, and the
  // features that own or change them have been created by this point.
  if (report.saveImmediately) save();

  // The overlay comes first: the progress callback of loadAssets() writes to its bar, and
  // hideLoadingOverlay() does nothing unless it was shown.
  showLoadingOverlay();
  loadAssets();
}

Game::~Game() {
  // The timer's callback holds `this`, so it must not fire once the game is gone.
  if (nextTaskSave_) browser_.timers->clearTimer(nextTaskSave_);
  input_.destroy();
  // The controller comes from outside and may live on, while the serializer ends with this game.
  // The store must not keep a pointer to it.
  if (options_.persistenceController) options_.persistenceController->store().setCopier(nullptr);
  // The shared profiler outlives the game, but its callbacks hold this browser's timers and media.
  // A profiler passed in the options is left as it is.
  if (!options_.profiler) {
    profiler_.setClock({});
    profiler_.setHiddenQuery({});
  }
}

Json Game::loadInitialState() { return saveManager_->load(); }

// Goes through stateToJson(), so a new player's state has the same form as a stored save and can
// take the same load sequence.
Json Game::defaultStateJson() {
  StateEnvironment env;
  env.nowMs = browser_.timers->wallClockMs();
  env.random = &random_;
  env.language = getLanguage();
  env.steamAvailable = options_.steamEnabled;
  return stateToJson(createDefaultState(env));
}

// Collects what the load sequence needs from the game: clock, random source, language, sound
// settings and the hooks for each feature. The constructor and an import share it, differing in
// `entry` and in whether the time catch-up is skipped. Every hook must work on the state it is
// given, not on state_.
LoadOptions Game::loadOptions(LoadEntry entry, bool skipTimeCatchup) {
  LoadOptions o;
  o.entry = entry;
  o.env.nowMs = browser_.timers->wallClockMs();
  o.env.random = &random_;
  o.env.language = getLanguage();
  o.env.steamAvailable = options_.steamEnabled;
  o.skipTimeCatchup = skipTimeCatchup;
  o.readLocalItem = [](std::string_view key) { return getLocalItem(key); };
  if (soundManager_) o.env.audio = soundManager_->getSettingsSnapshot().toJson();
  o.hooks.applySettings = [this](GameState& state) {
    setScientificNotation(usesScientificNotation(state.settings));
    // The saved profile's sound preferences.
    if (soundManager_ && state.settings.is_object() && state.settings.contains("audio"))
      soundManager_->applySettings(state.settings["audio"]);
  };
  // Taken once and captured by both catch-up hooks, so buffs and earnings are measured against the
  // same moment, however long the load takes.
  const double now = o.env.nowMs;
  const double buffMs = o.shinyBuffDurationMs;
  // Each catch-up is timed for the profiler's snapshot (the load benchmark reads it).
  o.hooks.applyTimedBuffOfflinePause = [this, now, buffMs](GameState& state) {
    // Measures the duration on the page clock; `now` above is wall time and must not be mixed with
    // it.
    const double t0 = browser_.timers->now();
    shiftTimedBuffsForAbsence(state.activeFishBuffs, state.aquarium.market, state.lastActiveAt, now, buffMs);
    // Starts a fresh set of timings. The earnings hook reads this set back and adds to it, so the
    // buff hook has to run first or its figure would be lost.
    ProfilerCatchUpTimings timings;
    timings.timedBuffShiftMs = browser_.timers->now() - t0;
    profiler_.setCatchUpTimings(timings);
  };
  o.hooks.applyOfflineEarnings = [this, now](GameState& state) {
    ProfilerCatchUpTimings timings = profiler_.catchUpTimings();
    // Milliseconds to seconds: a stamp 90,000 ms old gives 90. A clock that was set back gives a
    // negative value, which becomes 0, and so does a result that is not finite.
    const double away = (now - state.lastActiveAt) / 1000;
    timings.awaySeconds = std::isfinite(away) ? std::max(0.0, away) : 0;
    const double t0 = browser_.timers->now();
    {
      // Points the economy host at the record being loaded, for this block alone. Without it the
      // earnings would go to state_, which is replaced as soon as the load returns.
      GameEconomyHost::UsingState loading(*economyHost_, state);
      offline_->applyOfflineEarnings(now);
    }
    // The time away grew the nest's boxes and paid its twigs: the record being loaded takes them.
    if (NestManager* nest = nestManager()) state.nest = nest->getState();
    timings.offlineEarningsMs = browser_.timers->now() - t0;
    // Marks the first tick as not yet measured; update() fills it in.
    timings.firstTickMs = -1;
    timings.measured = true;
    profiler_.setCatchUpTimings(timings);
    // Tells update() to time the next tick, the first to run on the caught-up state.
    catchUpTickPending_ = true;
  };
  // The summary is held by the offline earnings object and not in the saved state, so the
  // parameter goes unused.
  o.hooks.clearPendingOfflineSummary = [this](GameState&) { offline_->pendingOfflineRewardSummary.reset(); };
  fillTutorialLoadHooks(o.hooks);
  o.hooks.normalizeEchoField = [](GameState& state) { return normalizeEchoGroveIn(state); };
  o.hooks.normalizeHatProgressAndCustomization = [this](GameState& state) {
    return normalizeHatProgressAndCustomizationIn(state);
  };
  o.hooks.normalizeFishingState = [](GameState& state) {
    ensureFishingState(fishingKeysOf(state), fishingCatalogueIdRules(), state.hasSeenFishingBridgeTutorial);
  };
  o.hooks.createFishMarket = [this](GameState& state) { createFishMarket(state); };
  o.hooks.ensureMineState = [](GameState& state) { ensureMineStateIn(state); };
  o.hooks.repairFloorOneMineEntrance = [](GameState& state) { repairFloorOneMineEntranceIn(state); };
  // The expedition manager takes the stored record once, then each imported one.
  o.hooks.adoptNestAndExpedition = [this](GameState& state) {
    adoptNest(state);
    // A save without an expedition record gives a null JSON value, which then goes to the manager
    // in place of a record.
    const Json stored = state.expedition.value_or(Json());
    // The manager is created by the first load and kept from then on. A later load swaps its
    // record, so pointers and callbacks to it stay valid.
    if (expedition_) {
      expedition_->setState(stored, false);
      adoptQuestMerchant();
    } else {
      ExpeditionHost host;
      Timers* timers = browser_.timers;
      host.nowMs = [timers] { return timers->wallClockMs(); };
      // The manager owns the live record, so each change is mirrored into state_ before a save is
      // requested.
      host.onStateChange = [this] {
        copyExpeditionIntoState();
        requestSave();
      };
      host.currentMap = [this] { return currentMap; };
      host.onMapChange = [this](int mapId) { onExpeditionMapChange(mapId); };
      // The descend's overlay, then the next floor's map; the floor fills once the slide has begun.
      host.onFloorChange = [this](int floor, int mapId) { runFloorTransition(floor, mapId); };
      host.onEnemyDefeated = [this](int floor, std::string_view type, bool isBoss) {
        onExpeditionEnemyDefeated(floor, type, isBoss);
      };
      host.getEvolutionCount = [this] { return state_.evolutionCount; };
      host.getParrotReqwibCount = [this] { return double(normalizeParrotReqwibCount(state_.parrot.reqwibCount)); };
      host.showFloatText = [this](std::string_view text, double x, double y, std::string_view color, double) {
        showFloatText(text, x, y, color);
      };
      expedition_ = std::make_unique<ExpeditionManager>(std::move(host), stored);
      createExpeditionCombat();
    }
    normalizeSacrificeOnLoad(state);
    // Reads the record back from the manager, so the loaded state holds the manager's own form of
    // it and not the raw stored one.
    state.expedition = expedition_->getState();
  };
  o.hooks.reconcileParrotProgressAndEquipment = [this](GameState& state) {
    if (expedition_) expedition_->reconcileParrotProgress(state.parrot);
  };
  return o;
}

// Replaces the state of a game that already exists. The steps after the load matter as much as the
// load itself: whatever was cached or derived from the old state has to be dropped or rebuilt, so
// a new feature with such data needs its reset here.
void Game::applyLoadedState(const Json& loaded, bool skipTimeCatchup) {
  LoadReport report;
  // The assignment happens when the whole sequence is done. Until then state_ still holds the old
  // game.
  state_ = loadSavedState(loaded, loadOptions(LoadEntry::ApplyLoadedState, skipTimeCatchup), &report);
  if (report.saveRequested) requestSave();
  invalidateAquariumCaches();
  onFishMarketStateReplaced();
  onFishBreedingStateReplaced();
  // What the new state holds was not earned here: the rates start again from it.
  rates_.reset();
  // Popcorn still lying about belongs to the old state, and the cached rules were computed from
  // its upgrades.
  popcorn_->system().clear();
  popcorn_->rules().invalidate();
  echo_->resetRuntime();
  castleMonster_.selectSprite();
  afterFishingLoad();
  // Before the first init() there is no interface to bring up to date.
  if (initCount_ > 0) {
    // An import replaces every purchase: the stations and tab "S" follow at once.
    refreshSunflowerField();
    updateUpgradeTree(true);
    updateTabBadges(true);
    applyUserInterfaceSettings();
    updateControlsHint();
  }
  openPendingOfflineRewardsSummary();
}

// --- lifecycle ---

void Game::showLoadingOverlay() {
  Dom& dom = *browser_.dom;
  // Leaves loadingOverlayShown_ false, so hideLoadingOverlay() has nothing to remove later.
  if (!dom.hasDocument()) return;
  // The page's markup carries the overlay so that it shows before the module runs.
  if (!dom.exists(kLoadingScreenId)) dom.createElement(Dom::kBody, "div", kLoadingScreenId);
  // The text element stands for the whole content: if it is there, the bar is taken to be there
  // too. Otherwise the parts are made from the outside in, since each needs its parent to exist.
  if (!dom.exists("loading-text")) {
    dom.createElement(kLoadingScreenId, "div", "loading-content");
    dom.setClass("loading-content", "loading-content", true);
    dom.createElement("loading-content", "div", "loading-text");
    dom.setClass("loading-text", "loading-text", true);
    dom.createElement("loading-content", "div", "loading-bar");
    dom.setClass("loading-bar", "loading-bar", true);
    dom.createElement("loading-bar", "div", "loading-fill");
    dom.setClass("loading-fill", "loading-fill", true);
  }
  dom.setText("loading-text", translateText("misc.loading"));
  loadingOverlayShown_ = true;
}

// The class starts the fade, and the element is removed when the fade time is over. The flag makes
// a second call harmless. The timer holds the Dom pointer and not the game, so it does not rely on
// the game still being there.
void Game::hideLoadingOverlay() {
  if (!loadingOverlayShown_) return;
  loadingOverlayShown_ = false;
  Dom* dom = browser_.dom;
  dom->setClass(kLoadingScreenId, "fade-out", true);
  browser_.timers->setTimeout(kLoadingFadeMs, [dom] { dom->removeElement(kLoadingScreenId); });
}

// Without the option this is the same store that PageBootstrap preloads by default. If one side is
// given another store, the other must be given it too, or the map data will not be found here.
InitialMapData& Game::mapData() const { return options_.mapData ? *options_.mapData : INITIAL_MAP_DATA(); }

// Gathers the sprite images to load at the start, each source once and in the order first met: a,
// b, a gives a, b. Map data that was not preloaded gives an empty list, and the asset load goes on
// without these images.
std::vector<std::string> Game::mainMapSpriteSources() const {
  std::vector<std::string> sources;
  InitialMapData& data = mapData();
  if (!data.isPreloaded()) return sources;
  std::set<std::string> seen;
  for (int mapId : data.keys()) {
    // The sacrifice room and the expedition's run maps add nothing to the list, so their sprites
    // do not lengthen the loading screen.
    if (mapId == map_id::kSacrificeRoom || isExpeditionRunMap(mapId)) continue;
    const MapObjectList* objects = data.get(mapId);
    if (!objects) continue;
    for (const MapObject& object : *objects) {
      if (object.type != map_object_type::kSprite || !object.spriteSrc || object.spriteSrc->empty()) continue;
      // insert() reports true just for a source it has not seen, so the set filters repeats while
      // the vector keeps the order.
      if (seen.insert(*object.spriteSrc).second) sources.push_back(*object.spriteSrc);
    }
  }
  return sources;
}

void Game::loadAssets() {
  Dom* dom = browser_.dom;
  assets_->loadAll(
      mainMapSpriteSources(), [this] { onAssetsLoaded(); },
      [dom](int completed, int expected) {
        // The factor 100.0 makes this a floating-point division. 3 of 8 is 37.5, which rounds up
        // to "38%"; whole-number division of 3 by 8 would give 0.
        dom->setStyle("loading-fill", "width", js::numberToString(js::mathRound(100.0 * completed / expected)) + "%");
      });
}

bool Game::assetsFinished() const { return assets_->finished(); }

// The sprite is chosen once the sheets are there to choose from. init() comes before the overlay
// goes, so the player does not see the game half set up.
void Game::onAssetsLoaded() {
  castleMonster_.selectSprite();
  init();
  hideLoadingOverlay();
}

// PageBootstrap calls this after the saved preferences are applied. init() does not wait for it:
// that one follows the end of the asset load.
void Game::start() { achievementManager_->initialize(); }

// --- saving ---

void Game::save(bool force) {
  // An import is confirming its write: this save comes once it is done.
  if (savesHeld_) {
    // The request is kept, so the save is put off and not dropped.
    requestSave();
    return;
  }
  // Stamped on every save, because the next load counts the time away from here.
  state_.lastActiveAt = browser_.timers->wallClockMs();
  saveThrottle_.saved();
  saveManager_->save(liveSaveState());
  // The first save of a page is due at once; later unforced ones wait for the manager's cadence.
  saveManager_->flush(force);
}

// Several calls before the timer fires lead to one save. The write happens after the current task,
// so it holds the state as the caller finally left it.
void Game::saveInNextTask() {
  if (nextTaskSave_) return;
  nextTaskSave_ = browser_.timers->setTimeout(0, [this] {
    // Cleared before the save, so that a call made during it can schedule another one.
    nextTaskSave_ = 0;
    save();
  });
}

// Gives the save manager two ways to read the same state: as a JSON value, or written straight out
// as text. Both read state_ when called and not when this object is made, and both first copy the
// live records in. A new manager with a record of its own belongs in copyExpeditionIntoState(), so
// that neither way misses it.
LiveSaveState Game::liveSaveState() {
  return {[this] {
            copyExpeditionIntoState();
            return stateToJson(state_);
          },
          [this](JsonTextWriter& w) {
            copyExpeditionIntoState();
            writePersistableStateText(w, state_);
          }};
}

void Game::copyExpeditionIntoState() {
  // Every save path comes here: the nest's live record goes along.
  copyNestIntoState();
  // There is no manager until the first load has created it. Until then the record already in
  // state_ stays untouched.
  if (!expedition_) return;
  state_.expedition = expedition_->getState();
  expedition_->reconcileParrotProgress(state_.parrot);
}

void Game::suspendSavingAfterFailure() { saveManager_->suspendAfterRuntimeFailure(); }

void Game::showRuntimeFailure(std::string_view phase, const FailureValue& error) {
  // The namespace is needed: the member function of the same name hides the free one, so the plain
  // name would not find it.
  qwib::showRuntimeFailure(browser_, phase, error);
}

std::string Game::formatNum(const AmountArg& value) const { return formatNumber(value); }

void Game::setScientificNotationSetting(bool enabled) {
  // Settings of another kind, such as a list or plain text, cannot take a named key, so they are
  // replaced by an empty object first.
  if (!state_.settings.is_object()) state_.settings = Json::object();
  state_.settings["useScientific"] = enabled;
  // The formatter keeps its own switch. Changing just the setting would leave numbers in the old
  // notation until the next load.
  setScientificNotation(enabled);
  requestSave();
}

// --- view ---

std::optional<ViewSize> Game::canvasClientSize() {
  // The option's answer may be empty; resize() then falls back to a size of 1 by 1.
  if (options_.elementClientSize) return options_.elementClientSize(kCanvasId);
  return browser_.media->viewport();
}

// The cases go from special to general: the desert meadow, maps with a size of their own,
// expedition floors, then the default. The view size is passed in because some worlds must be at
// least as large as what is shown.
void Game::worldSizeFor(int mapId, double viewW, double viewH, double& width, double& height) const {
  if (mapId == map_id::kDesertMeadow) {
    // The meadow grows once its intro has been seen, by 1.2 in width and 1.08 in height. A default
    // width of 2000 would become 2400.
    const bool afterIntro = state_.hasSeenDesertMapIntro;
    width = afterIntro ? js::mathRound(DEFAULT_WORLD_SIZE.width * 1.2) : DEFAULT_WORLD_SIZE.width;
    height = afterIntro ? js::mathRound(DEFAULT_WORLD_SIZE.height * 1.08) : DEFAULT_WORLD_SIZE.height;
    return;
  }
  if (auto size = getMapWorldSize(mapId, viewW, viewH)) {
    width = size->width;
    height = size->height;
    return;
  }
  if (isExpeditionFloorMap(mapId)) {
    // A floor is at least 2000 by 4000 and never smaller than the view: a view of 2560 by 1440
    // gives 2560 by 4000.
    width = std::max({2000.0, viewW});
    height = std::max({4000.0, viewH});
    return;
  }
  width = DEFAULT_WORLD_SIZE.width;
  height = DEFAULT_WORLD_SIZE.height;
}

// Derives all sizes in one pass: window to interface scale, canvas pixels to logical view, logical
// view to world. Map arrivals use it as well as window changes, because the world size depends on
// currentMap.
void Game::resize() {
  Media& media = *browser_.media;
  const ViewSize viewport = media.viewport();
  const ViewSize client = media.documentClientSize();
  // Takes the viewport, then the document's size, then the design size, whichever is first above
  // zero. The floor of 1 keeps zero out of the sizes below.
  const double vw = std::max(1.0, viewport.width > 0 ? viewport.width : client.width > 0 ? client.width : 1920);
  const double vh = std::max(1.0, viewport.height > 0 ? viewport.height : client.height > 0 ? client.height : 1080);
  const bool mobile = usesMobileLayout();
  mobileLayout_ = mobile;
  double scale = 1;
  if (!mobile) {
    const ViewSize screen = media.screenSize();
    // Uses the larger of window and screen, so a small window on a large screen keeps the large
    // scale. A window of 2000 by 1000 on a 2560 by 1440 screen gives min(2560 / 1920, 1440 / 1080)
    // = 1.333. The smaller ratio wins, and the scale never drops below 1.
    scale = js::mathRoundTo(
        std::max(1.0, std::min(std::max(vw, screen.width) / kDesignWidth, std::max(vh, screen.height) / kDesignHeight)),
        3);
  }
  // The style sheet gets its scale even when the page has no canvas, so this stands before the
  // early return below.
  browser_.dom->setCssVariable(Dom::kDocumentElement, "desktop-ui-scale", mobile ? "1" : js::toFixed(scale, 3));
  desktopUiScale = scale;

  if (!browser_.dom->exists("game-area") || !canvas2d_ || !canvasId_) return;
  const ViewSize size = canvasClientSize().value_or(ViewSize{1, 1});
  // Canvas sizes are whole pixels, so fractions are cut off; a canvas always keeps at least one
  // pixel each way.
  const int canvasWidth = std::max(1, static_cast<int>(size.width));
  const int canvasHeight = std::max(1, static_cast<int>(size.height));
  // The game works in logical units: 2560 canvas pixels at a scale of 1.333 are about 1920.5
  // units.
  const double logicalWidth = std::max(1.0, canvasWidth / scale);
  const double logicalHeight = std::max(1.0, canvasHeight / scale);
  double newWorldWidth = 0;
  double newWorldHeight = 0;
  worldSizeFor(currentMap, logicalWidth, logicalHeight, newWorldWidth, newWorldHeight);

  // Everything that this function applies is compared with the last time. The map is part of it,
  // so moving between two maps of equal size still runs the clamping and zoom below.
  const AppliedSize next{logicalWidth, logicalHeight, scale,          canvasWidth,
                         canvasHeight, newWorldWidth, newWorldHeight, currentMap};
  // The early return is more than a saving: setting a canvas size clears the picture, even when
  // the size is the same.
  if (next.logicalWidth == applied_.logicalWidth && next.logicalHeight == applied_.logicalHeight &&
      next.scale == applied_.scale && next.canvasWidth == applied_.canvasWidth &&
      next.canvasHeight == applied_.canvasHeight && next.worldWidth == applied_.worldWidth &&
      next.worldHeight == applied_.worldHeight && next.map == applied_.map)
    return;
  applied_ = next;

  screenWidth = logicalWidth;
  screenHeight = logicalHeight;
  canvasRenderScale = scale;
  worldWidth = newWorldWidth;
  worldHeight = newWorldHeight;
  canvas2d_->resize(canvasId_, canvasWidth, canvasHeight);
  // Resizing resets the context's settings, so smoothing has to be turned off again.
  canvas2d_->context(canvasId_).setImageSmoothingEnabled(false);
  resizeRenderer(canvasWidth, canvasHeight);

  const PlayerClampMargins margins = getPlayerClampMargins(currentMap);
  // The inner max keeps the upper bound from falling below the lower one, for which std::clamp is
  // undefined. With an edge of 50, a far margin of 100 and a world of 120, the bound is 50 and not
  // 20.
  state_.player.x = std::clamp(state_.player.x, margins.edge, std::max(margins.edge, worldWidth - margins.rightBottom));
  state_.player.y =
      std::clamp(state_.player.y, margins.edge, std::max(margins.edge, worldHeight - margins.rightBottom));
  // Runs last, when the view, the world and the player's position already have their new values.
  applyResizeZoom();
}

// --- drawing ---

void Game::resetCanvas() {
  if (!canvas2d_ || !canvasId_) return;
  // Setting a canvas to its own size empties it and returns its context to the defaults. That is
  // the whole reset, and why smoothing must be switched off afterwards.
  const CanvasSize size = canvas2d_->size(canvasId_);
  canvas2d_->resize(canvasId_, size.width, size.height);
  canvas2d_->context(canvasId_).setImageSmoothingEnabled(false);
}

// The element's presence is the state: no flag is kept, so removing it from the page closes the
// start screen.
bool Game::isStartScreenOpen() { return browser_.dom->exists(kStartScreenId); }

// A limit that is missing, not a number, negative or not finite comes back as 0, so the caller has
// one special value to handle.
double Game::fpsLimit() {
  auto it = state_.settings.find("fpsLimit");
  const double limit = it != state_.settings.end() ? numberOr(*it, 0) : 0;
  return std::isfinite(limit) && limit > 0 ? limit : 0;
}

// --- achievements, currencies ---

void Game::advanceAchievements(double simulatedSeconds) { achievementManager_->update(simulatedSeconds); }

void Game::recordAnalyticsEvent(std::string_view name, const Json& data) {
  analytics_->recordAnalyticsEvent(name, data);
}
void Game::recordSystemFirstOpen(std::string_view system) { analytics_->recordSystemFirstOpen(system); }

bool Game::hasSunflowerUpgrade(std::string_view id) const { return state_.sunflowerUpgrades.owns(id); }
double Game::getUpgradeLevel(std::string_view id) const { return upgradeManager_->getUpgradeLevel(id); }

void Game::applyHiddenTabEarnings(double realSeconds, double simulatedSeconds) {
  offline_->applyHiddenTabEarnings(realSeconds, simulatedSeconds);
}

// Records a gain for the displayed rates and for hat progress; it does not change what the player
// holds. The caller adds the amount itself.
void Game::reportCurrencyGain(std::string_view currencyKey, const AmountArg& amount) {
  Decimal gain;
  try {
    gain = toDecimal(amount);
  } catch (const DecimalParseError&) {
    // An amount that cannot be read as a number is dropped before it reaches the rates or the hat
    // progress.
    return;
  }
  rates_.report(currencyKey, gain);
  if (currencyKey == "seeds") countSeedsTowardHats(state_.hatUnlockProgress, gain);
}

Decimal Game::currencyValue(std::string_view key) const { return currencyHolding(state_, key); }

// Compares holdings over the given span, then refreshes the display so that it shows the new
// rates.
void Game::sampleCurrencyRates(double spanSeconds) {
  rates_.sample(spanSeconds, [this](std::string_view key) { return currencyValue(key); });
  updateCurrencyHUD();
}

// --- travel ---

TravelFacts Game::travelFacts() const {
  // Gathers what the travel rules look at in one value, so they need no access to the game. It is
  // a snapshot: build a new one after a change instead of keeping it.
  const GameState& s = state_;
  TravelFacts f;
  f.currentMap = currentMap;
  f.rebirthCount = s.rebirthCount;
  f.evolutionCount = s.evolutionCount;
  // The flag may be absent from the state, and absent counts as not unlocked.
  f.hasUnlockedEvolve = s.hasUnlockedEvolve.value_or(false);
  f.hasEnteredDungeon = s.hasEnteredDungeon;
  f.hasUnlockedDesertMap = s.hasUnlockedDesertMap;
  f.hasSeenDesertMapIntro = s.hasSeenDesertMapIntro;
  f.desertTreeOwned = s.sunflowerUpgrades.owns("d_unlock_desert_tree");
  f.archivistTreeOwned = s.sunflowerUpgrades.owns("d_unlock_archivist_tree");
  f.echoAccessOwned = s.sunflowerUpgrades.owns("d_archivist_popcorn_echo");
  // The test for presence must come first, since an absent record cannot be read. After that just
  // a stored boolean true opens the expedition.
  f.expeditionUnlocked = s.expedition && jsonTrue(*s.expedition, "unlocked");
  // Either the stored flag or enough evolutions will do, so a state that reached the evolution
  // without the flag still has access.
  f.aquariumUnlocked = s.aquarium.unlocked || s.evolutionCount >= AquariumManager::kUnlockEvolution;
  f.floorOneMineEntranceOpened = s.floorOneMineEntranceOpened;
  f.mineTreasureRoomUnlocked = isMineTreasureRoomUnlocked();
  f.nestReturnMap = static_cast<int>(s.nestReturnMap);
  f.sunflowerFieldReturnMap = static_cast<int>(s.sunflowerFieldReturnMap);
  f.sunflowerTreeView = s.sunflowerTreeView;
  f.desertMapTutorialStage = s.desertMapTutorialStage;
  // A stored value that is not an object is ignored, and the facts keep their default.
  if (s.clickedMapArrows && s.clickedMapArrows->is_object()) f.clickedMapArrows = *s.clickedMapArrows;
  f.parrotTotemMap = parrotTotemTravelMap();
  f.mineChallengeActive = isMineChallengeActive();
  return f;
}

// Ordinary ticks go straight to the step table. The first tick after an offline catch-up is timed
// as well, which completes the figures begun by the load hooks.
void Game::update(double dt) {
  if (!catchUpTickPending_) {
    steps_->run(dt);
    return;
  }
  // Cleared before the steps run, so a load that happens within this tick can set it again for the
  // next one.
  catchUpTickPending_ = false;
  const double t0 = browser_.timers->now();
  steps_->run(dt);
  // Read after the steps and written back with one field changed, which keeps the figures the load
  // hooks stored.
  ProfilerCatchUpTimings timings = profiler_.catchUpTimings();
  timings.firstTickMs = browser_.timers->now() - t0;
  profiler_.setCatchUpTimings(timings);
}

}  // namespace qwib
