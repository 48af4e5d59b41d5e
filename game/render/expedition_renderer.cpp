/*
 * Draws an expedition: enemies, parrot, loot, combat numbers, portal labels, the hub's dummy and
 * intro monster, the level bar and the inspection cards. In a run, prepare() comes first each
 * frame: it eases the per-enemy records toward the simulation, picks animation frames and leaves
 * prepared_, a list sorted by feet that the world pass and the inspection both read. That list
 * points into the run's enemy vector, so the vector must stay unchanged until drawing ends.
 * renderDepthSortedWorld() merges the list with loot, totem, player and parrot, then lays bars and
 * numbers on top. The parrot's eased position and animation are shared by run and hub and advance
 * by dt_, which the entry points set.
 */
#include "game/render/expedition_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/base/stable_order.h"
#include "game/render/archivist_overlay.h"
#include "game/render/sprite_assets.h"
#include "game/render/wooden_sign.h"
#include "game/world/map_registry.h"

namespace qwib {

namespace {

constexpr double kExpPi = 3.14159265358979323846;
constexpr double kParrotCell = 32;
// The 32-pixel cell plus one transparent pixel on each side. The bird itself is drawn 32 x 3.3 =
// 105.6 pixels wide, the figure the coin and the status marks below are scaled from.
constexpr double kParrotPadded = 34;
constexpr double kParrotDrawScale = 3.3;

// Kinds for entries_ only. The indicator list, overlays_, has its own numbering, 1 for bars and 2
// for numbers, so entries must not move from one list to the other.
enum DepthKind : int { kDepthLoot = 1, kDepthPlayer = 2, kDepthParrot = 3, kDepthTotem = 4 };

// Decides only how tightly the drawn parrot follows the simulated one; the sheet row comes from
// parrotRowFor().
bool isFightingParrot(ParrotCombatState s) {
  return s == ParrotCombatState::Attack || s == ParrotCombatState::Attacking || s == ParrotCombatState::Return ||
         s == ParrotCombatState::AttackWait || s == ParrotCombatState::TakeDamage || s == ParrotCombatState::Death;
}

// The row of the parrot's sheet for a combat state. Flying out, flying back and waiting share row
// 5, the strike itself has row 6, and states without a case use row 2 or 0 by movement. Row 1 is
// reached only off a run, as the second idle pose.
int parrotRowFor(ParrotCombatState s, bool moving) {
  switch (s) {
    case ParrotCombatState::Death:
      return 8;
    case ParrotCombatState::TakeDamage:
      return 7;
    case ParrotCombatState::Attacking:
      return 6;
    case ParrotCombatState::Attack:
    case ParrotCombatState::Return:
    case ParrotCombatState::AttackWait:
      return 5;
    default:
      return moving ? 2 : 0;
  }
}

// Frames and seconds a frame of the parrot's rows.
void parrotRowTiming(int row, int& frames, double& seconds) {
  switch (row) {
    case 1: frames = 5; seconds = 0.15; return;
    case 2: frames = 4; seconds = 0.15; return;
    case 5: frames = 8; seconds = 0.1; return;
    case 6: frames = 4; seconds = 0.1; return;
    case 7: frames = 2; seconds = 0.12; return;
    case 8: frames = 5; seconds = 0.1; return;
    // Row 0 lands here, as does any row without a case, so the caller always gets a frame count
    // above zero and a positive duration, which its timer loop relies on.
    default: frames = 4; seconds = 0.15; return;
  }
}

// Unknown rarities share the grey of common ones; rarityRadius() has the same fallback with the
// smallest radius.
std::string_view rarityColor(std::string_view rarity) {
  if (rarity == "uncommon") return "#2ecc71";
  if (rarity == "rare") return "#3498db";
  if (rarity == "epic") return "#9b59b6";
  if (rarity == "legendary") return "#f1c40f";
  return "#b0b0b0";
}

double rarityRadius(std::string_view rarity) {
  if (rarity == "uncommon") return 7;
  if (rarity == "rare") return 7.5;
  if (rarity == "epic") return 8;
  if (rarity == "legendary") return 9;
  return 6;
}

// "<px>px Tiny5", made once per size.
const std::string& tinyFont(int px) {
  // Indexed by the clamped size, so slot 0 stays unused and a request for 80 returns the 64-pixel
  // font. The strings are static, which keeps the returned reference valid after the call.
  static std::string fonts[65];
  const int i = std::clamp(px, 1, 64);
  if (fonts[i].empty()) fonts[i] = std::to_string(i) + "px Tiny5";
  return fonts[i];
}

// Mixes sheet, position and size, so a frame and the same frame less its top row are looked up
// separately. measureFeet() stores and feetOffset() reads with this key, so both must describe the
// rectangle exactly alike.
uint64_t feetKey(ImageId sheet, const SpriteFrame& f) {
  return (uint64_t(sheet.value) << 40) ^ (uint64_t(uint16_t(f.x)) << 24) ^ (uint64_t(uint16_t(f.y)) << 8) ^
         uint64_t(uint16_t(f.h) * 31 + uint16_t(f.w));
}

// Replaces the first occurrence only, and leaves the text as it is when the token is absent, as a
// translation may drop it.
void replaceToken(std::string& s, std::string_view token, std::string_view value) {
  const size_t at = s.find(token);
  if (at != std::string::npos) s.replace(at, token.size(), value);
}

}  // namespace

ExpeditionRenderer::ExpeditionRenderer(Canvas2D& canvas, Images& images, RenderText& text)
    : canvas_(canvas), images_(images), text_(text), filtered_(canvas, 48) {}

// The tinted sheets and the parrot cells are canvases this renderer created and must release
// itself. The Canvas2D passed to the constructor therefore has to outlive the renderer.
ExpeditionRenderer::~ExpeditionRenderer() {
  for (auto& [id, t] : night_) canvas_.release(t.canvas);
  for (auto& [id, c] : parrotCells_) canvas_.release(c);
  for (auto& [id, c] : parrotWhiteCells_) canvas_.release(c);
}

// Forgets what belongs to one run. Clearing parrot_ also clears its placed flag, so the parrot
// appears at its next position instead of gliding over from the old one. The tinted sheets, parrot
// cells and feet measurements stay, since they depend on the images and not on the run.
void ExpeditionRenderer::reset() {
  visuals_.clear();
  power_.clear();
  powerSignature_ = {};
  powerAge_ = 0;
  sweepClock_ = 0;
  parrot_ = {};
  portalTextAlpha_ = exitTextAlpha_ = hubTextAlpha_ = secretTextAlpha_ = mineTextAlpha_ = 0;
  hovered_ = 0;
}

// Null when the enemy has no record, either because prepare() has not met it yet or because the
// sweep has dropped it.
const EnemyVisual* ExpeditionRenderer::visualOf(EnemyId id) const {
  auto it = visuals_.find(id);
  return it == visuals_.end() ? nullptr : &it->second;
}

// Each key is translated once and then answered from texts_. Without a translator the key itself
// is stored and shown, and it stays the answer for that key even if a translator is set later.
const std::string& ExpeditionRenderer::text(const RenderContext& c, std::string_view key) {
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  std::string value = c.translate ? c.translate(key) : std::string(key);
  return texts_.emplace(std::string(key), std::move(value)).first->second;
}

// Maps an enemy to its image and frame lists. Some enemies borrow another kind's sheet, so the
// type is replaced before the lookup. Either half of the result may be empty, for instance when a
// sheet is not registered, and callers have to check both.
ExpeditionRenderer::SheetRef ExpeditionRenderer::sheetFor(const RenderContext& c, const DungeonEnemy& e) {
  std::string_view type = e.type;
  if (type == "the-archivist") {
    // Dormant or sacrificing, the archivist wears the cultist's sheet; in its other phases it
    // wears the horror's.
    const bool asCultist = e.archivistPhase == "dormant" || e.archivistPhase == "sacrificing" || e.state == EnemyState::Sacrifice;
    type = asCultist ? "cultist" : "cultist-horror";
  } else if (e.family == EnemyFamily::Projectile) {
    type = e.pattern.projectileKind == "ankh" ? "anubis" : "imp";  // the thrower's sheet
  } else if (e.family == EnemyFamily::MiniFly) {
    type = "giant-fly";  // its "miniFly" frames
  }
  // The two lookup names are built once per type and kept, so drawing does not assemble strings
  // for every enemy on every frame.
  auto fields = sheetFields_.find(type);
  if (fields == sheetFields_.end()) {
    const std::string stem = enemySheetStem(type);
    fields = sheetFields_.emplace(std::string(type), std::make_pair(stem + "Sprite", stem + "Frames")).first;
  }
  SheetRef ref;
  if (auto it = c.enemySprites.find(fields->second.first); it != c.enemySprites.end()) ref.image = it->second;
  if (auto it = c.enemyFrames.find(fields->second.second); it != c.enemyFrames.end()) ref.lists = it->second;
  if (!ref.lists && ref.image && isNightEnemyType(type)) {
    // The night kinds' sheets carry no lists: 48-pixel cells, rows idle, move, attack, damage, death.
    const ImageInfo info = images_.info(ref.image);
    // An unloaded or too small sheet returns the image without lists, and nothing is cached, so a
    // later frame tries again.
    if (info.state != ImageState::Loaded || info.width < 48 || info.height < 48) return ref;
    // Kept in a member, because the returned pointer has to outlive this call.
    SheetFrameLists& lists = nightKindLists_[ref.image.value];
    if (lists.all().empty()) {
      constexpr const char* kRows[] = {"idle", "move", "attack", "damage", "death"};
      const int columns = info.width / 48;
      // Only whole rows inside the image become lists. A 192 x 144 sheet gives four frames each
      // for idle, move and attack, and its damage and death lists stay empty, which prepare() then
      // answers with idle.
      for (int row = 0; row < 5 && (row + 1) * 48 <= info.height; ++row) {
        FrameList frames;
        for (int col = 0; col < columns; ++col) frames.push_back({col * 48, row * 48, 48, 48, 100});
        lists.set(kRows[row], std::move(frames));
      }
    }
    ref.lists = &lists;
  }
  return ref;
}

// Adds the frame time and steps through as many frames as it covers, keeping the remainder. With
// 100 ms frames, a timer at 90 ms and a dt of 0.05 s makes 140 ms: one step on, 40 ms into the
// next frame. A larger speedFactor lengthens the frames and so slows the animation.
void ExpeditionRenderer::advanceAnimation(EnemyVisual& v, const FrameList& frames, double dt, double speedFactor) {
  if (frames.empty()) return;
  const int count = static_cast<int>(frames.size());
  // The index may come from a list of another length, as when an enemy changes sheets, so it is
  // brought into range before it is used.
  v.animFrame = std::clamp(v.animFrame, 0, count - 1);
  v.animTimer += dt * 1000;
  const bool once = isOneShotEnemyAnim(v.animState);
  // At most one round of the list per call, so a very long dt cannot keep the loop running; what
  // is left of the timer is worked off in later calls.
  for (int guard = 0; guard < count; ++guard) {
    // A frame without a positive duration counts as 100 ms.
    const double duration = (frames[v.animFrame].duration > 0 ? frames[v.animFrame].duration : 100) * speedFactor;
    if (v.animTimer < duration) break;
    if (once && v.animFrame == count - 1) {
      v.animTimer = duration;  // held on the last frame
      break;
    }
    v.animTimer -= duration;
    v.animFrame = (v.animFrame + 1) % count;
  }
}

namespace {

// The lowest row of a frame holding a pixel of alpha 128 or more, plus one; the frame's height
// when it has none or lies outside the pixels.
double feetRowOf(const ImageData& px, const SpriteFrame& f) {
  // Checked up front because the scan below indexes the pixel bytes directly; a frame reaching
  // outside the image would read beyond the data.
  if (f.x < 0 || f.y < 0 || f.x + f.w > px.width || f.y + f.h > px.height) return f.h;
  for (int row = f.h - 1; row >= 0; --row) {
    // Index of the alpha byte of the row's first pixel: four bytes a pixel, alpha the last. The
    // scan runs from the bottom up, so the first hit is the answer: with the lowest solid pixel in
    // row 45 of 48, the feet are at 46.
    const size_t base = (static_cast<size_t>(f.y + row) * px.width + f.x) * 4 + 3;
    for (int col = 0; col < f.w; ++col) {
      if (px.data[base + static_cast<size_t>(col) * 4] >= 128) return row + 1;
    }
  }
  return f.h;
}

}  // namespace

// Fills feet_ for the frames of a sheet, once per sheet. prepare() calls it before it asks
// feetOffset(), and a sheet that has not loaded returns unmarked, so the next frame tries again.
void ExpeditionRenderer::measureFeet(ImageId sheet, const SheetFrameLists& lists) {
  if (feetMeasured_.count(sheet.value)) return;
  const ImageInfo info = images_.info(sheet);
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) return;
  // Marked before the pixels are read: if they turn out unreadable, the costly copy is not
  // repeated every frame, and feetOffset() falls back to the frame heights.
  feetMeasured_.insert(sheet.value);
  // The whole sheet is read once, every frame of its lists measured, and the copy let go: the
  // sheets are large and a readable copy lives in the page's memory.
  const CanvasId copy = canvas_.createReadableCanvas(info.width, info.height);
  CanvasContext cc = canvas_.context(copy);
  cc.drawImage(sheet, 0, 0);
  const ImageData px = cc.getImageData(0, 0, info.width, info.height);
  canvas_.release(copy);
  if (px.empty()) return;
  for (const auto& [name, frames] : lists.all()) {
    for (SpriteFrame f : frames) {
      // The first pass stores the frame as listed, the second the frame without its top row.
      // prepare() trims that row for all but the night kinds, so both forms must be found.
      for (int trimmed = 0; trimmed < 2; ++trimmed) {
        feet_[feetKey(sheet, f)] = feetRowOf(px, f);
        if (f.h <= 1) break;
        f.y += 1;  // the same frame less its top row, as drawn
        f.h -= 1;
      }
    }
  }
}

