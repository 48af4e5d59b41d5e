#pragma once
// The sparrow window ("sparrow-menu-container"): summary, seed feeder, resonance,
// mitosis and Reqwib, milestones, the guide and the UI config gear. Rebuilt when
// its structure changes; its numbers are patched on each 0.25 s refresh.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/steps/update_step.h"

namespace qwib {

struct Browser;
class SparrowFlock;
class WindowDrag;
struct SparrowRecords;
struct SparrowNodes;

struct SparrowWindowHost {
  std::function<SparrowRecords()> records;
  std::function<SparrowNodes()> nodes;
  std::function<double()> evolutionCount;
  std::function<bool()> nestAllowed;
  std::function<double()> xpPerSecond;  // the rate sampler's "sparrowXP"
  std::function<void()> clickSound;
  std::function<void()> evolutionSound;
  std::function<void()> save;
  std::function<double(std::string_view windowId)> opacity;
  std::function<void(std::string_view windowId, double opacity)> setOpacity;
  std::function<int()> nextZIndex;
};

class SparrowWindow final : public UpdateStep {
 public:
  static constexpr std::string_view kId = "sparrow-menu-container";
  static constexpr double kRefreshSeconds = 0.25;

  SparrowWindow(Browser& browser, SparrowFlock& flock, SparrowWindowHost host);
  ~SparrowWindow() override;
  SparrowWindow(const SparrowWindow&) = delete;
  SparrowWindow& operator=(const SparrowWindow&) = delete;

  bool isOpen();
  void open();
  void close();
  void toggleSparrowMenu();
  // Rebuilds when the structure changed, else patches the numbers.
  void refreshSparrowMenu();
  std::string buildSparrowMenuSignature();
  // The 0.25 s refresh while open.
  bool run(double dt) override;

 private:
  void build();
  void patch();
  void onClick(DomEvent& e);
  void onFeedRateInput(const std::string& id, bool committed);
  void setText(std::string_view id, const std::string& text);

  Browser& browser_;
  Dom& dom_;
  SparrowFlock& flock_;
  SparrowWindowHost host_;
  std::unique_ptr<WindowDrag> drag_;
  std::vector<Dom::ListenerId> listeners_;
  std::string signature_;
  double timer_ = 0;
  bool guideOpen_ = false;
  bool configOpen_ = false;
};

}  // namespace qwib
