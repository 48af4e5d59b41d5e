#pragma once
// The small life of each map, made on arrival and on resize: butterflies, dust motes, the
// meadow's grass and the sunflower field's flowers. They carry no economy; they only move.
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/render/ambient_records.h"

namespace qwib {

class Random;

class AmbientCreatures {
 public:
  explicit AmbientCreatures(Random& random) : random_(random) {}

  std::vector<Butterfly> butterflies;
  std::vector<DustMote> dustMotes;
  std::vector<GrassBlade> grassBlades;
  std::vector<FieldSunflower> sunflowers;
  int lastAmbientSpawnMap = -1;
  // Grows whenever the flowers are made anew: the renderer's flower index follows it.
  uint64_t sunflowerRevision = 0;

  // The lists for a map of that size. `archivistView`: the sunflower field shows its
  // Archivist tree (no creatures there).
  void spawnAmbientCreatures(int map, double worldWidth, double worldHeight, bool archivistView);

  // Where the bird is, for the grass it brushes.
  struct Bird {
    double x = 0, y = 0, flyHeight = 0;
  };
  // One step of every creature at game time `time`. `calm`: behind the start screen the
  // butterflies and motes move without jitter and wrap only sideways.
  void update(double dt, double time, double worldWidth, double worldHeight, const Bird& bird, bool calm = false);
  void updateButterfly(Butterfly& b, double dt, double worldWidth, double worldHeight, bool calm = false);
  void updateDustMote(DustMote& m, double dt, double time, double worldWidth, double worldHeight, bool calm = false);
  // How many times faster a blade sways with the bird flying that far from it (1 when not).
  static double grassSwayBoost(double distance, double flyHeight);
  void clear();

 private:
  double range(double lo, double hi);
  Random& random_;
};

}  // namespace qwib
