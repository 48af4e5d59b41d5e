#pragma once
// The "+gain" that rises from a pinned quest card when its count grows: three lanes
// taken in turn, each float removed when its animation ends or 1350 ms at the latest.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/timers.h"

namespace qwib {

class Dom;

class PinnedQuestFloats {
 public:
  static constexpr double kLifeMs = 1350;
  static constexpr int kLanes[] = {-7, 0, 7};

  struct Card {
    std::string elementId;  // the card's element
    std::string questId;
    double current = 0;
  };

  PinnedQuestFloats(Dom& dom, Timers& timers) : dom_(dom), timers_(timers) {}
  ~PinnedQuestFloats();
  PinnedQuestFloats(const PinnedQuestFloats&) = delete;
  PinnedQuestFloats& operator=(const PinnedQuestFloats&) = delete;

  // The cards as just built. A card whose quest counted more than at the last look gets a
  // float (none while `show` is false); a card seen the first time only sets its count.
  void afterRebuild(const std::vector<Card>& cards, bool show);

 private:
  void remove(const std::string& id);

  Dom& dom_;
  Timers& timers_;
  std::map<std::string, double, std::less<>> last_;
  std::map<std::string, Timers::TimerId, std::less<>> live_;
  int lane_ = 0;
  unsigned next_ = 0;
};

}  // namespace qwib
