#pragma once
// When the floor-9 introduction may run: on a floor-9 arrival it waits, 250 ms at a time and
// at most 32 times, for any dialogue, tutorial or blocking save panel to close; after the
// last retry it gives up without marking itself seen, so the next arrival tries again.
namespace qwib {

enum class FloorNineIntroStep { Run, Retry, GiveUp, Skip };

class FloorNineIntroGate {
 public:
  static constexpr int MAX_RETRIES = 32;
  static constexpr double RETRY_MS = 250;

  // An arrival: the count starts again.
  void arrive() { retries_ = 0; }
  // One try: Skip when it is not floor 9 or was seen, Run when nothing blocks, else Retry
  // until the retries are spent, then GiveUp.
  FloorNineIntroStep attempt(int floor, bool seen, bool blocked);
  int retries() const { return retries_; }

 private:
  int retries_ = 0;
};

// The sequence's times in ms: characters typed, the hold after a line, the pauses, the pans.
struct FloorNineIntroTimings {
  double charMs, holdMs, gapMs, panMs, finalHoldMs, panBackMs;
};
FloorNineIntroTimings floorNineIntroTimings(bool reducedMotion);

}  // namespace qwib
