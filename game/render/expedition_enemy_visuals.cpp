/*
 * Holds the rules for how dungeon enemies look, apart from the drawing itself. An enemy's facts
 * first choose an animation state, which is then mapped to the frame tag its kind's sheet uses.
 * Size comes from the kind's scale, multiplied for ordinary enemies by a power factor that has to
 * be built beforehand from the whole group. Further helpers settle depth order, bars and name
 * plates, tints, hover blocking and small texts. Apart from one reused score buffer, nothing is
 * remembered here between calls; the state that lasts is in the EnemyVisual the caller passes in.
 */
#include "game/render/expedition_enemy_visuals.h"
#include "game/base/stable_order.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace qwib {

namespace {

// Each row starts with the kind and its base scale. The masked-forest-spirit row must stay first,
// because enemyKindLook returns it by index.
constexpr EnemyKindLook kEnemyLooks[] = {
    {"masked-forest-spirit", 2.5, 0, 8},
    {"twig-blight", 2, 14, 6},
    {"giant-fly", 2.5, 0, 4},
    {"flower-monster", 2.2, 18, 5},
    {"harpy", 2.2, 20, 5},
    {"ice-harpy", 2.2, 20, 5},
    {"cobra", 2.2, 16, 5},
    {"ghoul", 2.2, 16, 5},
    {"skeleton-warrior", 2.2, 16, 10},
    {"mummy", 2.2, 16, 6},
    {"anubis-warrior", 2.2, 18, 4},
    {"fishfolk-archpriest", 2.2, 18, 7},
    {"fishfolk-whipe", 2.2, 18, 7},
    {"fishfolk-inkbender", 2.25, 18, 16},
    {"fishfolk-brute", 2.45, 20, 8},
    {"fishfolk-horror", 2.4, 20, 8},
    {"fishfolk-pugilist", 1.9, 20, 8},
    {"sea-horror", 2.2, 18, 8},
    {"sea-gramlin", 2.15, 18, 8},
    {"elemental", 2.16, 16, 8},
    {"frost-wisp", 2.15, 18, 8},
    {"ghost", 2.18, 18, 8},
    {"doppelganger", 2.12, 18, 8},
    {"black-pudding", 1.65, 18, 8},
    {"giant-black-pudding", 1.58, 56, 8},
    {"hell-critter", 2.4, 16, 5},
    {"imp", 2.4, 16, 6},
    {"cacodaemon", 2.1, 28, 6},
    {"cultist", 2.4, 16, 8},
    {"cultist-brute", 2.2, 16, 6},
    {"the-archivist", 1.4, 44, 12},
    {"arctic-whisper", 2.2, 18, 8},
    {"frosty-slime", 1.95, 56, 16},
    {"frozy-cube", 2.2, 18, 8},
    {"ice-fire-guardian", 1.3, 20, 6},
    {"frogfolk-wizard", 2.5625, 44, 8},
    {"frogfolk-brute", 2.08, 58, 8},
    {"frogfolk-chieftain", 2.65, 54, 8},
    {"witch", 2.3, 18, 8},
    {"anubis", 2.7, 22, 12},
    {"elven-assassin", 2.2, 0, 6},
    {"zombie-cultist", 2.2, 0, 8},
    {"shardsoul-slayer", 2.2, 0, 5},
    {"mini-fly", 1.5, 0, 4},
};
constexpr EnemyKindLook kUnknownEnemyLook{"", 2.2, 16, 8};

bool isMaskedSpiritType(std::string_view type) { return type.find("masked-forest-spirit") != std::string_view::npos; }

}  // namespace

// Masked spirits match on any type containing their name, so variants with a prefix or suffix
// share one look; other kinds need an exact match. The reference points into constant tables and
// stays valid.
const EnemyKindLook& enemyKindLook(std::string_view type) {
  if (isMaskedSpiritType(type)) return kEnemyLooks[0];
  for (const EnemyKindLook& look : kEnemyLooks) {
    if (look.kind == type) return look;
  }
  return kUnknownEnemyLook;
}

