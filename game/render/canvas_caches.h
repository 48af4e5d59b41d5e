#pragma once
// The renderer's bounded canvas caches: a budget over chunk canvases that
// releases the least recently touched ones, an LRU cache of canvases by key,
// and a view-narrowed selection over a list sorted by depth. A canvas leaving a
// cache is released at once (the page shrinks it, so its memory goes with it).
#include <cstddef>
#include <list>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/base/rect.h"
#include "game/browser/canvas_types.h"

namespace qwib {

class Canvas2D;
struct MapObject;

// One canvas a CanvasChunkBudget watches.
struct CanvasBudgetEntry {
  CanvasId canvas;
  int width = 0;
  int height = 0;
  double lastTouchedAt = 0;
  bool ready = false;  // drawn and usable
};

class CanvasChunkBudget {
 public:
  CanvasChunkBudget(size_t maxEntries, double maxPixels) : maxEntries_(maxEntries), maxPixels_(maxPixels) {}

  // Starts a round: forgets the tracked entries; `protectedEntries` are never released by enforce().
  void begin(std::span<CanvasBudgetEntry* const> protectedEntries);
  // Lists an entry that holds a canvas (others are ignored).
  void track(CanvasBudgetEntry* entry);
  // Releases the least recently touched unprotected entries while the count or the pixels
  // are over the limits. Returns how many were released.
  size_t enforce(Canvas2D& canvas);
  // Releases one entry's canvas and marks it not ready.
  static void release(Canvas2D& canvas, CanvasBudgetEntry& entry);

  size_t maxEntries() const { return maxEntries_; }
  double maxPixels() const { return maxPixels_; }

 private:
  size_t maxEntries_;
  double maxPixels_;
  std::vector<CanvasBudgetEntry*> tracked_;
  std::vector<CanvasBudgetEntry*> protected_;
};

// Canvases by key in use order, within an entry count and a pixel total.
class CanvasLruCache {
 public:
  CanvasLruCache(Canvas2D& canvas, size_t maxEntries, double maxPixels)
      : canvas_(canvas), maxEntries_(maxEntries), maxPixels_(maxPixels) {}
  ~CanvasLruCache() { clear(); }
  CanvasLruCache(const CanvasLruCache&) = delete;
  CanvasLruCache& operator=(const CanvasLruCache&) = delete;

  // The canvas for a key (now the newest); none when absent.
  CanvasId get(const std::string& key);
  // Adds (or replaces) a canvas; then evicts the oldest entries, never this one, until both limits hold.
  void set(const std::string& key, CanvasId canvas);
  void clear();
  size_t size() const { return order_.size(); }
  double pixels() const { return pixels_; }
  bool contains(const std::string& key) const { return index_.count(key) != 0; }

 private:
  struct Entry {
    std::string key;
    CanvasId canvas;
    double pixels = 0;
  };
  Canvas2D& canvas_;
  size_t maxEntries_;
  double maxPixels_;
  double pixels_ = 0;
  std::list<Entry> order_;  // oldest first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

// Its box for culling: (sw × scale) by (sh × scale), 100 for an unknown size, centred on x, bottom at y.
Rect mapObjectBox(const MapObject& object);

class SortedSceneryView {
 public:
  // The objects (sorted by mapObjectSortY) whose boxes touch the view widened by margin + 128.
  // While the view widened by the margin stays inside the last selection's rectangle of the
  // same list, the previous selection is returned unchanged.
  const std::vector<const MapObject*>& select(std::span<const MapObject* const> objects, const Rect& view,
                                              double margin);
  void reset() { list_ = nullptr; }
  int rebuilds() const { return rebuilds_; }

  static constexpr double kExtraMargin = 128;

 private:
  const void* list_ = nullptr;
  size_t listSize_ = 0;
  double maxAbove_ = 0;  // largest sortY − top
  double maxBelow_ = 0;  // largest bottom − sortY
  Rect selected_;
  std::vector<const MapObject*> out_;
  int rebuilds_ = 0;
};

}  // namespace qwib