// The feet's distance below the frame's top, in sheet pixels. A rectangle that was never measured
// counts as standing on its bottom edge.
double ExpeditionRenderer::feetOffset(ImageId sheet, const SpriteFrame& src) {
  auto it = feet_.find(feetKey(sheet, src));
  return it != feet_.end() ? it->second : src.h;
}

// Builds the frame's drawing list and advances the enemy records, so it should run once per frame,
// before the passes that read prepared_. The list and the glow lights are cleared before the early
// return; without a run the later passes find nothing left over from the last one.
void ExpeditionRenderer::prepare(const RenderContext& c, double dt, const Rect& view) {
  view_ = view;
  glowLights_.clear();
  dt_ = dt;
  prepared_.clear();
  if (!c.expeditionRunView || !c.expeditionRunView->enemies) return;
  const std::vector<DungeonEnemy>& enemies = *c.expeditionRunView->enemies;

  // The power map: rebuilt when the crowd changes, else every 15 frames.
  // The crowd's signature: count, first and last id, first and last rounded max health.
  std::array<double, 5> signature{};
  // An empty crowd keeps the all-zero signature, the same value reset() leaves behind.
  if (!enemies.empty()) {
    signature = {static_cast<double>(enemies.size()), static_cast<double>(enemies.front().id),
                 static_cast<double>(enemies.back().id), std::round(enemies.front().maxHealth),
                 std::round(enemies.back().maxHealth)};
  }
  // The age counts up only while the signature matches. A death changes neither count, ids nor max
  // health as long as the record stays in the vector, so the periodic rebuild is what lets the
  // sizes follow the enemies still living.
  if (signature != powerSignature_ || ++powerAge_ >= 15) {
    buildEnemyPowerVisualMap(enemies, power_);
    powerSignature_ = signature;
    powerAge_ = 0;
  }

  // Sprites reach well beyond their position, so enemies up to 220 pixels outside the view are
  // still animated and drawn.
  const Rect wide{view.left - 220, view.top - 220, view.right + 220, view.bottom + 220};
  for (const DungeonEnemy& e : enemies) {
    // Skipped before its record is touched, so such a cultist is not drawn and its record ages out
    // in the sweep below.
    if (e.type == "cultist" && e.isDead() && !e.sacrificed && e.state == EnemyState::Sacrifice) continue;
    EnemyVisual& v = visuals_[e.id];
    // Recognises a record just created by the lookup above: untouched, at the origin and with no
    // animation time. It starts at the simulated position and health; otherwise the enemy would
    // slide in from (0, 0) and its health could be misread as a change.
    if (!v.seen && v.animTimer == 0 && v.x == 0 && v.y == 0) {
      v.x = e.x;
      v.y = e.y;
      v.prevHealth = e.health;
      v.facingRight = e.facingRight;
      // Spreads the first playful moment over 2 to 7 seconds by id, so a group does not act in
      // step: id 1 waits about 5.1 s, id 2 about 3.2 s.
      v.playfulTimer = 2 + 5 * std::fmod(e.id * 0.618034, 1.0);
    }
    v.seen = true;
    const bool inView = e.x >= wide.left && e.x <= wide.right && e.y >= wide.top && e.y <= wide.bottom;
    // Off screen the record is pinned to the simulation with no velocity and no animation. When
    // the enemy comes back into view it stands in the right place, and damage taken meanwhile does
    // not count as a fresh hit.
    if (!inView) {
      v.x = e.x;
      v.y = e.y;
      v.vx = v.vy = 0;
      v.prevHealth = e.health;
      continue;
    }
    const double oldX = v.x;
    // A dead enemy keeps its last drawn position, so the corpse does not slide while its death
    // animation plays.
    if (!e.isDead()) {
      // Projectiles and enemies in an assassin phase jump to the simulated position, as easing
      // would show them trailing behind it.
      const bool snap = e.family == EnemyFamily::Projectile || !e.assassinPhase.empty();
      stepEnemyDrawPosition(v, e.x, e.y, dt, snap);
    }
    const double speedX = dt > 0 ? (v.x - oldX) / dt : 0;
    // With snapped positions a step in x says little about heading, so the simulation's facing is
    // used here. The other enemies face the way they are drawn moving, and below 1 pixel a second
    // they keep their facing, which stops flickering at rest.
    if (!e.assassinPhase.empty()) {
      v.facingRight = e.facingRight;
    } else if (std::fabs(speedX) > 1) {
      const bool right = speedX > 0;
      // Queues the ghost's turning animation; the flag is cleared once the enemy leaves the
      // turnBack state.
      if (right != v.facingRight && e.type == "ghost") v.ghostTurnBackQueued = true;
      v.facingRight = right;
    }

    const SheetRef sheet = sheetFor(c, e);
    // Nothing can be drawn without an image, but the health is still noted, so that the first
    // frame with one does not show an old loss as a hit.
    if (!sheet.image) {
      v.prevHealth = e.health;
      continue;
    }
    EnemyAnimFacts facts;
    facts.speed = std::hypot(v.vx, v.vy);
    // Compared before prevHealth is brought up to date further down. Moving that assignment above
    // this line would hide every hit.
    facts.healthDropped = e.health < v.prevHealth;
    facts.hasDamageTag = sheet.lists && !(*sheet.lists)["damage"].empty();
    // Looks at the state still showing, not the one about to be chosen: a one-shot animation
    // counts as unfinished until its last frame is reached.
    if (sheet.lists) {
      const FrameList& current = (*sheet.lists)[enemyFrameTag(e, v.animState)];
      facts.animUnfinished = !current.empty() && v.animFrame < static_cast<int>(current.size()) - 1;
    }
    if (e.type == "hell-critter") {
      v.playfulTimer -= dt;
      facts.playfulDue = v.playfulTimer <= 0;
    }
    const std::string_view state = chooseEnemyAnimState(e, v, facts);
    // A frame index means nothing in another state's list, so a change of state begins at frame 0.
    // The timers tied to the old and new states are settled here too, before the state is
    // overwritten.
    if (state != v.animState) {
      if (v.animState == "turnBack") v.ghostTurnBackQueued = false;
      // Sets the next playful moment 4 to 10 seconds ahead, mixing id and clock so that the
      // intervals vary.
      if (state == "playful") v.playfulTimer = 4 + 6 * std::fmod(e.id * 0.414213 + c.time, 1.0);
      v.animState = state;
      v.animFrame = 0;
      v.animTimer = restartsEnemyAnim(state) ? 0 : 0.001;
    }
    v.prevHealth = e.health;
    if (showsAggroMark(e.type)) {
      const RunParrot* bird = c.expeditionRunView->parrot;
      // The mark starts when aggression begins and runs for one second; aggression that merely
      // continues does not renew it. Without a parrot there is no aggression, so its next
      // appearance can start the mark again.
      const bool now = bird && signalsAggression(e, bird->x, bird->y);
      if (now && !v.aggressive) v.aggroMark = 1;
      v.aggressive = now;
      v.aggroMark = std::max(0.0, v.aggroMark - dt);
    }

    const FrameList* frames = nullptr;
    if (sheet.lists) measureFeet(sheet.image, *sheet.lists);
    if (sheet.lists) {
      frames = &(*sheet.lists)[enemyFrameTag(e, state)];
      // A state without frames falls back to idle. A projectile without frames is left out
      // instead, because it borrows the thrower's sheet and idle would show the thrower.
      if (frames->empty()) {
        if (e.family == EnemyFamily::Projectile) continue;
        frames = &(*sheet.lists)["idle"];
      }
    }
    if (!frames || frames->empty()) continue;
    const bool masked = e.family == EnemyFamily::MaskedSpirit;
    // Masked spirits walk at two thirds of the sheet's pace: a 100 ms frame lasts 150 ms.
    advanceAnimation(v, *frames, dt, masked && state == "move" ? 1.5 : 1);

    PreparedEnemy p;
    p.enemy = &e;
    p.sheet = sheet.image;
    p.x = v.x;
    p.y = v.y;
    p.facingRight = v.facingRight;
    auto power = power_.find(e.id);
    // Enemies missing from the power map, such as projectiles, are drawn with a neutral factor of
    // 1.
    p.scale = enemyDrawScale(e, power == power_.end() ? 1 : power->second);
    p.src = (*frames)[std::clamp(v.animFrame, 0, static_cast<int>(frames->size()) - 1)];
    // Must stay in step with the trimmed form stored by measureFeet(); any other rectangle has no
    // measured feet and falls back to its bottom edge.
    if (!isNightEnemyType(e.type) && p.src.h > 1) {
      p.src.y += 1;
      p.src.h -= 1;
    }
    // Narrows the source to the part of the cell that is drawn, at most 176 x 86, after the row
    // has been trimmed. Width, height and feet below are all taken from the narrowed rectangle.
    if (e.type == "giant-black-pudding") {
      p.src.x += 32;
      p.src.y += 26;
      p.src.w = std::min(p.src.w, 176);
      p.src.h = std::min(p.src.h, 86);
    }
    p.width = p.src.w * p.scale;
    p.height = p.src.h * p.scale;
    // The sprite is centred on the drawing position, except that the frosty slime sits 0.36 of its
    // height higher and the pudding 0.16 lower.
    double cy = p.y;
    if (e.type == "frosty-slime") cy -= 0.36 * p.height;
    if (e.type == "giant-black-pudding") cy += 0.16 * p.height;
    p.left = p.x - p.width / 2;
    p.top = cy - p.height / 2;
    // Taken before the jump lifts the sprite, so a leaping enemy keeps its depth and its place on
    // the ground. With top 100, feet at 46 and scale 2.2 the feet are at 201.2.
    p.feetY = p.top + feetOffset(p.sheet, p.src) * p.scale;
    p.top -= e.pattern.jumpHeight;  // the zombie cultist's lunge, drawn only
    p.sortY = p.feetY;
    prepared_.push_back(p);
  }
  // The merge in renderDepthSortedWorld() needs this order. It is stable, so enemies at equal
  // depth keep the vector's order and do not swap from frame to frame.
  stableSortBy(prepared_, [](const PreparedEnemy& a, const PreparedEnemy& b) { return a.sortY < b.sortY; });

  // Records of enemies that left the run go every half second of drawing.
  sweepClock_ += dt;
  // Each sweep drops the records not touched since the one before and clears the flag on the rest,
  // so a departed enemy's record lasts between half a second and about one. Records that have just
  // been cleared are still told from new ones by their position and animation time.
  if (sweepClock_ >= 0.5) {
    sweepClock_ = 0;
    for (auto it = visuals_.begin(); it != visuals_.end();) {
      if (!it->second.seen) {
        it = visuals_.erase(it);
      } else {
        it->second.seen = false;
        ++it;
      }
    }
  }
}

