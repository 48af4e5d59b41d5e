#pragma once
// The pinned trackers column in the game area: the next-rod tracker, the pinned
// fish-market contracts and the pinned quests, in that order. Their features give
// the cards; the column exists only while one of them does, and a card is rebuilt
// only when its signature changes.
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "game/browser/markup.h"

namespace qwib {

class Dom;

struct PinnedTracker {
  std::function<bool()> present;
  std::function<std::string()> signature;
  std::function<Markup()> markup;
  std::function<void()> afterRebuild;  // once its markup was set (optional)
};

class PinnedTrackersColumn {
 public:
  static constexpr std::string_view kColumnId = "pinned-trackers-column";
  static constexpr std::array<std::string_view, 3> kTrackerIds{
      "pinned-next-rod-tracker", "pinned-fish-market-contract-tracker", "pinned-expedition-quest-tracker"};

  // onCreated: the column was just added (the stack layout places it).
  PinnedTrackersColumn(Dom& dom, std::function<void()> onCreated);

  // slot 0, 1 or 2 as kTrackerIds; another slot is ignored.
  void connect(size_t slot, PinnedTracker tracker);
  void render(std::string_view parentId = "game-area");
  bool isPresent(size_t slot) const { return slot < shown_.size() && shown_[slot]; }

 private:
  Dom& dom_;
  std::function<void()> onCreated_;
  std::array<PinnedTracker, 3> trackers_;
  std::array<bool, 3> shown_{};
  std::array<std::string, 3> signatures_;
};

}  // namespace qwib
