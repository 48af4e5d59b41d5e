#include "game/field/station_pipes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace qwib {
namespace {

// Echo tree pairs whose plain route would cross a neighbouring card or run along
// another pipe: each takes its own way between the same edges.
enum class EchoRoute {
  UnderTheRow,  // out of the right side, down the gap, across below the row, into the top
  AcrossOver,   // out of the right side, across above the row, down into the top
  DownAndIn,    // out of the bottom, down to the child's middle, into its left side
};
struct FixedEchoPipe {
  std::string_view parent, child;
  EchoRoute route;
};
constexpr FixedEchoPipe kFixedEchoPipes[] = {
    {"d_archivist_echo_chance", "d_archivist_echo_tuning", EchoRoute::UnderTheRow},
    {"d_archivist_echo_value_milestones", "d_archivist_echo_harvest", EchoRoute::AcrossOver},
    {"d_archivist_echo_veil", "d_archivist_echo_deep_memory", EchoRoute::AcrossOver},
    {"d_archivist_echo_near_response", "d_archivist_echo_mycelium", EchoRoute::DownAndIn},
};

// Flock Memory stands far from the last node of the grove, across the whole tree: the
// pair stays unjoined.
bool unjoinedPair(std::string_view parent, std::string_view child) {
  return parent == "d_archivist_echo_flock_memory" && child == "d_archivist_echo_forever";
}

}  // namespace

std::vector<Vec2> pipeRoute(const UpgradeStation& p, const UpgradeStation& c) {
  const double pcx = std::round(p.centreX()), pcy = std::round(p.centreY());
  const double ccx = std::round(c.centreX()), ccy = std::round(c.centreY());
  for (const FixedEchoPipe& fixed : kFixedEchoPipes) {
    if (p.id != fixed.parent || c.id != fixed.child) continue;
    const double right = p.x + p.width;
    switch (fixed.route) {
      case EchoRoute::UnderTheRow: {
        const double gap = std::round((right + c.x) / 2), below = std::round((p.y + p.height + c.y) / 2);
        return {{right, pcy}, {gap, pcy}, {gap, below}, {ccx, below}, {ccx, c.y}};
      }
      case EchoRoute::AcrossOver:
        return {{right, pcy}, {ccx, pcy}, {ccx, c.y}};
      case EchoRoute::DownAndIn:
        return {{pcx, p.y + p.height}, {pcx, ccy}, {c.x, ccy}};
    }
  }
  if (c.id == "d_unlock_archivist_tree" && std::abs(pcx - ccx) > 4) {
    const double side = pcx < ccx ? c.x : c.x + c.width;
    return {{pcx, p.y + p.height}, {pcx, ccy}, {side, ccy}};
  }
  if (std::abs(pcx - ccx) <= 4) {
    const bool down = ccy > pcy;
    const double from = down ? p.y + p.height : p.y;
    const double to = down ? c.y : c.y + c.height;
    const double mid = std::round((from + to) / 2);
    return {{pcx, from}, {pcx, mid}, {ccx, mid}, {ccx, to}};
  }
  const bool right = ccx > pcx;
  const double from = right ? p.x + p.width : p.x;
  const double to = right ? c.x : c.x + c.width;
  const double mid = std::round((from + to) / 2);
  return {{from, pcy}, {mid, pcy}, {mid, ccy}, {to, ccy}};
}

std::vector<PipeConnection> buildPipeConnections(
    const std::vector<UpgradeStation>& stations, const std::function<bool(std::string_view)>& hasRow,
    const std::function<std::vector<std::string>(std::string_view)>& parentsOf) {
  std::vector<PipeConnection> out;
  const UpgradeStation* first = nullptr;
  for (const UpgradeStation& s : stations)
    if (hasRow(s.id)) {
      first = &s;
      break;
    }
  if (!first) return out;
  const auto find = [&](std::string_view id) -> const UpgradeStation* {
    for (const UpgradeStation& s : stations)
      if (s.id == id) return &s;
    return nullptr;
  };
  std::set<std::pair<std::string, std::string>> seen;
  const auto add = [&](const UpgradeStation& p, const UpgradeStation& c) {
    if (!seen.insert({p.id, c.id}).second) return;
    PipeConnection pc{p.id, c.id, pipeRoute(p, c)};
    pc.minX = pc.maxX = pc.points[0].x;
    pc.minY = pc.maxY = pc.points[0].y;
    for (const Vec2& v : pc.points) {
      pc.minX = std::min(pc.minX, v.x);
      pc.maxX = std::max(pc.maxX, v.x);
      pc.minY = std::min(pc.minY, v.y);
      pc.maxY = std::max(pc.maxY, v.y);
    }
    pc.minX -= 14;
    pc.minY -= 14;
    pc.maxX += 14;
    pc.maxY += 14;
    out.push_back(std::move(pc));
  };
  for (const UpgradeStation& s : stations) {
    if (&s == first || !hasRow(s.id)) continue;
    std::vector<std::string> parents;
    if (s.id == "d_spirit_shell") {
      parents = {"d_spirit_scouting"};
    } else if (s.id == "d_spirit_momentum") {
      parents = {"d_spirit_shell"};
    } else {
      parents = parentsOf(s.id);
    }
    bool joined = false;
    for (const std::string& parent : parents) {
      if (unjoinedPair(parent, s.id)) continue;
      if (const UpgradeStation* p = find(parent)) {
        add(*p, s);
        joined = true;
      }
    }
    if (parents.empty() && !joined && s.id != "d_fish_frenzy") add(*first, s);
  }
  return out;
}

}  // namespace qwib