// Returns the image's night copy, made on first use and remade when the image's size changes. An
// empty id means the image has not loaded; callers then draw the plain image. The pixel pass is
// slow, which is why the copy is kept by image.
CanvasId ExpeditionRenderer::nightTinted(ImageId image) {
  const ImageInfo info = images_.info(image);
  if (info.state != ImageState::Loaded || info.width <= 0 || info.height <= 0) return {};
  Tinted& t = night_[image.value];
  if (t.canvas && t.width == info.width && t.height == info.height) return t.canvas;
  if (t.canvas) canvas_.release(t.canvas);
  t = {canvas_.createReadableCanvas(info.width, info.height), info.width, info.height};
  CanvasContext cc = canvas_.context(t.canvas);
  cc.drawImage(image, 0, 0);
  ImageData px = cc.getImageData(0, 0, info.width, info.height);
  if (px.empty()) return t.canvas;  // drawn untinted rather than not at all
  // Four bytes a pixel, red, green, blue and alpha, each group replaced in place.
  for (size_t i = 0; i + 3 < px.data.size(); i += 4) {
    const auto q = actorNightTintPixel(px.data[i], px.data[i + 1], px.data[i + 2], px.data[i + 3]);
    std::copy(q.begin(), q.end(), px.data.begin() + static_cast<std::ptrdiff_t>(i));
  }
  cc.clearRect(0, 0, info.width, info.height);
  cc.putImageData(px, 0, 0);
  return t.canvas;
}

// Picks what to draw an image from: the image itself, its night copy on the night map, and over
// either of them the shiny filter. Each step that yields no canvas leaves the previous source in
// place, so something can still be drawn. Pass null for things that are never shiny.
CanvasImageSource ExpeditionRenderer::actorSource(const RenderContext& c, ImageId image, const DungeonEnemy* shiny) {
  CanvasImageSource source = image;
  const ImageInfo info = images_.info(image);
  if (c.currentMap == map_id::kEdenNight) {
    if (CanvasId tinted = nightTinted(image)) source = tinted;
  }
  if (shiny && shiny->isShiny && info.width > 0) {
    // The filter text is made once per kind and reused.
    auto it = filters_.find(shiny->type);
    if (it == filters_.end()) it = filters_.emplace(shiny->type, shinyFilterFor(shiny->type)).first;
    if (CanvasId f = filtered_.get(source, info.width, info.height, it->second)) source = f;
  }
  return source;
}

// Draws one prepared enemy from back to front: the boss's ring, the anubis's coffins, the sprite,
// the guardian's glow and the potion mark. Bars and plates are not drawn here; they follow in a
// later pass so that no sprite covers them.
void ExpeditionRenderer::drawEnemy(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p) {
  const DungeonEnemy& e = *p.enemy;
  // The boss's ring under its feet.
  if (e.isBoss && e.isAlive() && c.expeditionBossFootEffectSprite && e.type != "cobra" && e.type != "witch" &&
      e.type != "anubis" && e.type != "frosty-slime" && e.type != "ice-fire-guardian" &&
      !(e.type == "the-archivist" && e.archivistPhase == "dormant") && e.assassinPhase.empty()) {
    const ImageInfo ring = images_.info(c.expeditionBossFootEffectSprite);
    // A new ring frame every 0.06 s, looping over the sheet's cells.
    const int frame = static_cast<int>(std::floor(c.time / 0.06)) % kBossFeetRingFrames;
    const auto cell = gridCell(ring.width, ring.height, kBossFeetRingColumns, kBossFeetRingRows, frame);
    if (ring.state == ImageState::Loaded && cell) {
      const bool giant = e.type == "giant-black-pudding";
      // The ring grows with the sprite but has a minimum: a 100-pixel sprite gets 135 pixels, a
      // 20-pixel one gets 36. The pudding uses smaller shares of its much larger body.
      const double w = giant ? std::max(120.0, 0.78 * p.width) : std::max(36.0, 1.35 * p.width);
      const double h = giant ? std::max(58.0, 0.42 * p.height) : std::max(24.0, 0.68 * p.height);
      // Ordinarily 70 % of the ring lies above the feet and 30 % below, so the boss appears to
      // stand in it.
      const double top = p.feetY - (giant ? 1.08 : 0.7) * h;
      ctx.save();
      ctx.setGlobalAlpha(0.95);
      ctx.drawImage(c.expeditionBossFootEffectSprite, cell->x, cell->y, cell->w, cell->h, p.x - w / 2, top, w, h);
      ctx.restore();
    }
  }
  const CanvasImageSource source = actorSource(c, p.sheet, &e);
  // Drawn before the sprite, so the coffins lie behind the caster.
  if (e.type == "anubis" && !e.pattern.anubisAction.empty()) {
    if (const SheetRef ref = sheetFor(c, e); ref.lists) drawAnubisCoffins(ctx, source, *ref.lists, e, {p.x, p.y}, p.scale);
  }
  if (e.family == EnemyFamily::Projectile && e.pattern.projectileKind == "imp-fireball") {
    // A fireball turns along its flight.
    ctx.save();
    // The origin moves to the sprite's centre, so the turn does not shift it. The fireball returns
    // early: mirroring it as well would point it against its flight.
    ctx.translate(p.x, p.top + p.height / 2);
    ctx.rotate(std::atan2(e.pattern.projectileVelocityY, e.pattern.projectileVelocityX));
    ctx.drawImage(source, p.src.x, p.src.y, p.src.w, p.src.h, -p.width / 2, -p.height / 2, p.width, p.height);
    ctx.restore();
    return;
  }
  if (p.facingRight) {
    ctx.drawImage(source, p.src.x, p.src.y, p.src.w, p.src.h, std::floor(p.left), std::floor(p.top), p.width,
                  p.height);
  } else {
    // Mirrors by moving the origin to the sprite's right edge and flipping x, so the image drawn
    // from 0 covers the same place on screen as the unflipped one.
    ctx.save();
    ctx.translate(std::floor(p.left + p.width), std::floor(p.top));
    ctx.scale(-1, 1);
    ctx.drawImage(source, p.src.x, p.src.y, p.src.w, p.src.h, 0, 0, p.width, p.height);
    ctx.restore();
  }
  if (e.type == "ice-fire-guardian" && e.isBoss && c.currentMap == map_id::kEdenNight) {
    // Its cyan pixels keep their own colour under the night's tint, and light the floor.
    if (const auto* glow = glow_.glowOf(p.sheet, p.sheet.value, p.src.x, p.src.y, p.src.w, p.src.h)) {
      ctx.save();
      // The mask has to lie exactly over the sprite, so it repeats the same rounding and the same
      // mirroring.
      if (!p.facingRight) {
        ctx.translate(std::floor(p.left + p.width), std::floor(p.top));
        ctx.scale(-1, 1);
        ctx.drawImage(glow->mask, 0, 0, p.width, p.height);
      } else {
        ctx.drawImage(glow->mask, std::floor(p.left), std::floor(p.top), p.width, p.height);
      }
      ctx.restore();
      for (const GlowRegion& region : glow->regions) {
        // A light's centre is mirrored with the sprite. With left 100, width 96, scale 2 and a
        // centre at 10 it lies at x 120 facing right and at 176 facing left.
        const double x = p.facingRight ? p.left + region.cx * p.scale : p.left + p.width - region.cx * p.scale;
        // Collected while drawing and cleared by the next prepare(), so the lights are complete
        // only after the world pass.
        glowLights_.push_back(guardianGlowLight(region, x, p.top + region.cy * p.scale, p.scale, c.time));
      }
    }
  }
  // The potion mark: row 17 of the status sheet.
  if (e.potionEffectTimer > 0 && c.expeditionStatusEffectSprite) {
    const ImageInfo s = images_.info(c.expeditionStatusEffectSprite);
    const int frame = static_cast<int>(std::floor(c.time / 0.1)) % kStatusEffectColumns;
    const auto cell =
        gridCell(s.width, s.height, kStatusEffectColumns, kStatusEffectRows, 17 * kStatusEffectColumns + frame);
    if (s.state == ImageState::Loaded && cell) {
      // Scales with the sprite but stays at least 30 pixels, so that the mark remains readable on
      // small enemies.
      const double size = std::max(30.0, 0.72 * p.height);
      ctx.drawImage(c.expeditionStatusEffectSprite, cell->x, cell->y, cell->w, cell->h, p.x - size / 2,
                    p.top + p.height / 2 - size / 2, size, size);
    }
  }
}

// The mark floats 4 pixels above the sprite while the record's aggroMark, started in prepare(),
// still has time left.
void ExpeditionRenderer::drawAggroMark(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p) {
  const EnemyVisual* v = visualOf(p.enemy->id);
  if (!v || v->aggroMark <= 0 || !c.expeditionStatusEffectSprite) return;
  const ImageInfo s = images_.info(c.expeditionStatusEffectSprite);
  // Shifts the animation by the length of the enemy's id, so enemies with ids of different lengths
  // need not blink together.
  const int offset = static_cast<int>(p.enemy->textId.size());
  const int frame = (static_cast<int>(std::floor(c.time / 0.12)) + offset) % kStatusEffectColumns;
  const auto cell =
      gridCell(s.width, s.height, kStatusEffectColumns, kStatusEffectRows, 5 * kStatusEffectColumns + frame);
  if (s.state != ImageState::Loaded || !cell) return;
  constexpr double kSize = 32;
  ctx.drawImage(c.expeditionStatusEffectSprite, cell->x, cell->y, cell->w, cell->h, std::floor(p.x - kSize / 2),
                std::floor(p.top - kSize - 4), kSize, kSize);
}

