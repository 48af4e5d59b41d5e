#include "game/expedition/floor_nine_intro.h"

namespace qwib {

FloorNineIntroStep FloorNineIntroGate::attempt(int floor, bool seen, bool blocked) {
  if (floor != 9 || seen) return FloorNineIntroStep::Skip;
  if (!blocked) return FloorNineIntroStep::Run;
  if (retries_ >= MAX_RETRIES) return FloorNineIntroStep::GiveUp;
  ++retries_;
  return FloorNineIntroStep::Retry;
}

FloorNineIntroTimings floorNineIntroTimings(bool reducedMotion) {
  if (reducedMotion) return {40, 250, 250, 350, 300, 180};
  return {38, 1000, 260, 5600, 1500, 1100};
}

}  // namespace qwib