// Drops dashes and underscores and capitalizes the letter after them: "ice-fire-guardian" becomes
// "iceFireGuardian". Every masked spirit variant shares one stem.
std::string enemySheetStem(std::string_view type) {
  if (isMaskedSpiritType(type)) return "maskedForestSpirit";
  std::string out;
  out.reserve(type.size());
  bool upper = false;
  for (char ch : type) {
    if (ch == '-' || ch == '_') {
      upper = true;
      continue;
    }
    out.push_back(upper && ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
    upper = false;
  }
  return out;
}

// Follows the target like a damped spring, with the velocity kept in the visual between calls. A
// jump beyond kEnemySnapDistance, or a snap request, places the enemy at once and clears the
// velocity so that it doesn't drift on afterwards. Returns true only when it snapped.
bool stepEnemyDrawPosition(EnemyVisual& v, double targetX, double targetY, double dt, bool snap) {
  if (snap || std::hypot(targetX - v.x, targetY - v.y) > kEnemySnapDistance) {
    v.x = targetX;
    v.y = targetY;
    v.vx = v.vy = 0;
    return true;
  }
  v.vx += (targetX - v.x) * 12 * dt;
  v.vy += (targetY - v.y) * 12 * dt;
  // Velocity keeps 0.8 of itself per sixtieth of a second, whatever the frame time: at dt 1/30 the
  // factor is 0.64.
  const double damping = std::pow(0.8, 60 * dt);
  v.vx *= damping;
  v.vy *= damping;
  v.x += v.vx * dt;
  v.y += v.vy * dt;
  return false;
}

// The first match wins, so the order of the tests is the priority: death beats everything, and
// moving or idling show only when nothing stronger applies.
std::string_view chooseEnemyAnimState(const DungeonEnemy& e, const EnemyVisual& v, const EnemyAnimFacts& f) {
  if (e.health <= 0) return "death";
  if (e.state == EnemyState::Respawn) return "respawn";
  if (e.doppelgangerForm == "transforming" || (e.type == "the-archivist" && e.archivistPhase == "transforming")) {
    return "transform";
  }
  if (e.state == EnemyState::Sacrifice) return "sacrifice";
  const bool moving = f.speed > 1;
  // Flowers return from this block in every case, so the damage, ritual and scared states below
  // don't reach them.
  if (e.family == EnemyFamily::Flower) {
    if (e.state == EnemyState::Attack || e.state == EnemyState::Hitting) return "attack";
    if (e.state == EnemyState::Hide || !e.flowerEmerged) return "hide";
    return moving ? "move" : "idle";
  }
  // Health dropping starts the damage animation, and animUnfinished then holds it to its end.
  // Without the tag in its sheet, a kind goes straight on to the tests below.
  if (f.hasDamageTag && (f.healthDropped || (v.animState == "damage" && f.animUnfinished))) return "damage";
  if (e.state == EnemyState::Ritual) return "ritual";
  // An attack that has begun plays out even if the enemy's state has already moved on.
  if (e.state == EnemyState::Hitting || e.state == EnemyState::Attack ||
      (v.animState == "attack" && f.animUnfinished)) {
    return "attack";
  }
  if (v.ghostTurnBackQueued && e.type == "ghost") return "turnBack";
  if (e.state == EnemyState::Scared) return "scared";
  if (moving) return "move";
  if (f.playfulDue && e.type == "hell-critter") return "playful";
  return "idle";
}

bool isOneShotEnemyAnim(std::string_view s) {
  return s == "death" || s == "damage" || s == "respawn" || s == "turnBack" || s == "transform" || s == "attack" ||
         s == "playful" || s == "sacrifice";
}

// Death plays once but is left out here, so it isn't started over.
bool restartsEnemyAnim(std::string_view s) { return s != "death" && isOneShotEnemyAnim(s); }

// Sheets name their tags differently, so this maps the chosen state to the kind's own tag.
// Whatever has no rule here falls through to the state's own name.
std::string_view enemyFrameTag(const DungeonEnemy& e, std::string_view state) {
  const std::string_view t = e.type;
  if (t == "twig-blight") {
    if (state == "move") return "walk";
    if (state == "attack") return "hitting";
  } else if (t == "giant-fly" || t == "harpy" || t == "ice-harpy") {
    if (state == "move") return "idle";
  } else if (t == "flower-monster") {
    if (state == "move") return "run";
    if (state == "attack") return "emerge";
    if (state == "hide") return "undergroundIdle";
  } else if (t == "anubis-warrior") {
    if (state == "attack") return e.anubisWarriorAttackMode == "range" ? "attackRange" : "attackClose";
  } else if (t == "fishfolk-archpriest") {
    if (state == "attack") return e.archpriestAttackMode == "heal" ? "heal" : "attack";
  } else if (t == "cacodaemon") {
    if (state == "attack") return "charge";
  } else if (t == "doppelganger") {
    // An empty form counts as human, so a doppelganger that has no form yet still uses the girl
    // tags.
    if (e.doppelgangerForm == "human" || e.doppelgangerForm.empty()) {
      if (state == "idle") return "girlIdle";
      if (state == "move") return "girlMove";
    }
    if (state == "transform") return "girlTransform";
  } else if (t == "the-archivist") {
    // Replaces every state, not just idle, until the archivist has left these phases.
    if (e.archivistPhase == "dormant" || e.archivistPhase == "sacrificing" || e.state == EnemyState::Sacrifice)
      return "idle";
    if (state == "attack") return e.archivistAttackMode == "attack2" ? "attack2" : "attack1";
  } else if (t == "anubis") {
    if (state == "move") return "idle";
    if (state == "attack") {
      // The arm of the attacking side raised for the coffin, its swing for the ankh.
      const bool left = e.pattern.anubisAttackSide < 0;
      if (e.pattern.anubisAction == "coffin") return left ? "leftArmRaised" : "rightArmRaised";
      return left ? "leftSwing" : "rightSwing";
    }
  } else if (t == "fishfolk-pugilist") {
    if (state == "attack") {
      const std::string_view mode = e.pattern.fishfolkAttackMode;
      if (mode == "charge" || mode == "release") return mode;
      return mode == "right" ? "attackRight" : "attackLeft";
    }
  } else if (t == "elemental") {
    if (state == "attack" && e.pattern.fishfolkAttackMode == "special") return "special";
  } else if (t == "fishfolk-brute") {
    // Attack frames 0 to 4 show the taunt, and from frame 5 the state's own "attack" tag is used.
    if (state == "attack" && e.animFrame < 5) return "taunt";  // the wind-up
  } else if (t == "black-pudding" || t == "giant-black-pudding") {
    if (state == "attack") return e.pattern.blackPuddingAttackMode;
  } else if (e.family == EnemyFamily::MiniFly) {
    // The family tests come after the type names, so a type listed above takes its own rule first.
    return "miniFly";  // gone the step it dies
  } else if (e.family == EnemyFamily::Projectile) {
    const std::string_view phase = e.pattern.projectilePhase;
    if (e.pattern.projectileKind == "ankh") return phase == "appear" ? "ankhAppear" : phase == "hit" ? "ankhHit" : "ankhMovement";
    return phase == "appear" ? "projectileAppear" : phase == "hit" ? "projectileHit" : "projectile";
  }
  return state;
}

// The logarithms keep huge stats from swamping the score, and adding 10 keeps a zero stat defined.
// The weights add up to 1: with all four stats at 90 the score is 2, and health counts most.
double enemyPowerScore(const DungeonEnemy& e) {
  return 0.62 * std::log10(e.maxHealth + 10) + 0.24 * std::log10(e.attack + 10) + 0.08 * std::log10(e.defense + 10) +
         0.06 * std::log10(e.speed + 10);
}

// Expects ascending values and interpolates between neighbours. For 1, 2, 4 at p 0.85 the position
// is 1.7, giving 2 + 2 * 0.7 = 3.4. An empty list gives 0.
double sortedPercentile(std::span<const double> sorted, double p) {
  if (sorted.empty()) return 0;
  const double at = std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(sorted.size() - 1, lo + 1);
  return sorted[lo] + (sorted[hi] - sorted[lo]) * (at - static_cast<double>(lo));
}

// Rates each enemy against the present group, so the same enemy can get another factor when the
// group changes. Projectiles get no entry. The shared score buffer means two calls must not
// overlap.
void buildEnemyPowerVisualMap(std::span<const DungeonEnemy> enemies, std::unordered_map<EnemyId, double>& out) {
  out.clear();
  static std::vector<double> scores;  // reused: the map is rebuilt every few frames
  scores.clear();
  for (const DungeonEnemy& e : enemies) {
    if (e.family == EnemyFamily::Projectile || e.isBoss || e.isElite || !e.isAlive()) continue;
    scores.push_back(enemyPowerScore(e));
  }
  // With no living ordinary enemy to measure by, bosses, elites and the dead set the range
  // instead.
  if (scores.empty()) {
    for (const DungeonEnemy& e : enemies) {
      if (e.family != EnemyFamily::Projectile) scores.push_back(enemyPowerScore(e));
    }
  }
  stableSortBy(scores, std::less<>());
  const double p15 = sortedPercentile(scores, 0.15), p85 = sortedPercentile(scores, 0.85);
  // The lower limit prevents a division by zero when all scores are equal, and keeps tiny
  // differences from being stretched over the full range.
  const double spread = std::max(0.08, p85 - p15);
  for (const DungeonEnemy& e : enemies) {
    if (e.family == EnemyFamily::Projectile) continue;
    if (e.isBoss || e.isElite) {
      out[e.id] = 1;
      continue;
    }
    // Factors run from 0.92 to 1.16. With p15 at 2.0 and p85 at 2.4, a score of 2.1 gives r 0.25
    // and a factor of 0.98.
    const double r = std::clamp((enemyPowerScore(e) - p15) / spread, 0.0, 1.0);
    out[e.id] = 0.92 + 0.24 * r;
  }
}

// The early returns are final sizes that ignore power and, but for the guardian, rank. Otherwise
// ordinary enemies take powerScale while bosses and elites take a fixed factor: a cobra boss is
// 2.2 * 1.8 * 1.24, about 4.91.
double enemyDrawScale(const DungeonEnemy& e, double powerScale) {
  const std::string_view t = e.type;
  double scale = enemyKindLook(t).scale;
  if (t == "the-archivist" &&
      (e.archivistPhase == "dormant" || e.archivistPhase == "sacrificing" || e.state == EnemyState::Sacrifice))
    return 2.4;
  if (e.family == EnemyFamily::Projectile) return e.pattern.projectileKind == "ankh" ? 1.8 : 2;
  if (t == "ice-fire-guardian") return e.isBoss ? 2.9 : 1.3;
  if (!e.isBoss && !e.isElite) scale *= powerScale;
  if (e.isBoss) scale *= 1.8;
  else if (e.isElite) scale *= 1.4;
  if (e.isBoss && t == "cobra") scale *= 1.24;
  return scale;
}

// Orders by sortY, then layerOrder; full ties keep the order they were added in.
void sortDepthEntries(std::vector<DepthEntry>& entries) {
  stableSortBy(entries, [](const DepthEntry& a, const DepthEntry& b) {
    if (a.sortY != b.sortY) return a.sortY < b.sortY;
    return a.layerOrder < b.layerOrder;
  });
}

// Within 0.001 of the enemy's sortY the two count as level, and layerOrder decides: below 10 goes
// behind the enemy, 10 or more in front.
bool drawsBeforeEnemy(const DepthEntry& entry, double enemySortY) {
  if (entry.sortY < enemySortY - 0.001) return true;
  return std::fabs(entry.sortY - enemySortY) <= 0.001 && entry.layerOrder < 10;
}

EnemyRank enemyRank(const DungeonEnemy& e) {
  return e.isBoss ? EnemyRank::Boss : e.isElite ? EnemyRank::Elite : EnemyRank::Ordinary;
}

EnemyBarStyle enemyBarStyle(EnemyRank rank) {
  switch (rank) {
    case EnemyRank::Boss:
      return {76, 8, "#f97316", 14, 1.35, 16};
    case EnemyRank::Elite:
      return {58, 7, "#a855f7", 10, 1.2, 14};
    case EnemyRank::Ordinary:
      break;
  }
  return {};
}

// World y grows downward, so the rise is subtracted to put the bar above the sprite. A boss's bar
// goes up by another tenth of its height, 20 pixels for one drawn 200 tall.
double enemyBarTop(EnemyRank rank, double drawnTop, double drawnHeight, double kindNudge) {
  const EnemyBarStyle s = enemyBarStyle(rank);
  double rise = s.gap + s.height;
  if (rank == EnemyRank::Boss) rise += 0.1 * drawnHeight;
  return drawnTop - rise + kindNudge * s.nudgeFactor;
}

EnemyPlateStyle enemyPlateStyle(EnemyRank rank, std::string_view type) {
  if (rank == EnemyRank::Boss) {
    // Same measurements as other bosses; only the colours differ.
    if (type == "frosty-slime") {
      return {28, 46, 0.58, 20, 34, "#7dd3fc", "#dbeafe", "#0b1f33", "#12324f", "#7dd3fc", "#e0f2fe"};
    }
    return {28, 46, 0.58, 20, 34, "#f59e0b", "#facc15", "#121212", "#2a2a2a", "#f59e0b", "#facc15"};
  }
  if (rank == EnemyRank::Elite) {
    return {20, 36, 0.5, 14, 22, "#a855f7", "#c4b5fd", "#111827", "#1f2937", "#c4b5fd", "#ddd6fe"};
  }
  return {};
}

// The body's width sets the plate unless the name with its padding needs more, so a long name
// still fits a small enemy.
double enemyPlateWidth(const EnemyPlateStyle& s, double drawnWidth, double nameWidth) {
  return std::max(std::ceil(s.widthFactor * drawnWidth), nameWidth + s.namePadding);
}

// Falls back to the type when the name is empty: "frost-wisp" becomes "Frost Wisp". Only a to z
// are raised, so other bytes pass through unchanged.
std::string enemyDisplayName(const DungeonEnemy& e) {
  const std::string_view raw = e.name.empty() ? std::string_view(e.type) : std::string_view(e.name);
  std::string out;
  out.reserve(raw.size());
  bool start = true;
  for (char ch : raw) {
    if (ch == '-' || ch == '_') ch = ' ';
    if (start && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    start = ch == ' ';
    out.push_back(ch);
  }
  return out;
}

// The 32-bit product is meant to wrap. Reading the text as unsigned char keeps bytes above 127
// from being sign-extended into the hash.
uint32_t fnv1a(std::string_view text) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : text) {
    h ^= ch;
    h *= 16777619u;
  }
  return h;
}