// Counts down over the places of dead bosses and elites. It walks the run's whole enemy vector and
// not prepared_, since it depends on the enemy's home and not on whether its sprite was drawn.
void ExpeditionRenderer::drawRespawnTimers(CanvasContext ctx, const RenderContext& c) {
  const ExpeditionRunView& run = *c.expeditionRunView;
  for (const DungeonEnemy& e : *run.enemies) {
    if (!e.isDead() || (!e.isBoss && !e.isElite)) continue;
    double left = -1;
    // Three sources in order: the absolute respawn time, the run's answer for the respawn key, and
    // the enemy's own timer when neither gives a value of zero or more. A respawn at 65000 ms with
    // the clock at 5000 leaves 60 seconds, shown as 1:00.
    if (e.respawnAtMs > 0 && run.nowMs > 0) left = (e.respawnAtMs - run.nowMs) / 1000;
    else if (run.respawnSecondsLeft && !e.respawnKey.empty()) left = run.respawnSecondsLeft(e.respawnKey);
    if (left < 0) left = e.respawnTimer;
    if (left <= 0) continue;
    text_.setCanvasFont(ctx, e.isBoss ? "22px Tiny5" : "20px Tiny5");
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    // A group centre of exactly 0 means none is set, tested for each axis alone, and the enemy's
    // original position is used.
    text_.drawDirectCanvasOutlinedText(ctx, respawnClock(left), e.groupCenterX != 0 ? e.groupCenterX : e.originalX,
                                       e.groupCenterY != 0 ? e.groupCenterY : e.originalY,
                                       e.isBoss ? "#f97316" : "#ffffff", "#000000", 3);
  }
}

// Draws a dark box with a light 2-pixel border, 26 pixels high for one line and 38 for two, as
// wide as the longer line plus 24. It leaves its own font, colour and alignment set on the
// context, so a caller that goes on writing must set these again.
void ExpeditionRenderer::drawTitlePlate(CanvasContext ctx, double cx, double top, std::string_view first,
                                        std::string_view second) {
  text_.setCanvasFont(ctx, "16px Tiny5");
  const double w1 = text_.measureCanvasTextWidth(ctx, first);
  const double w2 = second.empty() ? 0 : text_.measureCanvasTextWidth(ctx, second);
  const double w = std::ceil(std::max(w1, w2) + 24), h = second.empty() ? 26 : 38;
  const double left = std::round(cx - w / 2);
  ctx.setFillStyle("#f5deb3");
  ctx.fillRect(left - 2, top - 2, w + 4, h + 4);
  ctx.setFillStyle("#1a1a1a");
  ctx.fillRect(left, top, w, h);
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasText(ctx, first, cx, top + 13, "#f5deb3");
  if (!second.empty()) text_.drawDirectCanvasText(ctx, second, cx, top + 25, "#b8b8b8");
}

void ExpeditionRenderer::drawPlate(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p, double barTop) {
  const DungeonEnemy& e = *p.enemy;
  const EnemyRank rank = enemyRank(e);
  const EnemyPlateStyle s = enemyPlateStyle(rank, e.type);
  // Ordinary enemies have a style of height 0 and so end here without a plate.
  if (s.height <= 0 || !e.isAlive()) return;
  // Display names are built once per name and kept; the inspection cards share the same store.
  auto it = names_.find(e.name);
  if (it == names_.end()) it = names_.emplace(e.name, enemyDisplayName(e)).first;
  const std::string& name = it->second.empty() ? text(c, "misc.bossLabel") : it->second;
  // The font has to be set before measuring, because the plate's width follows from the name's
  // width in it.
  text_.setCanvasFont(ctx, tinyFont(s.namePx));
  const double w = enemyPlateWidth(s, p.width, text_.measureCanvasTextWidth(ctx, name));
  const double top = std::round(barTop - s.riseAboveBar), left = std::round(p.x - w / 2);
  ctx.setFillStyle(s.frame);
  ctx.fillRect(left - 1, top - 1, w + 2, s.height + 2);
  ctx.setFillStyle(s.outer);
  ctx.fillRect(left, top, w, s.height);
  ctx.setFillStyle(s.inner);
  ctx.fillRect(left + 1, top + 1, w - 2, s.height - 2);
  if (rank == EnemyRank::Boss) {
    // A chevron of 2-pixel marks on each side.
    for (int side = -1; side <= 1; side += 2) {
      // Three marks stacked 3 pixels apart around the plate's middle. The centre one is moved 2
      // pixels towards the name on either side, so both chevrons point inward.
      const double x0 = side < 0 ? left + 6 : left + w - 8;
      for (int i = 0; i < 3; ++i) {
        ctx.setFillStyle(i == 1 ? s.highlight : s.frame);
        ctx.fillRect(x0 - side * 2 * (i == 1 ? 1 : 0), top + s.height / 2 - 4 + 3 * i, 2, 2);
      }
    }
  }
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.setCanvasFont(ctx, "10px Tiny5");
  text_.drawDirectCanvasOutlinedText(ctx, text(c, rank == EnemyRank::Boss ? "misc.enemyBadgeBoss" : "misc.enemyBadgeElite"),
                                     p.x, top - 7, s.label, "#000000", 2.5);
  // The badge above used a 10-pixel font, so the name's font has to be set again.
  text_.setCanvasFont(ctx, tinyFont(s.namePx));
  text_.drawDirectCanvasOutlinedText(ctx, name, p.x, top + s.height / 2, s.name, "#000000", 3);
}

// Draws the health bar, the number above it and then the plate, which takes its height from the
// bar's rounded top so that the two stay joined.
void ExpeditionRenderer::drawEnemyBar(CanvasContext ctx, const RenderContext& c, const PreparedEnemy& p) {
  const DungeonEnemy& e = *p.enemy;
  if (e.isDead() || e.family == EnemyFamily::Projectile) return;
  const EnemyRank rank = enemyRank(e);
  const EnemyBarStyle bar = enemyBarStyle(rank);
  const double top = std::round(enemyBarTop(rank, p.top, p.height, enemyKindLook(e.type).barNudge));
  const double left = std::round(p.x - bar.width / 2);
  // A max health of zero gives an empty bar instead of a division by zero, and health above the
  // maximum does not overrun the frame.
  const double f = e.maxHealth > 0 ? std::clamp(e.health / e.maxHealth, 0.0, 1.0) : 0;
  ctx.setFillStyle("#020617");
  ctx.fillRect(left - 1, top - 1, bar.width + 2, bar.height + 2);
  ctx.setFillStyle("#1e293b");
  ctx.fillRect(left, top, bar.width, bar.height);
  ctx.setFillStyle(bar.fill);
  // Whole pixels only: 30 of 80 health in a 48-pixel bar fills 18.
  ctx.fillRect(left, top, std::round(bar.width * f), bar.height);
  if (!c.expeditionRunView->hideHealthNumbers) {
    text_.setCanvasFont(ctx, tinyFont(bar.textPx));
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Bottom);
    auto v = visuals_.find(e.id);
    if (v != visuals_.end()) {
      // The text is remade only when the shown number changes.
      const double shown = std::ceil(e.health);
      // healthTextFor starts at -1, so a living enemy's first number is always made. The number is
      // rounded up, so an enemy with 0.3 health left shows 1 and not 0.
      if (v->second.healthTextFor != shown) {
        v->second.healthText = formatNumber(shown);
        v->second.healthTextFor = shown;
      }
      text_.drawDirectCanvasOutlinedText(ctx, v->second.healthText, p.x, top - 2, "#ffffff", "#000000", 3);
    }
  }
  drawPlate(ctx, c, p, top);
}

void ExpeditionRenderer::drawNumber(CanvasContext ctx, const CombatNumber& n) {
  if (n.value.empty() || n.timer <= 0) return;
  // Full opacity for the first half of the number's life, then a straight fade: with a duration of
  // 1 s and 0.25 s left it is half transparent. The lower bound on the duration avoids dividing by
  // zero.
  const double alpha = std::clamp(n.timer / std::max(0.01, n.duration) * 2, 0.0, 1.0);
  ctx.save();
  ctx.setGlobalAlpha(alpha);
  text_.setCanvasFont(ctx, n.emphasis ? "20px Tiny5" : "16px Tiny5");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasOutlinedText(ctx, n.value, n.x, n.y, n.color, "#000000", 3);
  ctx.restore();
}

// Draws one drop by its index in the run's list: a chest icon, a coloured gem for artifacts, or a
// plain brown dot for everything else.
void ExpeditionRenderer::drawLoot(CanvasContext ctx, const RenderContext& c, size_t index) {
  const ExpeditionRunView& run = *c.expeditionRunView;
  const ExpeditionLootDrop& d = (*run.lootDrops)[index];
  // The index shifts the phase by half a radian, so neighbouring drops do not bob together. The
  // shadow uses the unmoved position, which makes the drop seem to hover.
  const double bob = 5 * std::sin(3 * c.time + 0.5 * static_cast<double>(index));
  const double x = d.x, y = d.y + bob;
  ctx.setFillStyle("rgba(0, 0, 0, 0.25)");
  ctx.beginPath();
  ctx.ellipse(d.x, d.y + 10, 9, 3, 0, 0, 2 * kExpPi);
  ctx.fill();
  if (d.itemId == "chests") {
    const ImageInfo icon = images_.info(c.lootChestIcon);
    // Until the icon has loaded, a gold square stands in its place.
    if (c.lootChestIcon && icon.state == ImageState::Loaded) {
      ctx.drawImage(actorSource(c, c.lootChestIcon, nullptr), std::round(x - 16), std::round(y - 16), 32, 32);
    } else {
      ctx.setFillStyle("#f1c40f");
      ctx.fillRect(std::round(x - 8), std::round(y - 8), 16, 16);
    }
    return;
  }
  if (d.kind == LootDropKind::Artifact) {
    // Without a rarity lookup the artifact is shown as common.
    const std::string_view rarity = run.artifactRarity ? run.artifactRarity(d.itemId) : "common";
    const std::string_view color = rarityColor(rarity);
    const double r = rarityRadius(rarity);
    ctx.save();
    ctx.setGlobalAlpha(0.35);
    ctx.setFillStyle(color);
    ctx.beginPath();
    // The halo breathes between 2 and 6 pixels beyond the gem; the gem is drawn over it at full
    // opacity.
    ctx.arc(x, y, r + 4 + 2 * std::sin(5 * c.time), 0, 2 * kExpPi);
    ctx.fill();
    ctx.restore();
    ctx.setFillStyle(color);
    ctx.beginPath();
    ctx.arc(x, y, r, 0, 2 * kExpPi);
    ctx.fill();
    return;
  }
  ctx.setFillStyle("#8b5a2b");
  ctx.beginPath();
  ctx.arc(x, y, 5, 0, 2 * kExpPi);
  ctx.fill();
}

// Turns the simulated parrot into a pose and draws it, then its status marks. The marks come
// second because they are placed by the eased position that drawParrotPose() has just updated.
void ExpeditionRenderer::drawParrot(CanvasContext ctx, const RenderContext& c) {
  const RunParrot* bird = c.expeditionRunView ? c.expeditionRunView->parrot : nullptr;
  if (!bird) return;
  ParrotPose pose;
  pose.x = bird->x;
  pose.y = bird->y;
  pose.state = bird->state;
  pose.facingRight = bird->facingRight;
  pose.animFrame = bird->animFrame;
  // Following counts as moving even at a standstill, so the flying row plays.
  pose.moving = std::hypot(bird->vx, bird->vy) > 1 || bird->state == ParrotCombatState::Follow;
  pose.inRun = true;
  if (c.parrotReqwibRoom && c.parrotReqwibRoom->cinematic) pose.whiteness = c.parrotReqwibRoom->cinematic->parrotWhiteness;
  drawParrotPose(ctx, c, pose);
  drawParrotMarks(ctx, c, bird);
}

