/*
 * Keeps canvas memory bounded and narrows depth-sorted scenery to what is near the view. The chunk
 * budget works in rounds: begin, then track for each live entry, then enforce, which frees the
 * longest untouched ones. The LRU cache owns its canvases and pairs a use-ordered list with an
 * index of iterators into it. The scenery view reuses its last selection while the needed area
 * stays inside it.
 */
#include "game/render/canvas_caches.h"

#include <algorithm>
#include <cmath>

#include "game/base/stable_order.h"
#include "game/browser/canvas2d.h"
#include "game/world/map_object.h"

namespace qwib {

void CanvasChunkBudget::begin(std::span<CanvasBudgetEntry* const> protectedEntries) {
  tracked_.clear();
  protected_.assign(protectedEntries.begin(), protectedEntries.end());
  // enforce looks entries up by binary search, which needs this order.
  std::sort(protected_.begin(), protected_.end());
}

void CanvasChunkBudget::track(CanvasBudgetEntry* entry) {
  if (entry && entry->canvas) tracked_.push_back(entry);
}

void CanvasChunkBudget::release(Canvas2D& canvas, CanvasBudgetEntry& entry) {
  if (entry.canvas) canvas.release(entry.canvas);
  entry.canvas = {};
  entry.width = entry.height = 0;
  entry.ready = false;
}

size_t CanvasChunkBudget::enforce(Canvas2D& canvas) {
  double pixels = 0;
  for (const CanvasBudgetEntry* e : tracked_) pixels += double(e->width) * e->height;
  size_t count = tracked_.size();
  // The result can stay over the limits when protected entries alone exceed them.
  if (count <= maxEntries_ && pixels <= maxPixels_) return 0;

  std::vector<CanvasBudgetEntry*> candidates;
  candidates.reserve(tracked_.size());
  for (CanvasBudgetEntry* e : tracked_) {
    if (!std::binary_search(protected_.begin(), protected_.end(), e)) candidates.push_back(e);
  }
  stableSortBy(candidates, [](const CanvasBudgetEntry* a, const CanvasBudgetEntry* b) {
    return a->lastTouchedAt < b->lastTouchedAt;
  });
  size_t released = 0;
  for (CanvasBudgetEntry* e : candidates) {
    if (count <= maxEntries_ && pixels <= maxPixels_) break;
    // The pixels are subtracted before release, which sets the entry's width and height to 0.
    pixels -= double(e->width) * e->height;
    --count;
    release(canvas, *e);
    ++released;
  }
  return released;
}

CanvasId CanvasLruCache::get(const std::string& key) {
  auto it = index_.find(key);
  if (it == index_.end()) return {};
  // splice moves the node without invalidating the iterator kept in index_.
  order_.splice(order_.end(), order_, it->second);
  return it->second->canvas;
}

void CanvasLruCache::set(const std::string& key, CanvasId canvas) {
  if (auto it = index_.find(key); it != index_.end()) {
    // Setting the same canvas again must not release it, as it is stored anew below.
    if (it->second->canvas != canvas) canvas_.release(it->second->canvas);
    pixels_ -= it->second->pixels;
    order_.erase(it->second);
    index_.erase(it);
  }
  const CanvasSize size = canvas_.size(canvas);
  Entry entry{key, canvas, double(size.width) * size.height};
  pixels_ += entry.pixels;
  order_.push_back(std::move(entry));
  index_[key] = std::prev(order_.end());
  // The newest entry survives even when it alone is too big: with a limit of 1000, adding 1200 to
  // a held 600 evicts the 600 and stops.
  while (order_.size() > 1 && (order_.size() > maxEntries_ || pixels_ > maxPixels_)) {
    Entry& oldest = order_.front();
    canvas_.release(oldest.canvas);
    pixels_ -= oldest.pixels;
    // The index goes first, because oldest refers into the node that pop_front destroys.
    index_.erase(oldest.key);
    order_.pop_front();
  }
}

void CanvasLruCache::clear() {
  for (Entry& e : order_) canvas_.release(e.canvas);
  order_.clear();
  index_.clear();
  pixels_ = 0;
}

Rect mapObjectBox(const MapObject& o) {
  const double scale = o.scale && std::isfinite(*o.scale) ? *o.scale : 1;
  const double w = (o.sw && *o.sw > 0 ? *o.sw : 100) * scale;
  const double h = (o.sh && *o.sh > 0 ? *o.sh : 100) * scale;
  return {o.x - w / 2, o.y - h, o.x + w / 2, o.y};
}

const std::vector<const MapObject*>& SortedSceneryView::select(std::span<const MapObject* const> objects,
                                                               const Rect& view, double margin) {
  const Rect need{view.left - margin, view.top - margin, view.right + margin, view.bottom + margin};
  // The list is recognised by address and length, so a change in place that keeps both needs
  // reset() first.
  if (list_ == objects.data() && listSize_ == objects.size() && selected_.contains(need)) return out_;
  if (list_ != objects.data() || listSize_ != objects.size()) {
    list_ = objects.data();
    listSize_ = objects.size();
    maxAbove_ = maxBelow_ = 0;
    for (const MapObject* o : objects) {
      const Rect b = mapObjectBox(*o);
      const double s = mapObjectSortY(*o);
      maxAbove_ = std::max(maxAbove_, s - b.top);
      maxBelow_ = std::max(maxBelow_, b.bottom - s);
    }
  }
  ++rebuilds_;
  selected_ = {need.left - kExtraMargin, need.top - kExtraMargin, need.right + kExtraMargin,
               need.bottom + kExtraMargin};
  out_.clear();
  // The first object whose box can reach the top edge, then on until sortY passes the bottom.
  const double firstSortY = selected_.top - maxBelow_;
  // Needs the list sorted by sortY. With maxBelow_ 20 and a selection top of 1000, an object with
  // sortY below 980 ends above the selection.
  auto it = std::lower_bound(objects.begin(), objects.end(), firstSortY,
                             [](const MapObject* o, double y) { return mapObjectSortY(*o) < y; });
  for (; it != objects.end(); ++it) {
    const double s = mapObjectSortY(**it);
    // No later object can reach up into the selection, since none extends more than maxAbove_
    // above its sortY.
    if (s - maxAbove_ > selected_.bottom) break;
    if (mapObjectBox(**it).touches(selected_)) out_.push_back(*it);
  }
  return out_;
}

}  // namespace qwib
