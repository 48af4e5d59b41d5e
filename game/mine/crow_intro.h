#pragma once
// The crow's first meeting in the floor-1 secret room: a short scene on game time (it
// advances only by the steps' dt) that interleaves the crow's moves with three typed lines.
// Whatever happens — the end, a line that cannot show, an error — the crow ends idle at
// home facing left, the run resumes and input is cleared.
#include <functional>
#include <string_view>

namespace qwib {

struct QwibsmithState;

class QwibsmithIntroHost {
 public:
  virtual ~QwibsmithIntroHost() = default;
  // Shows line `index` (0..2) and calls `closed` once the reader moved past it; false when
  // the line could not be shown (the scene then ends at once).
  virtual bool showQwibsmithLine(int index, std::function<void()> closed) = 0;
  // The line is still on screen (another dialogue may take the box without closing it).
  virtual bool qwibsmithLineShowing() const = 0;
  // Pauses or resumes the run.
  virtual void setRunPaused(bool paused) = 0;
  // The full-screen blocker over the game during the scene.
  virtual void setInputBlocked(bool blocked) = 0;
  // Drops held keys, click targets and the pigeon's velocity.
  virtual void clearInput() = 0;
  // Sets `hasSeenQwibsmithIntro` and saves at once.
  virtual void markSeenAndSave() = 0;
  virtual void save() = 0;
  virtual double playerX() const = 0;
};

class QwibsmithIntro {
 public:
  static constexpr double kSurpriseDelay = 0.24;
  static constexpr double kFirstLineDelay = 0.52;
  struct Walk {
    double delay, x, y, speed;
  };
  static constexpr Walk kWalks[3] = {{0.1, 1002, 754, 86}, {0.08, 946, 784, 74}, {0.11, 1038, 188, 94}};
  static constexpr double kLineDelays[3] = {kFirstLineDelay, 0.14, 0.1};
  static constexpr std::string_view kLineKeys[3] = {"misc.qwibsmithIntroLine1", "misc.qwibsmithIntroLine2",
                                                    "misc.qwibsmithIntroLine3"};

  // Starts the scene with the crow pecking at its spot, turned to the player. False when
  // one is already running.
  bool start(QwibsmithState& crow, QwibsmithIntroHost& host);
  // Advances the scene's clocks; the crow itself walks and animates in its own update.
  void update(double dt, QwibsmithState& crow);
  // Ends the scene the way a failure does (leaving the room, a reset).
  void stop(QwibsmithState& crow);
  bool active() const { return host_ != nullptr; }

 private:
  enum class Phase { Surprise, WaitLine, Reading, Done };
  void showLine(QwibsmithState& crow);
  void finish(QwibsmithState& crow);

  QwibsmithIntroHost* host_ = nullptr;
  Phase phase_ = Phase::Done;
  int line_ = 0;          // the line being waited for or read
  double clock_ = 0;      // seconds in the current phase
  double walkClock_ = -1; // seconds until the pending walk starts, −1 none
  bool lineClosed_ = false;
  int scene_ = 0;  // tells a late close of an earlier scene's line apart
};

}  // namespace qwib