// Draws the run's parrot by itself, with its own dt since prepare() may not have set one. Each
// draw also advances the easing and the animation, so use this in place of the world pass's parrot
// and not in addition to it.
void ExpeditionRenderer::renderRunParrot(CanvasContext ctx, const RenderContext& c, double dt) {
  dt_ = dt;
  drawParrot(ctx, c);
}

// Eases the shared parrot toward the pose, advances its animation and draws it. It changes parrot_
// on each call, so a second call in the same frame would make the parrot move and flap faster.
// Without a loaded sheet nothing advances.
void ExpeditionRenderer::drawParrotPose(CanvasContext ctx, const RenderContext& c, const ParrotPose& pose) {
  if (!c.parrotSprite) return;
  const ImageInfo info = images_.info(c.parrotSprite);
  if (info.state != ImageState::Loaded) return;
  ParrotLocal& p = parrot_;
  int row = 0;
  if (pose.inRun) {
    const bool fighting = isFightingParrot(pose.state);
    // On first use, or when more than 500 pixels away as after a teleport, the parrot jumps
    // instead of flying across the map.
    if (!p.placed || std::hypot(pose.x - p.x, pose.y - p.y) > 500) {
      p.x = pose.x;
      p.y = pose.y;
      p.placed = true;
    } else {
      // Closes a fixed share of the gap per 60th of a second, whatever the frame rate. In a fight
      // that is 74 %, so a frame of 1/30 s closes 1 - 0.26 x 0.26 = 93 %.
      const double k = 1 - std::pow(1 - (fighting ? 0.74 : 0.58), 60 * dt_);
      p.x += (pose.x - p.x) * k;
      p.y += (pose.y - p.y) * k;
    }
    row = parrotRowFor(pose.state, pose.moving);
    p.facingRight = pose.facingRight;
  } else {
    // Off a run it follows the bird, 40 pixels behind its facing.
    const double tx = c.playerX + (c.facingRight ? -40 : 40), ty = c.playerY;
    if (!p.placed || std::hypot(tx - p.x, ty - p.y) > 500) {
      p.x = tx;
      p.y = ty;
      p.placed = true;
    }
    const double dx = tx - p.x;
    const double k = 1 - std::pow(1 - 0.1, 60 * dt_);
    p.x += dx * k;
    p.y += (ty - p.y) * k;
    // Farther than 3 pixels from its place it walks, and for 0.2 s after arriving, so that small
    // starts and stops do not flip between walking and idling. It turns only for a horizontal gap
    // above half a pixel.
    if (std::hypot(tx - p.x, ty - p.y) > 3) {
      p.walkTimer = 0.2;
      if (std::fabs(dx) > 0.5) p.facingRight = dx > 0;
    } else {
      p.walkTimer = std::max(0.0, p.walkTimer - dt_);
    }
    if (p.walkTimer > 0) {
      row = 2;
      p.idleTimer = 0;
    } else {
      p.idleTimer += dt_;
      // Alternates the idle poses: four seconds of row 0, then one and a half of row 1. Walking
      // resets the timer, so a rest starts its count anew.
      if (p.idleVariant == 0 && p.idleTimer >= 4) {
        p.idleVariant = 1;
        p.idleTimer = 0;
      } else if (p.idleVariant == 1 && p.idleTimer >= 1.5) {
        p.idleVariant = 0;
        p.idleTimer = 0;
      }
      row = p.idleVariant;
    }
  }
  int frames = 4;
  double seconds = 0.15;
  parrotRowTiming(row, frames, seconds);
  // Rows differ in length, so a change of row starts from its first frame.
  if (row != p.row) {
    p.row = row;
    p.frame = 0;
    p.timer = 0;
  }
  // Hit and death follow the frame the pose carries, so they match the simulation; the remaining
  // rows loop on the local timer, and a long dt may skip several frames.
  if (row == 7 || row == 8) {
    p.frame = std::clamp(pose.animFrame, 0, frames - 1);
  } else {
    p.timer += dt_;
    while (p.timer >= seconds) {
      p.timer -= seconds;
      p.frame = (p.frame + 1) % frames;
    }
  }
  const double size = kParrotPadded * kParrotDrawScale;
  CanvasImageSource sheet = c.parrotSprite;
  if (c.currentMap == map_id::kEdenNight) {
    if (CanvasId tinted = nightTinted(c.parrotSprite)) sheet = tinted;
  }
  // Each cell is copied once into a padded canvas, so that scaling never bleeds a neighbour in.
  const bool night = c.currentMap == map_id::kEdenNight;
  // The key leaves 64 places per row and puts the night cells 4096 higher. Rows go up to 8 and
  // frames up to 7, so no two cells share a key.
  CanvasId& cell = parrotCells_[(night ? 4096 : 0) + row * 64 + p.frame];
  if (!cell) {
    cell = canvas_.createCanvas(static_cast<int>(kParrotPadded), static_cast<int>(kParrotPadded));
    canvas_.context(cell).drawImage(sheet, p.frame * kParrotCell, row * kParrotCell, kParrotCell, kParrotCell, 1, 1,
                                    kParrotCell, kParrotCell);
  }
  ctx.save();
  // While the rescue arrival runs in the castle, the parrot fades in over its first 0.65 s.
  if (c.currentMap == map_id::kCastle && c.castleRescueArrival) {
    ctx.setGlobalAlpha(std::clamp(*c.castleRescueArrival / 0.65, 0.0, 1.0));
  }
  // The origin is the parrot's middle in x and its top in y. The cell is drawn from -size / 2, so
  // the flip for facing left keeps it in place.
  ctx.translate(std::floor(p.x), std::floor(p.y - size / 2));
  if (!p.facingRight) ctx.scale(-1, 1);
  ctx.drawImage(cell, 0, 0, kParrotPadded, kParrotPadded, -size / 2, 0, size, size);
  if (pose.whiteness > 0) {
    // A white silhouette of the cell, made once: SourceIn keeps the cell's transparency and
    // replaces its colours. Drawn over the parrot with whiteness as opacity, it blends from the
    // plain bird to pure white.
    CanvasId& white = parrotWhiteCells_[(night ? 4096 : 0) + row * 64 + p.frame];
    if (!white) {
      white = canvas_.createCanvas(static_cast<int>(kParrotPadded), static_cast<int>(kParrotPadded));
      CanvasContext w = canvas_.context(white);
      w.drawImage(cell, 0, 0);
      w.setGlobalCompositeOperation(CompositeOp::SourceIn);
      w.setFillStyle("#ffffff");
      w.fillRect(0, 0, kParrotPadded, kParrotPadded);
    }
    ctx.setGlobalAlpha(std::clamp(pose.whiteness, 0.0, 1.0));
    ctx.drawImage(white, 0, 0, kParrotPadded, kParrotPadded, -size / 2, 0, size, size);
  }
  ctx.restore();
  if (c.pointHoardJackpotBuffRemainingSeconds > 0 && c.pointHoardCoinSprite) {
    const ImageInfo coin = images_.info(c.pointHoardCoinSprite);
    if (coin.state == ImageState::Loaded && coin.height > 0) {
      // The sheet is one row of square cells, so its width over its height is the frame count; the
      // lower bound protects the remainder below from zero.
      const int columns = std::max(1, coin.width / coin.height);
      const int f = static_cast<int>(std::floor(c.time / 0.1)) % columns;
      const double cs = 105.6 * 0.3;
      ctx.drawImage(c.pointHoardCoinSprite, f * coin.height, 0, coin.height, coin.height, std::floor(p.x - cs / 2),
                    std::floor(p.y - size / 2 - cs * 0.6), cs, cs);
    }
  }
}

// Draws the active effects over the parrot, each 63.36 pixels square and centred on the eased
// position. They are independent of each other and can overlap.
void ExpeditionRenderer::drawParrotMarks(CanvasContext ctx, const RenderContext& c, const RunParrot* bird) {
  const double size = 105.6 * 0.6;
  const double x = std::floor(parrot_.x - size / 2), y = std::floor(parrot_.y - size / 2);
  const ImageInfo status = images_.info(c.expeditionStatusEffectSprite);
  // Plays one row of the status sheet on the run's clock and draws nothing until the sheet has
  // loaded.
  const auto statusMark = [&](int row, double seconds) {
    if (!c.expeditionStatusEffectSprite || status.state != ImageState::Loaded) return;
    const int f = static_cast<int>(std::floor(c.time / seconds)) % kStatusEffectColumns;
    const auto cell = gridCell(status.width, status.height, kStatusEffectColumns, kStatusEffectRows,
                               row * kStatusEffectColumns + f);
    if (cell) ctx.drawImage(c.expeditionStatusEffectSprite, cell->x, cell->y, cell->w, cell->h, x, y, size, size);
  };
  if (bird->poisonTicksRemaining > 0) statusMark(3, 0.12);
  if (bird->potionEffectTimer > 0) statusMark(17, 0.1);
  if (bird->witchHexEffectTimer > 0 && c.witchHexSprite) {
    const ImageInfo hex = images_.info(c.witchHexSprite);
    const int f = static_cast<int>(std::floor(c.time / 0.08)) % 4;
    if (const auto cell = hex.state == ImageState::Loaded ? gridCell(hex.width, hex.height, 4, 1, f) : std::nullopt) {
      ctx.drawImage(c.witchHexSprite, cell->x, cell->y, cell->w, cell->h, x, y, size, size);
    }
  }
  // This effect has no sheet of its own here: its frames are the rangeEffect list of the anubis
  // warrior, so it shows only when that kind's sheet and lists are registered.
  if (bird->anubisWarriorRangeEffectTimer > 0) {
    auto sprite = c.enemySprites.find(std::string_view("anubisWarriorSprite"));
    auto frames = c.enemyFrames.find(std::string_view("anubisWarriorFrames"));
    if (sprite != c.enemySprites.end() && frames != c.enemyFrames.end() && frames->second) {
      const FrameList& effect = (*frames->second)["rangeEffect"];
      if (!effect.empty()) {
        const SpriteFrame& f = effect[static_cast<size_t>(std::floor(c.time / 0.07)) % effect.size()];
        ctx.drawImage(sprite->second, f.x, f.y, f.w, f.h, x, y, size, size);
      }
    }
  }
}