std::string shinyFilterFor(std::string_view type) {
  if (type == "black-pudding" || type == "giant-black-pudding") {
    return "invert(1) saturate(1.8) hue-rotate(145deg) brightness(1.08) contrast(1.2)";
  }
  constexpr int kHues[] = {-135, -92, -48, 34, 72, 118, 166};
  // Hashing the type gives a kind the same hue every time. Changing the number or order of the
  // hues would recolour existing kinds.
  const int hue = kHues[fnv1a(type) % std::size(kHues)];
  return "hue-rotate(" + std::to_string(hue) + "deg) saturate(1.28) brightness(1.03) contrast(1.02)";
}

// Dims red most and blue least, then adds a share of the brightest channel: opaque white becomes
// (168, 191, 235). Alpha is kept, and fully transparent pixels return unchanged.
std::array<uint8_t, 4> actorNightTintPixel(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  if (a == 0) return {r, g, b, a};
  const double m = std::max({r, g, b});
  const auto channel = [](double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); };
  return {channel(0.62 * r + 0.04 * m), channel(0.7 * g + 0.05 * m), channel(0.82 * b + 0.1 * m), a};
}

namespace {

// Compares whole space-separated tokens, so a longer class that merely contains the name doesn't
// match. The last token has no space after it; there the search result is cut to the string's end.
bool hasClassToken(std::string_view classes, std::string_view token) {
  size_t at = 0;
  while (at < classes.size()) {
    const size_t end = std::min(classes.find(' ', at), classes.size());
    if (classes.substr(at, end - at) == token) return true;
    at = end + 1;
  }
  return false;
}

bool blocksByItself(const PageElementFacts& el) {
  constexpr std::string_view kWindowClasses[] = {"qwib-hud-container", "chest-opening-window", "quest-merchant-window",
                                                 "parrot-forge-window", "parrot-reqwib-window"};
  for (std::string_view cls : kWindowClasses) {
    if (hasClassToken(el.classes, cls)) return true;
  }
  if (el.id == "admin-interface" || el.id == "settings-modal" || el.id == "game-tooltip") return true;
  if (el.tag == "button" || el.tag == "input" || el.tag == "select" || el.tag == "textarea") return true;
  return el.role == "dialog" || el.blocksWorldHover;
}

}  // namespace

