#pragma once
// When the floor-9 introduction may run: on a floor-9 arrival it waits, 250 ms at a time and
// at most 32 times, for any dialogue, tutorial or blocking save panel to close; after the
// last retry it gives up without marking itself seen, so the next arrival tries again.
#include <array>
#include <cstddef>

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

// The sequence's times in ms: per character typed (0: a line shows whole), the holds after the
// first, second and last line, the pause after the first, the pans to the archivist and back.
struct FloorNineIntroTimings {
  double charMs, holdMs, gapMs, secondHoldMs, panMs, finalHoldMs, panBackMs;
};
FloorNineIntroTimings floorNineIntroTimings(bool reducedMotion);

// The introduction's timeline in game time. The view goes from the bird to the archivist while
// the first two lines are typed; the last line waits for it to arrive, and after its hold the
// view comes back. The sequence is over when it is back.
class FloorNineIntroSequence {
 public:
  static constexpr int kLines = 3;
  // `lineChars`: the characters (not bytes) of each line, as they are typed.
  FloorNineIntroSequence(const FloorNineIntroTimings& timings, const std::array<size_t, kLines>& lineChars);

  void advance(double ms);
  // The line on screen (0 .. 2) and how many of its characters are typed.
  int line() const;
  size_t typedChars() const;
  // How far the view has gone from the bird to the archivist: 0 .. 1, eased in and out.
  double panWeight() const;
  bool done() const { return elapsed_ >= endAt_; }
  double durationMs() const { return endAt_; }
  // When the view starts back from the archivist.
  double panBackAtMs() const { return panBackAt_; }

 private:
  FloorNineIntroTimings timings_;
  std::array<size_t, kLines> chars_;
  std::array<double, kLines> lineAt_{};
  double panBackAt_ = 0;
  double endAt_ = 0;
  double elapsed_ = 0;
};

}  // namespace qwib