// Draws the world back to front by merging two sorted lists, the other things in entries_ and the
// enemies in prepared_, with the scenery filled in between. It needs prepare() for the same frame.
// Overlays, bars, numbers and timers follow once the merge is done, so they are never behind a
// sprite.
void ExpeditionRenderer::renderDepthSortedWorld(CanvasContext ctx, const RenderContext& c, const WorldHooks& hooks) {
  if (!c.expeditionRunView) return;
  const ExpeditionRunView& run = *c.expeditionRunView;
  entries_.clear();
  if (run.lootDrops) {
    for (size_t i = 0; i < run.lootDrops->size(); ++i) entries_.push_back({(*run.lootDrops)[i].y, 5, kDepthLoot, i});
  }
  if (hooks.drawTotem && run.parrotTotem && run.parrotTotem->position)
    entries_.push_back({run.parrotTotem->position->y, 8, kDepthTotem, 0});
  if (!c.hideExpeditionPlayerActorsAndCombatUi) {
    entries_.push_back({c.playerY, 20, kDepthPlayer, 0});
    if (run.parrot) entries_.push_back({run.parrot->y, 30, kDepthParrot, 0});
  }
  sortDepthEntries(entries_);
  // How far down the scenery has been drawn. With things at 100, 120 and 150 the hook is asked for
  // the bands up to 100, from 100 to 120, from 120 to 150 and from there to the end, so no band is
  // requested twice.
  double drawnTo = -INFINITY;
  const auto drawEntry = [&](const DepthEntry& entry) {
    if (hooks.drawScenery && entry.sortY > drawnTo) {
      hooks.drawScenery(drawnTo, entry.sortY);
      drawnTo = entry.sortY;
    }
    switch (entry.kind) {
      case kDepthLoot:
        drawLoot(ctx, c, entry.index);
        break;
      case kDepthPlayer:
        if (hooks.drawPlayer) hooks.drawPlayer();
        break;
      case kDepthParrot:
        drawParrot(ctx, c);
        break;
      case kDepthTotem:
        // Called without a check, because a totem entry is added only when the hook is set.
        hooks.drawTotem();
        break;
      default:
        break;
    }
  };
  size_t next = 0;
  // Before each enemy, the entries lying behind it are drawn. This works only while both lists are
  // in ascending depth.
  for (const PreparedEnemy& p : prepared_) {
    while (next < entries_.size() && drawsBeforeEnemy(entries_[next], p.sortY)) drawEntry(entries_[next++]);
    if (hooks.drawScenery && p.sortY > drawnTo) {
      hooks.drawScenery(drawnTo, p.sortY);
      drawnTo = p.sortY;
    }
    drawEnemy(ctx, c, p);
  }
  while (next < entries_.size()) drawEntry(entries_[next++]);
  // The rest of the scenery, in front of the last thing drawn, or all of it when there was nothing
  // else.
  if (hooks.drawScenery) hooks.drawScenery(drawnTo, INFINITY);
  drawBossOverlays(ctx, c);

  // Indicators: bars over every enemy, then the numbers.
  if (c.hideExpeditionPlayerActorsAndCombatUi) return;
  // Indicators in their own depth order: bars at their enemy's depth (layer 10), numbers at theirs
  // (layer 20); a number without a depth borrows the nearest enemy's or the parrot's.
  overlays_.clear();
  for (size_t i = 0; i < prepared_.size(); ++i) overlays_.push_back({prepared_[i].sortY, 10, 1, i});
  if (run.numbers) {
    for (size_t i = 0; i < run.numbers->size(); ++i) {
      const CombatNumber& n = (*run.numbers)[i];
      // A sortY of 0 means the number has no depth of its own.
      overlays_.push_back({n.sortY != 0 ? n.sortY : numberDepth(c, n), 20, 2, i});
    }
  }
  sortDepthEntries(overlays_);
  for (const DepthEntry& o : overlays_) {
    if (o.kind == 1) {
      // The kinds here are this list's own: 1 is an index into prepared_, 2 an index into the
      // run's numbers. At equal depth the higher layer puts numbers over bars.
      drawAggroMark(ctx, c, prepared_[o.index]);
      drawEnemyBar(ctx, c, prepared_[o.index]);
    } else {
      drawNumber(ctx, (*run.numbers)[o.index]);
    }
  }
  drawRespawnTimers(ctx, c);
}

void ExpeditionRenderer::drawBossOverlays(CanvasContext ctx, const RenderContext& c) {
  const RunParrot* bird = c.expeditionRunView->parrot;
  for (const PreparedEnemy& p : prepared_) {
    const DungeonEnemy& e = *p.enemy;
    // Only the archivist has such an overlay, and only while the helper says it is showing.
    if (e.type != "the-archivist" || !showsArchivistOverlay(e, bird)) continue;
    ArchivistOverlayInputs in;
    in.sheet = c.archivistSpellsSprite;
    const ImageInfo info = in.sheet ? images_.info(in.sheet) : ImageInfo();
    // A sheet that has not loaded is passed on as none, so the overlay is still called and can do
    // without it.
    if (info.state != ImageState::Loaded) in.sheet = {};
    in.sheetWidth = info.width;
    in.sheetHeight = info.height;
    in.drawn = {p.x, p.feetY};
    in.view = view_;
    in.time = c.time;
    drawArchivistOverlay(ctx, e, in);
  }
}

// Finds the depth a number belongs to from its anchor, falling back to its own y. Vertical
// distance counts at 0.35: an enemy 20 across and 100 up scores 55 and wins over one 60 across at
// the same height, which scores 60.
double ExpeditionRenderer::numberDepth(const RenderContext& c, const CombatNumber& n) const {
  double best = INFINITY, depth = n.y;
  for (const PreparedEnemy& p : prepared_) {
    const double dx = std::fabs(n.anchorX - p.x), dy = std::fabs(n.anchorY - p.y);
    if (dx > 140 || dy > 240) continue;
    const double d = dx + 0.35 * dy;
    if (d < best) {
      best = d;
      depth = p.sortY;
    }
  }
  const RunParrot* bird = c.expeditionRunView->parrot;
  if (bird) {
    const double dx = std::fabs(n.anchorX - bird->x), dy = std::fabs(n.anchorY - bird->y);
    // The parrot has a tighter reach than the enemies and must be strictly nearer than the best of
    // them.
    if (dx <= 110 && dy <= 180 && dx + 0.35 * dy < best) depth = bird->y;
  }
  return depth;
}

void ExpeditionRenderer::renderAggroCircle(CanvasContext ctx, const RenderContext& c) {
  if (!c.parrotAggroRadiusVisible || c.hideExpeditionPlayerActorsAndCombatUi || !c.expeditionRunView) return;
  const RunParrot* bird = c.expeditionRunView->parrot;
  if (!bird || !bird->isAlive()) return;
  // The multiplier can widen the circle but not shrink it: 1.5 gives 675 pixels, 0.8 still gives
  // 450.
  const double r = 450 * std::max(1.0, c.parrotRangeMultiplier);
  const bool snow = c.currentMap == map_id::kFloor6;
  static constexpr double kDash[] = {8, 8};
  ctx.save();
  ctx.beginPath();
  // An active totem holds the parrot's leash.
  const std::optional<ParrotTotemView>& totem = c.expeditionRunView->parrotTotem;
  const bool atTotem = totem && totem->position && totem->active;
  ctx.arc(atTotem ? totem->position->x : c.playerX, atTotem ? totem->position->y : c.playerY, r, 0, 2 * kExpPi);
  // The same path is stroked twice, a wide faint line under a narrow one of the opposite shade, so
  // the circle shows on light and dark ground. Floor 6 swaps the two shades.
  ctx.setLineDash(kDash);
  ctx.setLineWidth(5);
  ctx.setStrokeStyle(snow ? "rgba(255, 255, 255, 0.28)" : "rgba(0, 0, 0, 0.18)");
  ctx.stroke();
  ctx.setLineWidth(2);
  ctx.setStrokeStyle(snow ? "rgba(0, 0, 0, 0.62)" : "rgba(255, 255, 255, 0.48)");
  ctx.stroke();
  // Returns to a solid line for what is drawn afterwards.
  ctx.setLineDash({});
  ctx.restore();
}

// Writes the hover texts of the portals, and the name plates over secret entrances. The run's
// portals take precedence over the hub's. The fading alphas are members and move a step on each
// call, so the fade goes by frames and not by seconds.
void ExpeditionRenderer::renderPortalTexts(CanvasContext ctx, const RenderContext& c) {
  const std::vector<ExpeditionPortalObject>* portals = nullptr;
  if (c.expeditionRunView) portals = &c.expeditionRunView->portals;
  else if (c.expeditionHubView) portals = &c.expeditionHubView->portals;
  if (!portals) return;
  // Covers 15 % of the remaining way per call: from 0 to 0.15, then 0.2775, and so on, never quite
  // arriving.
  const auto ease = [](double& alpha, bool on) { alpha += ((on ? 1.0 : 0.0) - alpha) * 0.15; };
  bool overReturn = false, overExit = false, overHub = false, overSecret = false;
  const ExpeditionPortalObject* secretPortal = nullptr;
  const ExpeditionPortalObject* returnPortal = nullptr;
  const ExpeditionPortalObject* hubPortal = nullptr;
  for (const ExpeditionPortalObject& p : *portals) {
    const double radius = p.portalRadius > 0 ? p.portalRadius : 40;
    const bool over = std::hypot(c.mouseX - p.x, c.mouseY - p.y) <= radius;
    if (p.portalType == "return_hub") {
      returnPortal = &p;
      overReturn = over;
    } else if (p.portalType == "enter_expedition") {
      hubPortal = &p;
      overHub = over;
    } else if (p.portalType == "secret_room_enter" || p.portalType == "secret_room_return") {
      // With several secret portals one is chosen: the first, unless another is under the pointer.
      if (!secretPortal || over) secretPortal = &p;
      overSecret = overSecret || over;
    }
  }
  const ExpeditionRunView* run = c.expeditionRunView ? &*c.expeditionRunView : nullptr;
  if (run && run->exitPortal && run->exitPortal->active) {
    overExit = std::hypot(c.mouseX - run->exitPortal->x, c.mouseY - run->exitPortal->y) <= 40;
  }
  ease(portalTextAlpha_, overReturn);
  ease(exitTextAlpha_, overExit);
  // While the floor wheel is open the hub portal's text fades out, even with the pointer on the
  // portal.
  ease(hubTextAlpha_, overHub && c.expeditionHubView && !c.expeditionHubView->floorWheelOpen);
  ease(secretTextAlpha_, overSecret);
  ctx.save();
  text_.setCanvasFont(ctx, "26px Pixel Operator Mono");
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  const auto say = [&](double alpha, std::string_view s, double x, double y, std::string_view fill,
                       std::string_view outline) {
    // Rounded to sixteenths. The easing never reaches zero by itself, so this is also what ends a
    // fade: below 1/32 the text is no longer drawn.
    const double a = std::round(alpha * 16) / 16;
    if (a <= 0) return;
    ctx.setGlobalAlpha(a);
    text_.drawDirectCanvasOutlinedText(ctx, s, x, y, fill, outline, 4);
  };
  if (returnPortal) {
    const double radius = returnPortal->portalRadius > 0 ? returnPortal->portalRadius : 40;
    say(portalTextAlpha_, text(c, "misc.portalClickToReturn"), returnPortal->x, returnPortal->y + radius + 20,
        "rgb(201, 176, 224)", "rgb(31, 22, 43)");
  }
  if (run && run->exitPortal && run->exitPortal->active) {
    // A required evolution replaces the usual invitation with a red text naming the number.
    if (run->nextFloorEvolutionRequired > 0) {
      std::string s = text(c, "misc.requiresEvolutionN");
      replaceToken(s, "{n}", std::to_string(run->nextFloorEvolutionRequired));
      say(exitTextAlpha_, s, run->exitPortal->x, run->exitPortal->y + 60, "#ef4444", "#1a0505");
    } else {
      say(exitTextAlpha_, text(c, run->nightMode ? "misc.portalNextFloorNight" : "misc.portalNextFloor"),
          run->exitPortal->x, run->exitPortal->y + 60, "rgb(201, 176, 224)", "rgb(31, 22, 43)");
    }
  }
  if (secretPortal) {
    const double radius = secretPortal->portalRadius > 0 ? secretPortal->portalRadius : 40;
    const bool entry = secretPortal->portalType == "secret_room_enter";
    // Only the way in has a title, and it is shown at full opacity whether or not the pointer is
    // near; the way back has just the hover text.
    if (entry) {
      const int floor = run ? run->currentFloor : 0;
      ctx.setGlobalAlpha(1);
      const double bottom = secretPortal->y - radius - 36;
      if (c.currentMap == map_id::kMineRoom) {
        // The mine's entrance hangs a wooden sign instead of a plate.
        drawWoodenSign(ctx, text_, c.woodenSignSprite, text(c, "misc.dungeonTitle"),
                       {secretPortal->x, bottom - kWoodenSignHeight, kWoodenSignMinWidth});
      } else {
        const char* title = floor == 2 ? "misc.witchHouseTitle"
                            : floor == 3 ? "misc.reqwibRoomTitle"
                                         : "misc.secretRoomTitle";
        drawTitlePlate(ctx, secretPortal->x, bottom - 26, text(c, title), {});
      }
      // The plate or sign has changed font and alignment, so both are set again for the texts that
      // follow.
      text_.setCanvasFont(ctx, "26px Pixel Operator Mono");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Middle);
    }
    say(secretTextAlpha_, text(c, entry ? "misc.portalClickToEnter" : "misc.portalClickToReturn"), secretPortal->x,
        secretPortal->y + radius + 20, "rgb(201, 176, 224)", "rgb(31, 22, 43)");
  }
  if (run && c.currentMap == map_id::kSecretRoom1) {
    // The opened mine entrance of the floor-1 secret room takes the bird down on a click.
    constexpr double kEntranceX = 512, kEntranceY = 676, kEntranceReach = 56;
    const bool open = c.state && c.state->floorOneMineEntranceOpened;
    const bool over = open && std::hypot(c.mouseX - kEntranceX, c.mouseY - kEntranceY) <= kEntranceReach;
    // Fades in at 15 % a call and out a little faster, at 20 %.
    mineTextAlpha_ += ((over ? 1.0 : 0.0) - mineTextAlpha_) * (over ? 0.15 : 0.2);
    say(mineTextAlpha_, text(c, "misc.portalEnterMine"), kEntranceX, kEntranceY + kEntranceReach + 12, "#bfe3ff",
        "#0b1f33");
    // Closed and not yet breakable: what the entrance asks for, on a plate above it.
    const bool asks = !open && !c.floorOneMineEntranceBreakAvailable &&
                      std::hypot(c.mouseX - kEntranceX, c.mouseY - kEntranceY) <= kEntranceReach + 24;
    // The lock notice reaches 24 pixels farther than the opened entrance does, and it needs the
    // entrance closed, so the two texts trade places as one fades and the other appears.
    mineLockAlpha_ += ((asks ? 1.0 : 0.0) - mineLockAlpha_) * (asks ? 0.15 : 0.2);
    if (mineLockAlpha_ > 0.02) {
      ctx.setGlobalAlpha(std::round(mineLockAlpha_ * 16) / 16);
      drawTitlePlate(ctx, kEntranceX, kEntranceY - kEntranceReach - 96, text(c, "misc.mineEntranceLockedReqReqwib"),
                     text(c, "misc.mineEntranceLockedReqEquipment"));
      ctx.setGlobalAlpha(1);
    }
  }
  if (hubPortal) {
    const double radius = hubPortal->portalRadius > 0 ? hubPortal->portalRadius : 40;
    say(hubTextAlpha_, text(c, "misc.portalClickToEnter"), hubPortal->x, hubPortal->y + radius + 28,
        "rgb(201, 176, 224)", "rgb(31, 22, 43)");
  }
  ctx.restore();
}

