#pragma once
// Every floating number and note: texts over the canvas (world points follow the
// camera), free texts on the document, from fixed pools. On busy maps the texts
// are gathered for 16 ms under a style key, shown once with " +N", and the key
// rests for a cooldown. A shown text rises by a style-sheet animation its class
// starts; one release timer, armed for the earliest end, hides the finished ones.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/vec2.h"
#include "game/browser/dom.h"

namespace qwib {

struct Browser;

class FloatTexts {
 public:
  static constexpr int kPoolSize = 24;
  static constexpr int kDomPoolSize = 16;
  static constexpr double kBatchMs = 16;
  static constexpr double kFieldCooldownMs = 48;
  static constexpr double kBridgeCooldownMs = 120;
  static constexpr size_t kCooldownPruneAbove = 256;
  static constexpr std::string_view kViewportLayer = "float-text-container";
  static constexpr std::string_view kGameArea = "game-area";
  static constexpr std::string_view kCanvas = "game-canvas";

  struct Host {
    std::function<bool()> enabled;  // the float-text setting
    std::function<int()> currentMap;
    std::function<Vec2()> camera;
    std::function<double()> zoom;
    std::function<double()> canvasWidth;       // the canvas's pixel width (for the per-pixel scale)
    std::function<double()> bridgeCooldownMs;  // the bridge quality profile's; null: 120
    std::function<long()> frameNumber;         // placement is measured once per frame
  };

  // The batch key's text: every run of digits, dots, commas and "%" is "#".
  static std::string textShape(std::string_view text);
  // "bridge", "screen" or "aura" on the bridge; "field", "field-screen" or "field-aura" elsewhere.
  static std::string batchSpace(int map, std::string_view space);
  static bool isBusyMap(int map);

  FloatTexts(Browser& browser, Host host);
  ~FloatTexts();
  FloatTexts(const FloatTexts&) = delete;
  FloatTexts& operator=(const FloatTexts&) = delete;

  void showFloatText(std::string_view text, double x, double y, std::string_view color, std::string_view styleKey = "",
                     std::string_view className = "float-text");
  void showScreenFloatText(std::string_view text, double x, double y, std::string_view color,
                           std::string_view styleKey = "",
                           std::string_view className = "float-text float-text-topmost");
  void showFloatTextWithAura(std::string_view text, double x, double y, std::string_view color, double xOffset = 0,
                             std::string_view styleKey = "");
  // A note at a canvas pixel shown at once, never batched (a locked arrow's message).
  void showScreenNotice(std::string_view text, double x, double y, std::string_view color, std::string_view className);
  void showDOMFloatText(std::string_view text, double clientX, double clientY, std::string_view color = "#86efac",
                        double sizePx = 12);

  // The setting turned off: every pooled element goes, batches and cooldowns too.
  void releaseAll();
  // Runs the gathered batches now (the 16 ms timer's work).
  void flushBatches();

  size_t pendingBatches() const { return batches_.size(); }
  size_t cooldownKeys() const { return cooldowns_.size(); }
  int inUse() const;

 private:
  enum class Space { World, Screen, Aura };
  struct Entry {
    std::string id;
    std::string layer;
    bool inUse = false;
    int run = 0;  // a late frame callback checks it
    Dom::AnimationId animation = 0;
    double endsAt = 0;   // performance-clock ms
    bool again = false;  // which of the two animation names it ran last
  };
  struct Batch {
    std::string text;
    double x = 0, y = 0;
    std::string color, className;
    int count = 0;
    Space space = Space::World;
  };
  bool canShow();
  void request(Space space, std::string_view text, double x, double y, std::string_view color,
               std::string_view styleKey, std::string_view className);
  void display(Space space, const std::string& text, double x, double y, const std::string& color,
               const std::string& className);
  std::string ensureLayer(bool topmost);
  struct Placement {
    double offsetX = 0, offsetY = 0, scale = 1;
  };
  Placement placement(const std::string& layer);
  void holdUntil(Entry& entry, double lifeMs);
  void armRelease();
  void releaseFinished();

  Browser& browser_;
  Dom& dom_;
  Host host_;
  std::vector<Entry> pool_;
  size_t cursor_ = 0;
  std::vector<Entry> domPool_;
  size_t domCursor_ = 0;
  int progressLane_ = 0;
  int runCounter_ = 0;
  std::vector<std::pair<std::string, Batch>> batches_;  // in arrival order
  int batchTimer_ = 0;
  int releaseTimer_ = 0;
  double releaseAt_ = 0;
  std::map<std::string, double, std::less<>> cooldowns_;  // key -> blocked until (ms)
  std::map<std::string, std::pair<long, Placement>, std::less<>> placements_;
};

}  // namespace qwib
