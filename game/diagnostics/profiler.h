#pragma once
// The built-in profiler: logic ticks, drawn frames and named sections inside
// them over a sliding 10 s window, frame gaps, the display's refresh rate, and a
// text overlay in the canvas corner. Off until toggled (Ctrl+B); while off every
// entry point is one test of a flag, so instrumented code pays almost nothing.
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/base/json.h"

namespace qwib {

class CanvasContext;

struct SampleSummary {
  double avg = 0;
  double p20 = 0;
  double p50 = 0;
  double p95 = 0;
  double p99 = 0;
  double max = 0;
  int longFrames = 0;  // values above the budget
  int count = 0;
};

// A preallocated ring of (timestamp, value) covering the last windowMs.
class SampleWindow {
 public:
  explicit SampleWindow(size_t capacity = 4096, double windowMs = 10000);
  // Negative or non-finite values and non-finite timestamps are ignored.
  void push(double at, double value);
  SampleSummary summary(double now, double budget = std::numeric_limits<double>::infinity()) const;
  void clear() { start_ = count_ = 0; }
  size_t size() const { return count_; }

 private:
  void dropOlderThan(double cutoff);
  std::vector<double> times_;
  std::vector<double> values_;
  size_t start_ = 0;  // the oldest entry
  size_t count_ = 0;
  double windowMs_;
};

// The last save's timings, reported by the save path (Game::save); shown in the
// overlay and the snapshot. workerEnabled: saves go through the serializer's worker.
struct ProfilerSaveTimings {
  double mainThreadMs = 0;
  double storageMs = 0;
  double workerMs = 0;
  double roundTripMs = 0;
  bool workerEnabled = false;
};

// The time away settled by the last load, reported by the game: the timed-buff
// shift, the offline earnings and the first update step after them (negative
// until that step has run).
struct ProfilerCatchUpTimings {
  double awaySeconds = 0;
  double timedBuffShiftMs = 0;
  double offlineEarningsMs = 0;
  double firstTickMs = -1;
  bool measured = false;  // a load has settled time away
};

struct ProfilerSpike {
  struct Section {
    std::string name;
    double selfMs = 0;
  };
  double at = 0;
  double durationMs = 0;
  int subSteps = 0;
  double simulatedMs = 0;
  std::vector<Section> sections;  // by self time, at most 6
};

struct ProfilerSectionRow {
  std::string phase;  // "logic" or "render"
  std::string name;
  SampleSummary summary;
};

struct ProfilerSnapshot {
  int fps = 0;
  double targetFps = 60;
  std::string targetSource = "vsync-estimate";  // or "configured"
  double budgetMs = 1000.0 / 60;
  double windowMs = 10000;
  SampleSummary logic;
  SampleSummary render;
  SampleSummary intervals;
  std::vector<ProfilerSectionRow> sections;
  std::vector<ProfilerSpike> logicSpikes;
  ProfilerSaveTimings save;
  ProfilerCatchUpTimings catchUp;

  Json toJson() const;
};

// What a keydown does to the profiler.
enum class ProfilerKeyAction { None, Toggle, Snapshot };

class Profiler {
 public:
  using Clock = std::function<double()>;  // milliseconds

  static constexpr double kWindowMs = 10000;
  static constexpr double kSpikeMs = 2;
  static constexpr size_t kMaxSpikes = 12;
  static constexpr size_t kSpikeSections = 6;

  // The page's one profiler.
  static Profiler& getInstance();

  // Without a clock, the process's monotonic clock.
  explicit Profiler(Clock clock = {});
  void setClock(Clock clock);
  void setHiddenQuery(std::function<bool()> isHidden) { isHidden_ = std::move(isHidden); }
  void setSaveTimings(const ProfilerSaveTimings& timings) { save_ = timings; }
  void setCatchUpTimings(const ProfilerCatchUpTimings& timings) { catchUp_ = timings; }
  const ProfilerCatchUpTimings& catchUpTimings() const { return catchUp_; }

