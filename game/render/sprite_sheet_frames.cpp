/*
 * Holds the table that says how each sprite sheet is cut into named animations, and the builders
 * that apply it. A spec is found by its field name, and its slicing tells which builder suits: one
 * works from the sheet's pixel size, the other from parsed atlas metadata. Both walk the spec's
 * lists in table order and store each result by name; in the first, a later list can draw on an
 * earlier one. With no atlas, the list names are still there, with empty frames. One sheet is
 * handled apart, by tags instead of the table.
 */
#include "game/render/sprite_sheet_frames.h"

#include <algorithm>

#include "game/render/sprite_grid.h"

namespace qwib {

namespace {

// Grid and cell lists: row, first column, last column (grid) or count (cells), ms.
constexpr FrameListSpec G(const char* name, int row, int first, int last, double ms) {
  // The four helpers fill one struct, and the builder decides what its numbers mean: the fourth
  // field is an inclusive last column here, a cell count for C and an inclusive list index for D.
  return {name, row, first, last, ms, nullptr, 0, nullptr};
}
constexpr FrameListSpec C(const char* name, int row, int first, int count, double ms) {
  return {name, row, first, count, ms, nullptr, 0, nullptr};
}
// Atlas lists: the text member names contain, and how many to keep (0: all).
constexpr FrameListSpec T(const char* name, const char* tag, int count = 0) {
  // The duration stays 0 because atlas frames bring their own from the JSON; the atlas builder
  // does not read ms.
  return {name, 0, 0, 0, 0, tag, count, nullptr};
}
// A list cut from another list of the same sheet.
constexpr FrameListSpec D(const char* name, const char* from, int first, int last, double ms) {
  // first and last are indexes into the source list, counted from 0, both included. The source
  // must stand earlier in the array, as the builder looks it up among the lists already made;
  // otherwise the cut comes out empty.
  return {name, 0, first, last, ms, nullptr, 0, from};
}

// undergroundIdle takes columns 1 to 3 of row 4 and emerge takes columns 4 to 8, so one run of
// emerge is five frames of 90 ms, 450 ms in all.
constexpr FrameListSpec kFlowerMonsterLists[] = {G("idle", 1, 1, 4, 130), G("run", 2, 1, 8, 90),
                                                 G("undergroundIdle", 4, 1, 3, 160), G("emerge", 4, 4, 8, 90),
                                                 G("death", 5, 1, 1, 180)};
// The death list asks for column 8, but both sheets that use this table have 7 columns and are
// capped, so it gives seven frames.
constexpr FrameListSpec kHarpyLists[] = {G("idle", 1, 1, 5, 120), G("attack", 3, 1, 5, 90), G("damage", 4, 1, 5, 95),
                                         G("death", 5, 1, 8, 95)};
constexpr FrameListSpec kCobraLists[] = {G("idle", 1, 1, 8, 120), G("move", 2, 1, 8, 95), G("attack", 3, 1, 5, 95),
                                         G("damage", 4, 1, 4, 100), G("death", 5, 1, 6, 100)};
constexpr FrameListSpec kGhoulLists[] = {G("idle", 1, 1, 4, 120), G("move", 2, 1, 8, 95), G("attack", 3, 1, 5, 95),
                                         G("damage", 4, 1, 4, 100), G("death", 5, 1, 6, 100)};
constexpr FrameListSpec kSkeletonWarriorLists[] = {G("idle", 1, 1, 10, 110), G("move", 2, 1, 5, 95),
                                                   G("attack", 3, 1, 10, 90), G("damage", 4, 1, 5, 100),
                                                   G("death", 5, 1, 10, 95)};
constexpr FrameListSpec kMummyLists[] = {G("idle", 1, 1, 3, 120), G("move", 2, 1, 5, 95), G("attack", 3, 1, 6, 95),
                                         G("damage", 4, 1, 4, 100), G("death", 5, 1, 5, 100)};
constexpr FrameListSpec kAnubisWarriorLists[] = {
    G("idle", 1, 1, 4, 120),   G("move", 2, 1, 8, 95),   G("attackRange", 3, 1, 5, 95), G("attackClose", 4, 1, 4, 100),
    G("damage", 5, 1, 4, 100), G("death", 6, 1, 5, 100), G("rangeEffect", 7, 1, 6, 90)};
constexpr FrameListSpec kFishfolkArchpriestLists[] = {G("idle", 1, 1, 4, 120),   G("move", 2, 1, 4, 95),
                                                      G("attack", 3, 1, 7, 90),  G("heal", 4, 1, 9, 90),
                                                      G("damage", 5, 1, 4, 100), G("death", 6, 1, 4, 105)};
constexpr FrameListSpec kFishfolkWhipeLists[] = {G("idle", 1, 1, 4, 120), G("move", 2, 1, 8, 95),
                                                 G("attack", 3, 1, 7, 92), G("damage", 4, 1, 4, 100),
                                                 G("death", 5, 1, 4, 105)};
constexpr FrameListSpec kFishfolkInkbenderLists[] = {G("idle", 1, 1, 8, 118), G("move", 2, 1, 8, 94),
                                                     G("damage", 3, 1, 6, 98), G("death", 4, 1, 8, 102),
                                                     G("attack", 5, 1, 16, 86)};
constexpr FrameListSpec kFishfolkBruteLists[] = {G("idle", 1, 1, 4, 118),   G("taunt", 2, 1, 5, 96),
                                                 G("move", 3, 1, 8, 94),    G("attack", 4, 1, 8, 90),
                                                 G("damage", 5, 1, 4, 100), G("death", 6, 1, 6, 105)};
constexpr FrameListSpec kFishfolkHorrorLists[] = {G("idle", 1, 1, 8, 118), G("move", 2, 1, 8, 94),
                                                  G("attack", 3, 1, 8, 90), G("damage", 4, 1, 5, 98),
                                                  G("death", 5, 1, 11, 104)};
constexpr FrameListSpec kFishfolkPugilistLists[] = {
    G("idle", 1, 1, 8, 118),  G("move", 2, 1, 8, 94),    G("attackLeft", 3, 1, 6, 90), G("attackRight", 4, 1, 6, 90),
    G("charge", 5, 1, 8, 92), G("release", 6, 1, 8, 88), G("damage", 7, 1, 4, 98),     G("death", 8, 1, 8, 104)};
constexpr FrameListSpec kSeaHorrorLists[] = {G("idle", 1, 1, 8, 118), G("move", 2, 1, 8, 94), G("attack", 3, 1, 8, 90),
                                             G("death", 4, 1, 8, 102)};
constexpr FrameListSpec kSeaGramlinLists[] = {G("idle", 1, 1, 16, 112), G("move", 2, 1, 8, 92),
                                              G("attack", 3, 1, 8, 90), G("damage", 4, 1, 4, 96),
                                              G("death", 5, 1, 5, 102)};
constexpr FrameListSpec kElementalLists[] = {G("idle", 1, 1, 8, 114),  G("move", 2, 1, 8, 92),
                                             G("attack", 3, 1, 8, 90), G("damage", 4, 1, 4, 98),
                                             G("death", 5, 1, 8, 102), G("special", 6, 1, 8, 84)};
// idle and move cut the same five cells of row 1 and differ only in pace: one round takes 570 ms
// for idle and 480 ms for move.
constexpr FrameListSpec kFrostWispLists[] = {G("idle", 1, 1, 5, 114),  G("move", 1, 1, 5, 96),
                                             G("attack", 2, 1, 8, 90), G("damage", 3, 1, 4, 98),
                                             G("death", 4, 1, 7, 102), G("respawn", 5, 1, 5, 96)};
// The lists end at row 7, but the sheet is declared with 14 rows because the cell height is the
// sheet height divided by that count. Lowering it to 7 would double the height of the cells.
constexpr FrameListSpec kGhostLists[] = {
    G("idle", 1, 1, 7, 114),    G("move", 2, 1, 7, 92),   G("turnBack", 3, 1, 9, 78), G("attack", 4, 1, 8, 88),
    G("respawn", 5, 1, 10, 92), G("damage", 6, 1, 5, 92), G("death", 7, 1, 9, 98)};
constexpr FrameListSpec kArcticWhisperLists[] = {G("idle", 1, 1, 8, 114), G("move", 2, 1, 4, 96),
                                                 G("attack", 3, 1, 8, 92), G("damage", 4, 1, 4, 98),
                                                 G("death", 5, 1, 4, 104)};
constexpr FrameListSpec kFrostySlimeLists[] = {G("idle", 1, 1, 8, 114), G("move", 2, 1, 8, 96),
                                               G("attack", 4, 1, 16, 90), G("damage", 5, 1, 8, 98),
                                               G("death", 7, 1, 9, 104)};
constexpr FrameListSpec kFrozyCubeLists[] = {G("idle", 1, 1, 8, 114), G("move", 3, 1, 8, 96), G("attack", 5, 1, 8, 92),
                                             G("damage", 8, 1, 6, 98), G("death", 10, 1, 6, 104)};
constexpr FrameListSpec kIceFireGuardianLists[] = {G("idle", 1, 1, 8, 114), G("move", 2, 1, 8, 96),
                                                   G("attack", 3, 1, 6, 92), G("damage", 6, 1, 4, 98),
                                                   G("death", 7, 1, 8, 104)};
constexpr FrameListSpec kWitchLists[] = {G("idle", 1, 1, 4, 120), G("move", 2, 1, 8, 95), G("attack", 3, 1, 8, 95),
                                         G("damage", 4, 1, 4, 100), G("death", 5, 1, 10, 95)};
constexpr FrameListSpec kHellCritterLists[] = {C("idle", 0, 0, 5, 120),  C("move", 1, 0, 8, 92),
                                               C("attack", 2, 0, 5, 88), C("playfulJumping", 3, 0, 8, 110),
                                               C("damage", 4, 0, 5, 94), C("death", 5, 0, 4, 100)};
// Three lists share row 5. projectileAppear takes cells 0 to 2, projectile holds cell 2 by itself
// and projectileHit takes cells 3 to 6, so the projectile's single image is the last one of its
// appearance.
constexpr FrameListSpec kImpLists[] = {C("idle", 0, 0, 7, 120),      C("move", 1, 0, 8, 92),
                                       C("attack", 2, 0, 6, 88),     C("damage", 3, 0, 4, 96),
                                       C("death", 4, 0, 6, 100),     C("projectileAppear", 5, 0, 3, 60),
                                       C("projectile", 5, 2, 1, 70), C("projectileHit", 5, 3, 4, 70)};
constexpr FrameListSpec kCacodaemonLists[] = {C("idle", 0, 0, 6, 120), C("charge", 1, 0, 6, 100),
                                              C("damage", 2, 0, 4, 96), C("death", 3, 0, 8, 100)};
// The cultist's death is part of its ritual: the ritual list's frames 3 to 7 (counted from 0 in
// that list). This game-field table's numbering holds over the sheet list's "2 to 6".
constexpr FrameListSpec kCultistLists[] = {C("idle", 0, 0, 4, 130),   C("move", 1, 0, 5, 100),
                                           C("ritual", 2, 0, 9, 105), C("sacrifice", 3, 0, 6, 165),
                                           C("damage", 4, 0, 4, 100), D("death", "ritual", 3, 7, 110)};
constexpr FrameListSpec kCultistBruteLists[] = {C("idle", 0, 0, 4, 125), C("move", 1, 0, 5, 98),
                                                C("attack", 2, 0, 6, 90), C("damage", 3, 0, 4, 100),
                                                C("death", 4, 0, 5, 105)};
constexpr FrameListSpec kCultistHorrorLists[] = {
    C("transform", 0, 0, 16, 140), C("idle", 1, 0, 16, 125),   C("move", 2, 0, 4, 95),    C("damage", 3, 0, 5, 100),
    C("death", 4, 0, 10, 100),     C("attack1", 5, 0, 12, 90), C("attack2", 6, 0, 12, 90)};

// The text is matched as an exact, case-sensitive piece of the member name. The brackets matter:
// they keep "(Idle)" from matching a longer label that merely contains the word.
constexpr FrameListSpec kMaskedForestSpiritLists[] = {T("idle", "(Idle)"),     T("move", "(Movement)"),
                                                      T("scared", "(Scared)"), T("hide", "(Hide)"),
                                                      T("damage", "(Damage)"), T("death", "(Death)")};
constexpr FrameListSpec kTwigBlightLists[] = {T("idle", "(Idle)"), T("walk", "(Walk)"), T("hitting", "(Hitting)"),
                                              T("damage", "(Damage)"), T("death", "(Death)")};
// The names carry the creature because a plain "(Idle)" would match both "Giant Fly (Idle)" and
// "Mini Fly (Idle)" and mix two animations in one list.
constexpr FrameListSpec kGiantFlyLists[] = {T("idle", "Giant Fly (Idle)"), T("attack", "Giant Fly (Attack)"),
                                            T("damage", "Giant Fly (Damage)"), T("death", "Giant Fly (Death)"),
                                            T("miniFly", "Mini Fly (Idle)")};
// A count keeps the lowest numbered frames, here seven for damage and six for death. A sheet with
// fewer gives a shorter list without an error, as only an empty result can throw.
constexpr FrameListSpec kFrogfolkWizardLists[] = {T("idle", "(Idle)"), T("move", "(Movement)"), T("attack", "(Attack)"),
                                                  T("damage", "(Damage)", 7), T("death", "(Death)", 6)};
constexpr FrameListSpec kFrogfolkBruteLists[] = {T("idle", "(Idle)"), T("move", "(Movement)", 6),
                                                 T("attack", "(Attack)"), T("damage", "(Damage)", 4),
                                                 T("death", "(Death)")};
constexpr FrameListSpec kFrogfolkChieftainLists[] = {T("idle", "(Idle)"), T("move", "(Movement)"),
                                                     T("attack", "(Attack)"), T("damage", "(Damage)", 4),
                                                     T("death", "(Death)")};
// The coffin opening keeps its first 12 frames as the game-field table says (the sheet list keeps
// them all).
constexpr FrameListSpec kAnubisLists[] = {T("idle", "(Idle)", 6),
                                          T("leftArmRaised", "(Left Arm Raised)", 6),
                                          T("rightArmRaised", "(Right Arm Raised)", 6),
                                          T("leftSwing", "(Left Swing)", 6),
                                          T("rightSwing", "(Right Swing)", 6),
                                          T("damage", "(Damage)", 6),
                                          T("appear", "(Appear)", 6),
                                          T("ankh", "(Ankh)", 6),
                                          T("ankhMovement", "(Ankh Movement)", 6),
                                          T("death", "(Death)", 9),
                                          T("ankhAppear", "(Ankh Appear)", 9),
                                          T("ankhHit", "(Ankh Hit)", 4),
                                          T("coffinEmerge", "(Coffin Emerge)", 12),
                                          T("coffinOpen", "(Coffin Open)", 12)};
constexpr FrameListSpec kSacrificeMageLists[] = {T("idle", "(Idle)"), T("cast", "(Cast)")};
// "(Doppelganger - Transform)" is not a piece of "(Doppelganger - Transform Back)", so the two
// lists stay apart. Hyphens and spaces must match the member names exactly; labels with and
// without a hyphen both occur here.
constexpr FrameListSpec kDoppelgangerLists[] = {T("girlIdle", "(Girl - Idle)"),
                                                T("girlMove", "(Girl - Movement)"),
                                                T("girlTransform", "(Girl - Transform)"),
                                                T("girlCry", "(Girl - Cry)"),
                                                T("idle", "(Doppelganger Idle)"),
                                                T("move", "(Doppelganger Movement)", 6),
                                                T("attack", "(Doppelganger Attack)"),
                                                T("damage", "(Doppelganger Damage)", 4),
                                                T("death", "(Doppelganger Death)"),
                                                T("transform", "(Doppelganger - Transform)"),
                                                T("transformBack", "(Doppelganger - Transform Back)")};
constexpr FrameListSpec kBlackPuddingLists[] = {T("idle", "(Idle)"),     T("move", "(Movement)"),
                                                T("attack", "(Attack)"), T("attack2", "(Attack2)"),
                                                T("damage", "(Damage)"), T("death", "(Death)")};
constexpr FrameListSpec kGiantBlackPuddingLists[] = {
    T("respawn", "(Emerge)"),   T("idle", "(Idle)"),     T("move", "(Movement)"), T("attack", "(Attack)"),
    T("attack2", "(Attack 2)"), T("damage", "(Damage)"), T("death", "(Death)")};

// Each entry gives the field name used for lookup, the slicing, columns, rows, whether the last
// column is capped, the cell size and the lists. Numbers that a slicing does not use are 0, and
// the cap has an effect only for Grid. Leaving flowerMonsterFrames uncapped makes no difference to
// the lists it has, as none of them passes column 8.
constexpr SheetFramesSpec kSheetFrameSpecs[] = {
    {"flowerMonsterFrames", FrameSlicing::Grid, 8, 5, false, 0, kFlowerMonsterLists},
    {"harpyFrames", FrameSlicing::Grid, 7, 5, true, 0, kHarpyLists},
    {"iceHarpyFrames", FrameSlicing::Grid, 7, 5, true, 0, kHarpyLists},
    {"cobraFrames", FrameSlicing::Grid, 8, 5, true, 0, kCobraLists},
    {"ghoulFrames", FrameSlicing::Grid, 8, 5, true, 0, kGhoulLists},
    {"skeletonWarriorFrames", FrameSlicing::Grid, 10, 10, true, 0, kSkeletonWarriorLists},
    {"mummyFrames", FrameSlicing::Grid, 6, 9, true, 0, kMummyLists},
    {"anubisWarriorFrames", FrameSlicing::Grid, 8, 7, true, 0, kAnubisWarriorLists},
    {"fishfolkArchpriestFrames", FrameSlicing::Grid, 9, 6, true, 0, kFishfolkArchpriestLists},
    {"fishfolkWhipeFrames", FrameSlicing::Grid, 8, 5, true, 0, kFishfolkWhipeLists},
    {"fishfolkInkbenderFrames", FrameSlicing::Grid, 16, 5, true, 0, kFishfolkInkbenderLists},
    {"fishfolkBruteFrames", FrameSlicing::Grid, 8, 6, true, 0, kFishfolkBruteLists},
    {"fishfolkHorrorFrames", FrameSlicing::Grid, 11, 5, true, 0, kFishfolkHorrorLists},
    {"fishfolkPugilistFrames", FrameSlicing::Grid, 8, 8, true, 0, kFishfolkPugilistLists},
    {"seaHorrorFrames", FrameSlicing::Grid, 8, 4, true, 0, kSeaHorrorLists},
    {"seaGramlinFrames", FrameSlicing::Grid, 16, 5, true, 0, kSeaGramlinLists},
    {"elementalFrames", FrameSlicing::Grid, 8, 6, true, 0, kElementalLists},
    {"frostWispFrames", FrameSlicing::Grid, 8, 5, true, 0, kFrostWispLists},
    {"ghostFrames", FrameSlicing::Grid, 10, 14, true, 0, kGhostLists},
    {"arcticWhisperFrames", FrameSlicing::Grid, 8, 5, true, 0, kArcticWhisperLists},
    {"frostySlimeFrames", FrameSlicing::Grid, 16, 7, true, 0, kFrostySlimeLists},
    {"frozyCubeFrames", FrameSlicing::Grid, 8, 10, true, 0, kFrozyCubeLists},
    {"iceFireGuardianFrames", FrameSlicing::Grid, 16, 7, true, 0, kIceFireGuardianLists},
    {"witchFrames", FrameSlicing::Grid, 10, 6, true, 0, kWitchLists},
    {"hellCritterFrames", FrameSlicing::Cells, 0, 0, true, 32, kHellCritterLists},
    {"impFrames", FrameSlicing::Cells, 0, 0, true, 32, kImpLists},
    {"cacodaemonFrames", FrameSlicing::Cells, 0, 0, true, 64, kCacodaemonLists},
    {"cultistFrames", FrameSlicing::Cells, 0, 0, true, 32, kCultistLists},
    {"cultistBruteFrames", FrameSlicing::Cells, 0, 0, true, 32, kCultistBruteLists},
    {"cultistHorrorFrames", FrameSlicing::Cells, 0, 0, true, 96, kCultistHorrorLists},
    {"maskedForestSpiritFrames", FrameSlicing::Atlas, 0, 0, true, 0, kMaskedForestSpiritLists},
    {"twigBlightFrames", FrameSlicing::Atlas, 0, 0, true, 0, kTwigBlightLists},
    {"giantFlyFrames", FrameSlicing::Atlas, 0, 0, true, 0, kGiantFlyLists},
    {"frogfolkWizardFrames", FrameSlicing::Atlas, 0, 0, true, 0, kFrogfolkWizardLists},
    {"frogfolkBruteFrames", FrameSlicing::Atlas, 0, 0, true, 0, kFrogfolkBruteLists},
    {"frogfolkChieftainFrames", FrameSlicing::Atlas, 0, 0, true, 0, kFrogfolkChieftainLists},
    {"anubisFrames", FrameSlicing::Atlas, 0, 0, true, 0, kAnubisLists},
    {"sacrificeMageFrames", FrameSlicing::Atlas, 0, 0, true, 0, kSacrificeMageLists},
    {"doppelgangerFrames", FrameSlicing::Atlas, 0, 0, true, 0, kDoppelgangerLists},
    {"blackPuddingFrames", FrameSlicing::Atlas, 0, 0, true, 0, kBlackPuddingLists},
    {"giantBlackPuddingFrames", FrameSlicing::Atlas, 0, 0, true, 0, kGiantBlackPuddingLists},
};

// operator[] returns a reference, so the list given for unknown names must outlive the call; this
// static one does, and being const it can be shared.
const FrameList& emptyFrameList() {
  static const FrameList kEmpty;
  return kEmpty;
}

// Copies each rectangle and replaces its duration. Indexes outside the source are dropped, so 3 to
// 7 of a five-frame list gives two frames, and an empty source gives none.
FrameList derive(const FrameList& from, int first, int last, double ms) {
  FrameList out;
  for (int i = std::max(0, first); i <= last && i < static_cast<int>(from.size()); ++i) {
    out.push_back(from[i]);
    out.back().duration = ms;
  }
  return out;
}

}  // namespace

// Keeps names unique: setting a known name replaces its frames and leaves the entry in its place,
// while a new name goes to the end.
void SheetFrameLists::set(std::string name, FrameList frames) {
  for (auto& [n, f] : lists_) {
    if (n == name) {
      f = std::move(frames);
      return;
    }
  }
  lists_.emplace_back(std::move(name), std::move(frames));
}

// Looks up without adding. An unknown name and a list that is empty look alike to the caller.
const FrameList& SheetFrameLists::operator[](std::string_view name) const {
  for (const auto& [n, f] : lists_) {
    if (n == name) return f;
  }
  return emptyFrameList();
}

std::span<const SheetFramesSpec> sheetFrameSpecs() { return kSheetFrameSpecs; }

// The comparison is exact, letter case included. Null means there is no such field; otherwise the
// pointer leads into the static table and must not be freed.
const SheetFramesSpec* findSheetFrameSpec(std::string_view field) {
  for (const SheetFramesSpec& s : kSheetFrameSpecs) {
    if (field == s.field) return &s;
  }
  return nullptr;
}

// Registers every name of the spec with an empty list, so a sheet that failed has the same names
// as one that loaded.
SheetFrameLists emptyFrameLists(const SheetFramesSpec& spec) {
  SheetFrameLists out;
  for (const FrameListSpec& l : spec.lists) out.set(l.name, {});
  return out;
}

SheetFrameLists buildSlicedFrameLists(const SheetFramesSpec& spec, int sheetWidth, int sheetHeight) {
  SheetFrameLists out;
  const SpriteGrid grid{sheetWidth, sheetHeight, spec.columns, spec.rows, spec.capLastColumn};
  for (const FrameListSpec& l : spec.lists) {
    // Tested first because a derived list carries row 0 and would otherwise be cut as cells of the
    // top row. derive returns a new list, so nothing refers into out any more when set changes it.
    if (l.derivedFrom) {
      out.set(l.name, derive(out[l.derivedFrom], l.first, l.last, l.ms));
    } else if (spec.slicing == FrameSlicing::Grid) {
      out.set(l.name, gridFrames(grid, l.row, l.first, l.last, l.ms));
    } else if (spec.slicing == FrameSlicing::Cells) {
      out.set(l.name, cellFrames(spec.cellSize, l.row, l.first, l.last, l.ms));
    } else {
      out.set(l.name, {});
    }
  }
  return out;
}

SheetFrameLists buildAtlasFrameLists(const SheetFramesSpec& spec, const SpriteAtlas* atlas, bool required) {
  // A null atlas gives empty lists even when required is true; required only concerns an atlas
  // that was read but lacks matching frames.
  if (!atlas) return emptyFrameLists(spec);
  SheetFrameLists out;
  for (const FrameListSpec& l : spec.lists) {
    if (!l.tag) {
      out.set(l.name, {});
      continue;
    }
    const std::vector<std::string> names{l.tag};
    // 0 in the table means all frames, but an optional holding 0 would keep none, so it is turned
    // into nullopt.
    const std::optional<size_t> count = l.count > 0 ? std::optional<size_t>(l.count) : std::nullopt;
    // When required, the first list without a match throws, and the lists made so far are lost
    // with out.
    out.set(l.name, required ? selectAtlasFrames(*atlas, names, count) : findAtlasFrames(*atlas, names, count));
  }
  return out;
}

// Works from tags rather than member names, so it needs no entry in the spec table and picks
// frames through selectTagFrames. A missing tag leaves its list empty instead of throwing.
SheetFrameLists collaredDoveFrames(const SpriteAtlas* atlas) {
  SheetFrameLists out;
  // This array serves the null case only. Its names must agree with the set calls below, or a
  // failed sheet would offer other lists than a loaded one.
  const char* names[] = {"idle", "walk", "coo", "forage", "takeoff", "fly", "sleep"};
  if (!atlas) {
    for (const char* n : names) out.set(n, {});
    return out;
  }
  out.set("idle", selectTagFrames(*atlas, "Idle"));
  out.set("walk", selectTagFrames(*atlas, "walk"));
  out.set("coo", selectTagFrames(*atlas, "Cooo coooo coo"));
  // "Eat" takes precedence; "Peck" is used only when "Eat" is missing or selects no frames.
  FrameList forage = selectTagFrames(*atlas, "Eat");
  if (forage.empty()) {
    forage = selectTagFrames(*atlas, "Peck", 0);
    const FrameList second = selectTagFrames(*atlas, "Peck", 1);
    // With a single "Peck" tag the second lookup finds that same tag again.
    size_t pecks = 0;
    // Counted with the same A to Z folding as selectTagFrames uses, so the count agrees with the
    // tags it would match.
    for (const AtlasTag& t : atlas->frameTags) {
      std::string lower = t.name;
      for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
      if (lower == "peck") ++pecks;
    }
    // Two tags of 3 and 2 frames give a forage list of 5. Without the check, a lone tag of 3
    // frames would be added twice, making 6.
    if (pecks > 1) forage.insert(forage.end(), second.begin(), second.end());
  }
  out.set("forage", std::move(forage));
  out.set("takeoff", selectTagFrames(*atlas, "Takeoff"));
  // Occurrence 1 asks for the second "Fly" tag; a sheet with a single one yields that one.
  out.set("fly", selectTagFrames(*atlas, "Fly", 1));
  out.set("sleep", selectTagFrames(*atlas, "Sleep"));
  return out;
}

}  // namespace qwib
