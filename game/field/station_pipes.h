#pragma once
// The pipes between the field's cards: which station joins which, and each
// pipe's right-angled route between the two cards' facing edges.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/field/upgrade_station.h"

namespace qwib {

struct PipeConnection {
  std::string parentId, childId;
  std::vector<Vec2> points;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // the route's bounds widened by 14
};

// The route from parent to child: vertical between cards stacked within 4 px,
// else out of the facing side to the middle, across, and in; the archivist tree
// unlock is entered from its side after a drop from the parent's bottom; four pairs of
// the echo tree take fixed shapes around their neighbours.
std::vector<Vec2> pipeRoute(const UpgradeStation& parent, const UpgradeStation& child);

// Every station after the first with a catalogue row joins each parent that has a
// station (the spirit chain joins itself in line); a station without parents joins
// the first one. Each pair once; Flock Memory and the grove's last node stay unjoined.
std::vector<PipeConnection> buildPipeConnections(
    const std::vector<UpgradeStation>& stations, const std::function<bool(std::string_view)>& hasRow,
    const std::function<std::vector<std::string>(std::string_view)>& parentsOf);

}  // namespace qwib