// A blocking element anywhere in the chain wins, even when the front one is the canvas. After
// that, the bare canvas or game area lets hover through, while any other front element blocks only
// if the game area comes later in the chain.
bool pageInterfaceBlocksWorldHover(std::span<const PageElementFacts> chain) {
  if (chain.empty()) return false;
  const PageElementFacts& top = chain.front();
  for (const PageElementFacts& el : chain) {
    if (blocksByItself(el)) return true;
  }
  if (top.id == "game-canvas" || top.id == "game-area") return false;
  for (size_t i = 1; i < chain.size(); ++i) {
    if (chain[i].id == "game-area") return true;
  }
  return false;
}

// Splits the height into five equal bands, 1 at the top: from 0 to 500, y 250 falls in band 3. A
// point on the bottom edge would come out as 6, so the clamp brings it back to 5. An empty or
// inverted span gives 1.
int enemyDepthTier(double spawnY, double top, double bottom) {
  const double span = bottom - top;
  if (!(span > 0)) return 1;
  const int band = static_cast<int>(std::floor((spawnY - top) / span * 5)) + 1;
  return std::clamp(band, 1, 5);
}

bool showsAggroMark(std::string_view type) {
  return type == "twig-blight" || type == "cobra" || type == "ghoul" || type == "harpy" || type == "flower-monster";
}