// Draws the hub's intro monster and the parrot beside the player. It sets dt_, which
// renderTrainingDummy() also relies on for its parrot, so this has to run first in a hub frame.
void ExpeditionRenderer::renderHub(CanvasContext ctx, const RenderContext& c, double dt) {
  dt_ = dt;
  if (!c.expeditionHubView) return;
  const ExpeditionHubView& hub = *c.expeditionHubView;
  if (hub.introMonster) drawIntroMonster(ctx, c, *hub.introMonster);
  // The parrot at the player's heel; while it trains it is drawn with the dummy.
  if (hub.parrotShown && !c.hideExpeditionPlayerActorsAndCombatUi && !trainingParrotShown(c)) {
    drawParrotPose(ctx, c, ParrotPose{});
  }
}

// renderHub() leaves the parrot out exactly when this holds and renderTrainingDummy() draws it
// then. Both must ask the same question, or the parrot would be drawn and advanced twice or not at
// all.
bool ExpeditionRenderer::trainingParrotShown(const RenderContext& c) const {
  const ExpeditionHubView* hub = c.expeditionHubView ? &*c.expeditionHubView : nullptr;
  return hub && hub->parrotShown && !c.hideExpeditionPlayerActorsAndCombatUi && hub->trainingParrot &&
         hub->trainingParrot->training;
}

// A smaller y lies farther back, so true means the dummy belongs behind the player. The caller
// uses it to choose when to draw the dummy; at equal depth the answer is false.
bool ExpeditionRenderer::trainingDummyAbove(const RenderContext& c, double playerDepth) const {
  return c.expeditionHubView && c.expeditionHubView->dummy && c.expeditionHubView->dummy->y < playerDepth;
}

// Draws the dummy with its damage figures, then the training parrot and the hit numbers in front
// of it.
void ExpeditionRenderer::renderTrainingDummy(CanvasContext ctx, const RenderContext& c) {
  if (!c.expeditionHubView) return;
  const ExpeditionHubView& hub = *c.expeditionHubView;
  if (hub.dummy && c.trainingDummySprite) {
    const TrainingDummyRenderState& d = *hub.dummy;
    const ImageInfo info = images_.info(c.trainingDummySprite);
    if (info.state == ImageState::Loaded) {
      int row = 0, frame = 0;
      switch (d.animation) {
        // The frame is limited to each row's length: four, five and eight cells. A still dummy
        // shows the first cell of the first row.
        case TrainingDummyAnimation::HitSoft: row = 0; frame = std::clamp(d.frame, 0, 3); break;
        case TrainingDummyAnimation::HitLeft: row = 1; frame = std::clamp(d.frame, 0, 4); break;
        case TrainingDummyAnimation::HitRight: row = 2; frame = std::clamp(d.frame, 0, 7); break;
        case TrainingDummyAnimation::Still: break;
      }
      // The 104-pixel sprite stands with its bottom centre on the dummy's position.
      ctx.drawImage(actorSource(c, c.trainingDummySprite, nullptr), frame * 32, row * 32, 32, 32,
                    std::floor(d.x - 52), std::floor(d.y - 104), 104, 104);
    }
    if (d.showStats) {
      ctx.save();
      text_.setCanvasFont(ctx, "15px Pixel Operator Mono");
      ctx.setTextAlign(TextAlign::Center);
      ctx.setTextBaseline(TextBaseline::Middle);
      std::string first = text(c, "misc.trainingDummyFirst");
      replaceToken(first, "{value}", formatNumber(d.firstHit));
      std::string total = text(c, "misc.trainingDummyTotal");
      replaceToken(total, "{value}", formatNumber(d.totalDamage));
      const double y = d.y + 59.92;
      text_.drawDirectCanvasOutlinedText(ctx, first + "  " + total, d.x, y, "#f8fafc", "#050816", 3);
      std::string last = text(c, "misc.trainingDummyLast");
      replaceToken(last, "{value}", formatNumber(d.lastHit));
      std::string duration = text(c, "misc.trainingDummyDuration");
      replaceToken(duration, "{value}", js::toFixed(d.duration, 1) + "s");
      // Two texts of different colour are centred as one line with a gap of 14. Widths of 60 and
      // 80 make 154, so the line starts 77 left of the dummy. Hence the switch to left alignment
      // below.
      const double wl = text_.measureCanvasTextWidth(ctx, last), wd = text_.measureCanvasTextWidth(ctx, duration);
      const double left = d.x - (wl + 14 + wd) / 2;
      ctx.setTextAlign(TextAlign::Left);
      text_.drawDirectCanvasOutlinedText(ctx, last, left, y + 18, "#f8fafc", "#050816", 3);
      text_.drawDirectCanvasOutlinedText(ctx, duration, left + wl + 14, y + 18, "#93c5fd", "#050816", 3);
      ctx.restore();
    }
  }
  // The parrot striking the dummy stays in front of it, on whichever side of the player.
  if (trainingParrotShown(c)) {
    const TrainingParrotRenderState& t = *hub.trainingParrot;
    drawParrotPose(ctx, c, {t.x, t.y, t.state, t.facingRight, t.animFrame, false, true});
  }
  if (hub.dummyNumbers) {
    for (const CombatNumber& n : *hub.dummyNumbers) drawNumber(ctx, n);
  }
}

// Picks sheet and grid by phase: appearing and disappearing are one row of six cells, idling is 15
// frames in an 8 x 2 grid, whose last cell is left unused. A frame number beyond the phase's end
// holds its last frame.
void ExpeditionRenderer::drawIntroMonster(CanvasContext ctx, const RenderContext& c,
                                          const ExpeditionIntroMonsterView& m) {
  using Phase = ExpeditionIntroMonsterView::Phase;
  ImageId sheet = c.expeditionIntroMonsterAppearSprite;
  int columns = 6, rows = 1, frames = 6;
  if (m.phase == Phase::Idle) {
    sheet = c.expeditionIntroMonsterIdleSprite;
    columns = 8;
    rows = 2;
    frames = 15;
  } else if (m.phase == Phase::Disappear) {
    sheet = c.expeditionIntroMonsterDisappearSprite;
  }
  const ImageInfo info = images_.info(sheet);
  if (!sheet || info.state != ImageState::Loaded) return;
  const auto cell = gridCell(info.width, info.height, columns, rows, std::clamp(m.frame, 0, frames - 1));
  if (!cell) return;
  constexpr double kScale = 3.2;
  const double w = cell->w * kScale, h = cell->h * kScale;
  ctx.setFillStyle("rgba(0, 0, 0, 0.25)");
  ctx.beginPath();
  ctx.ellipse(m.x, m.y + h / 2 - 6, w * 0.28, 8, 0, 0, 2 * kExpPi);
  ctx.fill();
  ctx.drawImage(sheet, cell->x, cell->y, cell->w, cell->h, std::floor(m.x - w / 2), std::floor(m.y - h / 2), w, h);
}

