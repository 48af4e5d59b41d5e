/*
 * Lets a real CollaredDove run against plain fields that a test can set and read directly. The
 * dove asks the host for its record, kernels, seeds and random numbers; when it eats a kernel, the
 * host removes it from the list and calls back into the dove with the reward. That loop needs the
 * back pointer that DoveRig sets once both objects exist.
 */
#pragma once
// Dave over an in-memory record and kernel list: eating a kernel reports it back as the
// popcorn feature does (golden 5 XP, plain 1).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/base/random.h"
#include "game/companions/collared_dove.h"
#include "game/companions/collared_dove_state.h"

namespace qwib {

class FakeDoveHost final : public CollaredDoveHost {
 public:
  CollaredDoveState record;
  // The transparent comparison lets ownsSunflower search by string_view without building a string.
  std::set<std::string, std::less<>> nodes{"d_desert_collared_dove"};
  Random rng{7};
  int map = 0;
  double px = 600, py = 400;
  std::vector<Popcorn> kernelList;
  Decimal seedCount = 0;
  std::vector<std::string> floats;
  // Not owned. While it is null, eating still removes the kernel but reports nothing.
  CollaredDove* dove_ = nullptr;
  int nextId = 1;

  CollaredDoveState& dove() override { return record; }
  bool ownsSunflower(std::string_view id) const override { return nodes.count(id) > 0; }
  Random& random() override { return rng; }
  int currentMap() const override { return map; }
  double playerX() const override { return px; }
  double playerY() const override { return py; }
  const std::vector<Popcorn>& desertKernels() override { return kernelList; }
  // Returns false for an id that is not in the list, so a kernel can be eaten only once. The type
  // is read before the erase, which invalidates the iterator.
  bool eatKernel(int id) override {
    auto it = std::find_if(kernelList.begin(), kernelList.end(), [&](const Popcorn& k) { return k.id == id; });
    if (it == kernelList.end()) return false;
    const bool golden = it->type == "golden";
    kernelList.erase(it);
    if (dove_) dove_->onKernelEaten(golden, Decimal(golden ? 3 : 0), golden ? 5 : 1);
    return true;
  }
  void reportGain(std::string_view, double) override {}
  Decimal seeds() const override { return seedCount; }
  void spendSeeds(const Decimal& amount) override { seedCount = seedCount - amount; }
  void requestSave() override {}
  void floatText(std::string_view text, double, double, std::string_view) override { floats.emplace_back(text); }

  // Ids count up from 1 and are not reused after a kernel is eaten; the returned id is the one
  // eatKernel expects.
  int add(double x, double y, const char* type = "plain", bool caramel = false) {
    Popcorn k;
    k.id = nextId++;
    k.x = x;
    k.y = y;
    k.type = type;
    k.isCaramelizedGolden = caramel;
    kernelList.push_back(k);
    return k.id;
  }
};

// The host is declared before the dove because the dove is constructed from it. The host keeps the
// dove's address, so a copied rig would still point at the first one's dove.
struct DoveRig {
  FakeDoveHost host;
  CollaredDove dove{host};
  DoveRig() { host.dove_ = &dove; }
  // Reqwib count (and so the milestones) with every point spent on nothing.
  void reqwibs(double count) {
    host.record.reqwibCount = count;
    host.record.unspentReqwibPoints = 0;
  }
};

}  // namespace qwib