// Either test is enough: an active enemy near the parrot, or a target point near it. The second
// also holds for an idle enemy. Bosses use longer distances for both, and dead, hidden or
// respawning enemies signal nothing.
bool signalsAggression(const DungeonEnemy& e, double parrotX, double parrotY) {
  if (!e.isAlive() || e.state == EnemyState::Hide || e.state == EnemyState::Respawn) return false;
  const bool active = e.state == EnemyState::Move || e.state == EnemyState::Walk || e.state == EnemyState::Attack ||
                      e.state == EnemyState::Hitting;
  const double reach = e.isBoss ? 460 : 340, targetReach = e.isBoss ? 230 : 180;
  if (active && std::hypot(e.x - parrotX, e.y - parrotY) <= reach) return true;
  return std::hypot(e.targetX - parrotX, e.targetY - parrotY) <= targetReach;
}

// Takes the largest value that still fits, over and over. Having pairs such as CM and IV in the
// descending table is what makes this work: 1994 gives MCMXCIV. Zero and negative numbers give an
// empty text.
std::string toRomanNumeral(int n) {
  static constexpr std::pair<int, const char*> kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"},
                                                              {100, "C"},  {90, "XC"},  {50, "L"},  {40, "XL"},
                                                              {10, "X"},   {9, "IX"},   {5, "V"},   {4, "IV"},
                                                              {1, "I"}};
  std::string out;
  for (const auto& [value, text] : kNumerals) {
    while (n >= value) {
      out += text;
      n -= value;
    }
  }
  return out;
}

// Rounds up, so 59.2 seconds reads "1:00" and "0:00" appears only once no time is left. Negative
// values and NaN also read "0:00".
std::string respawnClock(double seconds) {
  const long total = seconds > 0 ? static_cast<long>(std::ceil(seconds)) : 0;
  const long s = total % 60;
  return std::to_string(total / 60) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace qwib
