#pragma once
// A point quadtree for neighbour queries. Rectangles are a centre and half
// extents; containment and intersection are inclusive. A full node divides once
// and offers later items to its children (NE, NW, SE, SW); the items it already
// holds stay with it.
#include <array>
#include <memory>
#include <vector>

namespace qwib {

struct QuadtreeRange {
  double x = 0;
  double y = 0;
  double w = 0;  // half width
  double h = 0;  // half height

  bool contains(double px, double py) const { return px >= x - w && px <= x + w && py >= y - h && py <= y + h; }
  bool intersects(const QuadtreeRange& o) const {
    return !(o.x - o.w > x + w || o.x + o.w < x - w || o.y - o.h > y + h || o.y + o.h < y - h);
  }
};

// Item: anything with public x and y.
template <typename Item>
class Quadtree {
 public:
  explicit Quadtree(QuadtreeRange boundary, size_t capacity = 4) : boundary_(boundary), capacity_(capacity) {}

  const QuadtreeRange& boundary() const { return boundary_; }

  bool insert(const Item& item) {
    if (!boundary_.contains(item.x, item.y)) return false;
    if (points_.size() < capacity_) {
      points_.push_back(item);
      return true;
    }
    if (!divided_) subdivide();
    // Order: north-east, north-west, south-east, south-west.
    for (int i : {0, 1, 2, 3}) {
      if (children_[static_cast<size_t>(i)]->insert(item)) return true;
    }
    return false;
  }

  // Appends the items inside the range to out.
  void query(const QuadtreeRange& range, std::vector<Item>& out) const {
    if (!boundary_.intersects(range)) return;
    for (const Item& p : points_) {
      if (range.contains(p.x, p.y)) out.push_back(p);
    }
    if (!divided_) return;
    // Order: north-west, north-east, south-west, south-east.
    for (int i : {1, 0, 3, 2}) children_[static_cast<size_t>(i)]->query(range, out);
  }

  // keepStructure: empty every node but keep the subdivision for reuse.
  void clear(bool keepStructure) {
    points_.clear();
    if (!divided_) return;
    if (keepStructure) {
      for (auto& child : children_) child->clear(true);
    } else {
      for (auto& child : children_) child.reset();
      divided_ = false;
    }
  }

 private:
  void subdivide() {
    const double hw = boundary_.w / 2, hh = boundary_.h / 2;
    const double x = boundary_.x, y = boundary_.y;
    children_[0] = std::make_unique<Quadtree>(QuadtreeRange{x + hw, y - hh, hw, hh}, capacity_);  // NE
    children_[1] = std::make_unique<Quadtree>(QuadtreeRange{x - hw, y - hh, hw, hh}, capacity_);  // NW
    children_[2] = std::make_unique<Quadtree>(QuadtreeRange{x + hw, y + hh, hw, hh}, capacity_);  // SE
    children_[3] = std::make_unique<Quadtree>(QuadtreeRange{x - hw, y + hh, hw, hh}, capacity_);  // SW
    divided_ = true;
  }

  QuadtreeRange boundary_;
  size_t capacity_;
  std::vector<Item> points_;
  bool divided_ = false;
  std::array<std::unique_ptr<Quadtree>, 4> children_;
};

}  // namespace qwib
