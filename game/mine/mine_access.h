#pragma once
// The way into the mine: when the floor-one entrance can be broken, what an old save
// shows of the mine, when the treasure room opens, the zoom the mine's rooms reset
// to and how long that reset is held.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "game/parrot/equipment_stats.h"

namespace qwib {

struct MineState;
struct ResourcesState;

inline constexpr int kMineAccessSecretRoom = 17;
inline constexpr int kMineAccessMineRoom = 25;
inline constexpr int kMineAccessTreasureRoom = 26;

struct MineEntranceFacts {
  bool opened = false;
  double parrotReqwibs = 0;
  // The three starter pieces: beak, armor, aura.
  std::array<EquipmentStep, 3> equipment{};
};
// Closed, the parrot has two reqwibs, and every piece is epic V or legendary.
bool canBreakFloorOneMineEntrance(const MineEntranceFacts& facts);

// A save from before the entrance flag existed, with anything mined: brute ore (or its
// old currencies), earned ore, an area, a crow track, a mine shop level above 1, crow
// level, XP or reqwibs, or any mine-tree node. The levels are (id, level) pairs of
// `state.upgrades` and `state.sunflowerUpgrades`.
bool mineShowsProgress(const MineState& mine, const ResourcesState& resources,
                       std::span<const std::pair<std::string, double>> shopLevels,
                       std::span<const std::pair<std::string, double>> nodeLevels);

// The treasure room opens with the entrance and the first giant beaten.
bool isMineTreasureRoomUnlocked(bool entranceOpened, double highestArea);

// Whether a move between maps resets the zoom: into the mine room or the treasure
// room, or back to the secret room from either.
bool mineMoveResetsZoom(int fromMap, int toMap);
// The rooms whose zoom the reset holds (any other map ends the hold).
bool isMineZoomRoom(int mapId);

struct MineZoomReset {
  double zoom = 1;
  double clampMin = 1;  // the minimum the reset clamps to (the stored one stays for the secret room)
  bool setsMinZoom = false;
  bool dropsPan = false;
};
// The reset of a room on a logical screen; nullopt for any other map.
std::optional<MineZoomReset> mineRoomZoomReset(int mapId, double screenW, double screenH);

// The hold after a reset: until it runs out every step applies the reset again, so that
// the map transition cannot undo it. It runs on the steps' game time, so a page driven by
// advanceTime sees it end as a played one does.
class MineRoomZoomHold {
 public:
  void begin(double holdMs);
  // One step of `dtMs` on `mapId`: true while the reset is to be applied again; another
  // map ends the hold at once.
  bool step(double dtMs, int mapId);
  void end() { leftMs_ = 0; }
  bool active() const { return leftMs_ > 0; }

 private:
  double leftMs_ = 0;
};

inline constexpr double kMineRoomZoomHoldMs = 700;


}  // namespace qwib