// Draws the level badge, the experience bar, the numeral tag, the points bonus and the run's clock
// near the top centre, in screen pixels. Everything is sized by the scale s, which falls back to 1
// when none is set and never goes below 0.5.
void ExpeditionRenderer::renderHud(CanvasContext ctx, const RenderContext& c) {
  if (!c.expeditionHudView) return;
  const ExpeditionHudView& h = *c.expeditionHudView;
  const double s = std::max(0.5, c.desktopUiScale > 0 ? c.desktopUiScale : 1);
  const double badge = 32 * s, barW = 200 * s, barH = 24 * s, gap = 8 * s;
  const std::string level = std::to_string(h.parrotLevel);
  const std::string reqwib = toRomanNumeral(h.reqwibCount);
  const double tagW = reqwib.empty() ? 0 : 34 * s;
  // The tag counts toward the width only when there is one, so the row stays centred either way.
  const double rowW = badge + gap + barW + (tagW > 0 ? gap + tagW : 0);
  // A level-up lifts the row along half a sine wave: at 0.13 of the 0.26 seconds it is 4 pixels
  // up, and it is back in place at the end.
  const double pulse = h.levelPulse > 0 ? 4 * std::sin(std::clamp(h.levelPulse / 0.26, 0.0, 1.0) * kExpPi) : 0;
  const double top = std::round(42 * s - barH / 2 - pulse);
  const double left = std::round(c.width / 2 - rowW / 2);
  ctx.save();
  // The badge: gold with a bevel.
  ctx.setFillStyle("#7a5a05");
  ctx.fillRect(left, top - (badge - barH) / 2, badge, badge);
  ctx.setFillStyle("#d4ac0d");
  ctx.fillRect(left + 2, top - (badge - barH) / 2 + 2, badge - 4, badge - 4);
  ctx.setFillStyle("#f7dc6f");
  ctx.fillRect(left + 2, top - (badge - barH) / 2 + 2, badge - 4, 2);
  text_.setCanvasFont(ctx, tinyFont(static_cast<int>(std::round(16 * s))));
  ctx.setTextAlign(TextAlign::Center);
  ctx.setTextBaseline(TextBaseline::Middle);
  text_.drawDirectCanvasOutlinedText(ctx, level, left + badge / 2, top + barH / 2, "#ffffff", "#3b2a00", 3);
  // The experience bar.
  const double bx = left + badge + gap;
  ctx.setFillStyle("rgba(0, 0, 0, 0.6)");
  ctx.fillRect(bx, top, barW, barH);
  const double f = h.xpNeeded > 0 ? std::clamp(h.xp / h.xpNeeded, 0.0, 1.0) : 0;
  if (f > 0) {
    // Made in the bar's current coordinates, so it is created for this one fill and released
    // straight after.
    const GradientId g = canvas_.createLinearGradient(bx, 0, bx + barW, 0);
    canvas_.addColorStop(g, 0, "#d4ac0d");
    canvas_.addColorStop(g, 1, "#f1c40f");
    ctx.setFillStyle(g);
    ctx.fillRect(bx, top, std::round(barW * f), barH);
    canvas_.releaseGradient(g);
  }
  ctx.setStrokeStyle("#1a1c2c");
  ctx.setLineWidth(2);
  ctx.strokeRect(bx, top, barW, barH);
  text_.setCanvasFont(ctx, tinyFont(static_cast<int>(std::round(13 * s))));
  // Both figures are rounded down, so the text does not claim a full bar before the experience is
  // there.
  text_.drawDirectCanvasOutlinedText(ctx, formatNumber(std::floor(h.xp)) + "/" +
                                              formatNumber(std::floor(h.xpNeeded)),
                                     bx + barW / 2, top + barH / 2, "#ffffff", "#000000", 3);
  if (!reqwib.empty()) {
    const double tx = bx + barW + gap;
    const bool glow = h.reqwibCount == 1 && h.floorSevenReached;
    ctx.setFillStyle(glow ? "#f5d76e" : "#3b2f4a");
    ctx.fillRect(tx, top, tagW, barH);
    text_.drawDirectCanvasOutlinedText(ctx, reqwib, tx + tagW / 2, top + barH / 2, glow ? "#3b2a00" : "#e8daef",
                                       "#000000", 2);
    const double zoom = c.zoom > 0 ? c.zoom : 1;
    // The pointer is given in world coordinates and the tag in screen pixels, so it is converted
    // back through camera and zoom first.
    const double mx = (c.mouseX - c.cameraX) * zoom, my = (c.mouseY - c.cameraY) * zoom;
    if (glow && mx >= tx && mx <= tx + tagW && my >= top && my <= top + barH) {
      const std::string& hint = text(c, "misc.goalVisitPyramidFloor3");
      text_.setCanvasFont(ctx, tinyFont(static_cast<int>(std::round(12 * s))));
      const double hw = text_.measureCanvasTextWidth(ctx, hint) + 16 * s, hh = 22 * s;
      // The hint is centred under the tag, just below the bar.
      const double hx = std::round(tx + tagW / 2 - hw / 2), hy = std::round(top + barH + 6 * s);
      ctx.setFillStyle("rgba(15, 23, 42, 0.92)");
      ctx.fillRect(hx, hy, hw, hh);
      ctx.setStrokeStyle("#f5d76e");
      ctx.setLineWidth(1);
      ctx.strokeRect(hx + 0.5, hy + 0.5, hw - 1, hh - 1);
      text_.drawDirectCanvasOutlinedText(ctx, hint, hx + hw / 2, hy + hh / 2, "#f8fafc", "#000000", 2);
    }
  }
  // The top of the next line below the bar. The bonus line moves it down when shown, so the clock
  // closes the gap when there is no bonus.
  double timerTop = top + barH + 8 * s;
  if (h.pointsBonus > 1) {
    std::string points = text(c, "misc.expeditionHudPoints");
    replaceToken(points, "{value}", js::toFixed(h.pointsBonus, 2));
    text_.setCanvasFont(ctx, tinyFont(static_cast<int>(std::round(12 * s))));
    text_.drawDirectCanvasOutlinedText(ctx, points, left + rowW / 2, timerTop + 10 * s, "#f7dc6f", "#000000", 3);
    timerTop += 30 * s;
  }
  // A negative time means there is no clock to show. 125 seconds read as 2:05.
  if (h.runSeconds >= 0) {
    const int total = static_cast<int>(std::floor(h.runSeconds));
    std::string clock = std::to_string(total / 60) + ":" + (total % 60 < 10 ? "0" : "") + std::to_string(total % 60);
    const double tw = 80 * s, th = 24 * s;
    ctx.setFillStyle("rgba(0, 0, 0, 0.5)");
    ctx.fillRect(std::round(left + badge / 2 - tw / 2), timerTop, tw, th);
    text_.setCanvasFont(ctx, tinyFont(static_cast<int>(std::round(14 * s))));
    text_.drawDirectCanvasOutlinedText(ctx, clock, left + badge / 2, timerTop + th / 2, "#ffffff", "#000000", 3);
  }
  ctx.restore();
  // The skill-point flights and the floor wheel are drawn right after this, by their own renderers.
}

// Finds the enemy under the pointer and draws its card, or the cards of all prepared enemies when
// that is switched on. hovered_ is cleared first, so it never names an enemy from an earlier
// frame, and it is set even while all cards are shown.
void ExpeditionRenderer::renderInspection(CanvasContext ctx, const RenderContext& c) {
  hovered_ = 0;
  if (!c.expeditionRunView || c.hideExpeditionPlayerActorsAndCombatUi) return;
  const ExpeditionRunView& run = *c.expeditionRunView;
  const bool all = c.expeditionEnemyInspectAll;
  const PreparedEnemy* best = nullptr;
  double bestDistance = INFINITY;
  // With a page element under the pointer nothing is hovered, though the cards of the show-all
  // mode still appear.
  if (!c.pointerOverPageInterface) {
    for (const PreparedEnemy& p : prepared_) {
      const DungeonEnemy& e = *p.enemy;
      if (e.isDead() || e.family == EnemyFamily::Projectile || e.state == EnemyState::Respawn) continue;
      const EnemyRank rank = enemyRank(e);
      const double fw = rank == EnemyRank::Boss ? 96 : rank == EnemyRank::Elite ? 70 : 48;
      const double fh = rank == EnemyRank::Boss ? 96 : rank == EnemyRank::Elite ? 72 : 52;
      const double widen = rank == EnemyRank::Boss ? 18 : rank == EnemyRank::Elite ? 14 : 10;
      const double cy = p.top + p.height / 2;
      // The hit box is at least the rank's minimum size, widened on each side, so small enemies
      // are easy to catch. An ordinary 30-pixel sprite at x 100 reaches from 66 to 134.
      const double l = std::min(p.left, p.x - fw / 2) - widen, r = std::max(p.left + p.width, p.x + fw / 2) + widen;
      const double t = std::min(p.top, cy - fh / 2) - widen, b = std::max(p.top + p.height, cy + fh / 2) + widen;
      if (c.mouseX < l || c.mouseX > r || c.mouseY < t || c.mouseY > b) continue;
      const double d = std::hypot(c.mouseX - p.x, c.mouseY - cy);
      // Where boxes overlap, the enemy whose centre is nearest wins; an exact tie keeps the one
      // farther back.
      if (d < bestDistance) {
        bestDistance = d;
        best = &p;
      }
    }
  }
  if (best) hovered_ = best->enemy->id;
  if (!best && !all) return;
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  ctx.save();
  for (const PreparedEnemy& p : prepared_) {
    if (!all && &p != best) continue;
    const DungeonEnemy& e = *p.enemy;
    // Repeated from the search above, because in show-all mode the enemies come here without
    // having passed it.
    if (e.isDead() || e.family == EnemyFamily::Projectile || e.state == EnemyState::Respawn) continue;
    const EnemyRank rank = enemyRank(e);
    auto it = names_.find(e.name);
    if (it == names_.end()) it = names_.emplace(e.name, enemyDisplayName(e)).first;
    std::string badge;
    if (rank == EnemyRank::Ordinary) {
      badge = text(c, "misc.enemyTier");
      replaceToken(badge, "{tier}",
                   std::to_string(enemyDepthTier(e.originalY, run.floorBounds.top, run.floorBounds.bottom)));
    } else {
      badge = text(c, rank == EnemyRank::Boss ? "misc.enemyBadgeBoss" : "misc.enemyBadgeElite");
    }
    std::string dmg = text(c, "misc.enemyDamagePerHit");
    replaceToken(dmg, "{damage}", formatNumber(std::round(e.attack)));
    std::string hp = text(c, "misc.enemyHp");
    replaceToken(hp, "{current}", formatNumber(std::ceil(e.health)));
    replaceToken(hp, "{max}", formatNumber(std::ceil(e.maxHealth)));
    const double barW = rank == EnemyRank::Boss ? 144 : rank == EnemyRank::Elite ? 128 : 112;
    const double w = barW + 16, h = 70;
    // The card is placed in screen pixels, centred 12 pixels above the sprite.
    double x = (p.x - c.cameraX) * zoom - w / 2, y = (p.top - c.cameraY) * zoom - h - 12;
    // Kept 4 pixels inside the canvas. The inner maximum matters when the canvas is narrower than
    // the card: the upper limit must not drop below the lower one, and the card then starts at 4.
    x = std::clamp(x, 4.0, std::max(4.0, c.width - w - 4));
    y = std::clamp(y, 4.0, std::max(4.0, c.height - h - 4));
    ctx.setFillStyle("rgba(15, 23, 42, 0.88)");
    ctx.fillRect(std::round(x), std::round(y), w, h);
    ctx.setStrokeStyle("#475569");
    ctx.setLineWidth(1);
    ctx.strokeRect(std::round(x) + 0.5, std::round(y) + 0.5, w - 1, h - 1);
    ctx.setTextAlign(TextAlign::Center);
    ctx.setTextBaseline(TextBaseline::Middle);
    text_.setCanvasFont(ctx, "14px Tiny5");
    const std::string& name = it->second.empty() ? text(c, "misc.bossLabel") : it->second;
    text_.drawDirectCanvasOutlinedText(ctx, name, x + w / 2, y + 12, "#ffffff", "#000000", 3);
    text_.setCanvasFont(ctx, "11px Tiny5");
    text_.drawDirectCanvasOutlinedText(ctx, badge + "  " + dmg, x + w / 2, y + 28, "#cbd5e1", "#000000", 2);
    text_.drawDirectCanvasOutlinedText(ctx, hp, x + w / 2, y + 42, "#cbd5e1", "#000000", 2);
    const double f = e.maxHealth > 0 ? std::clamp(e.health / e.maxHealth, 0.0, 1.0) : 0;
    ctx.setFillStyle("#1e293b");
    ctx.fillRect(std::round(x + 8), std::round(y + 54), barW, 8);
    // Red up to a quarter of the health, orange up to a half, green above that.
    ctx.setFillStyle(f <= 0.25 ? "#ef4444" : f <= 0.5 ? "#f97316" : "#22c55e");
    ctx.fillRect(std::round(x + 8), std::round(y + 54), std::round(barW * f), 8);
  }
  ctx.restore();
}

}  // namespace qwib