  void beginLogicFrame() {
    if (enabled_) beginLogic();
  }
  void endLogicFrame() {
    if (enabled_) endPhase(logic_);
  }
  void beginRenderFrame() {
    if (enabled_) beginRender();
  }
  void endRenderFrame() {
    if (enabled_) endPhase(render_);
  }
  void beginFrame() { beginRenderFrame(); }
  void endFrame() { endRenderFrame(); }
  void recordLogicSteps(int steps, double simulatedSeconds) {
    if (enabled_) {
      logicSteps_ = steps;
      logicSimulatedMs_ = simulatedSeconds * 1000;
    }
  }
  // Only inside an active phase.
  void beginSection(std::string_view name) {
    if (enabled_) openSection(name);
  }
  void endSection(std::string_view name) {
    if (enabled_) closeSection(name);
  }
  void observeAnimationFrame(double timestamp, double fpsLimit) {
    if (enabled_) observeFrame(timestamp, fpsLimit);
  }

  // Recomputed at most every 250 ms.
  const ProfilerSnapshot& getSnapshot();
  // The snapshot as JSON text (Ctrl+Shift+B writes it to the console).
  std::string snapshotText();
  // Draws the overlay in screen pixels when it is shown.
  void render(CanvasContext ctx, double width, double height);

  // Ctrl+B without Meta or Alt toggles. Ctrl+Shift+B matches that too, so while the
  // profiler is on it takes the snapshot instead and leaves the overlay on. A
  // repeated keydown (a held key) does nothing.
  ProfilerKeyAction keyAction(std::string_view code, bool ctrl, bool shift, bool alt, bool meta, bool repeat) const;
  // Ctrl+B: shows or hides the overlay, enabling to match, with fresh samples.
  void toggle();
  // Any change of the document's visibility.
  void onVisibilityChange() { resetSamples(); }
  void resetSamples();

  bool isEnabled() const { return enabled_; }
  bool isOverlayVisible() const { return showOverlay_; }
  int getFPS() const { return fps_; }
  double getLastFrameTime() const { return render_.lastTime; }

 private:
  struct Section {
    explicit Section(std::string n) : name(std::move(n)) {}
    std::string name;
    double startTime = -1;
    double totalTime = 0;
    double childTime = 0;
    int callCount = 0;
    SampleWindow samples;
  };
  struct Phase {
    explicit Phase(const char* n) : name(n) {}
    const char* name;
    double startTime = -1;
    double lastTime = 0;
    SampleWindow samples;
    std::map<std::string, Section, std::less<>> sections;
    std::vector<Section*> activeSections;
  };

  double now() const { return clock_(); }
  bool hidden() const { return isHidden_ && isHidden_(); }
  void beginLogic();
  void beginRender();
  void beginPhase(Phase& phase);
  void endPhase(Phase& phase);
  void recordSpike(double at, double durationMs);
  void openSection(std::string_view name);
  void closeSection(std::string_view name);
  void observeFrame(double timestamp, double fpsLimit);
  void updateRefreshEstimate(double at);

  Clock clock_;
  std::function<bool()> isHidden_;
  bool enabled_ = false;
  bool showOverlay_ = false;
  Phase* activePhase_ = nullptr;
  Phase logic_{"logic"};
  Phase render_{"render"};

  int fps_ = 0;
  double fpsWallStart_ = -1;
  int frameCount_ = 0;
  double overlayMs_ = 0;
  double lastRenderedAt_ = -1;
  SampleWindow frameIntervals_;
  SampleWindow animationIntervals_{512, 2000};
  double lastAnimationAt_ = -1;
  double configuredFps_ = 0;
  double estimatedRefreshFps_ = 0;

  int logicSteps_ = 0;
  double logicSimulatedMs_ = 0;
  std::vector<ProfilerSpike> logicSpikes_;
  ProfilerSaveTimings save_;
  ProfilerCatchUpTimings catchUp_;

  ProfilerSnapshot summary_;
  double summaryUpdatedAt_ = -std::numeric_limits<double>::infinity();
};

}  // namespace qwib
