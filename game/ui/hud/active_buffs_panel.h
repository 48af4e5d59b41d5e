#pragma once
// The active-buffs panel the buffs dock shows: the active fish buffs, newest
// first, then the fish-market contract buffs. Rebuilt only when its lines change.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

class Dom;

struct ActiveFishBuff {
  std::string name;
  std::string description;
  std::string rarityColour;
  bool shiny = false;
  double startedAt = 0;  // newest first
  double remainingMs = 0;
};

struct ActiveContractBuff {
  std::string label;
  std::string type;
  double value = 0;  // the multiplier is 1 + value
  double expiresAt = 0;
  double remainingMs = 0;
};

// "EXPIRED" at 0 (or below, or unreadable), else whole minutes rounded up: "1h 05m", "42m".
std::string formatBuffTimeLeft(double remainingMs);
// "x" and 1 + value, one decimal from 10 up, else two, trailing zeros cut: "x1.5", "x12.3", "x2".
std::string formatContractMultiplier(double value);

class ActiveBuffsPanel {
 public:
  static constexpr std::string_view kShinyColour = "#ffd700";

  // setBadge: the dock's badge (the line count; 0 hides it).
  ActiveBuffsPanel(Dom& dom, std::function<void(int count)> setBadge);

  // Writes the panel into the container; nothing when the lines, their count and
  // the accent are what it last wrote there.
  void render(std::string_view containerId, std::vector<ActiveFishBuff> fish, std::vector<ActiveContractBuff> contracts,
              std::string_view accent);

 private:
  Dom& dom_;
  std::function<void(int)> setBadge_;
  std::string lastContainer_;
  std::string lastSignature_;
};

}  // namespace qwib
