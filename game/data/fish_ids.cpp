#include "game/data/fish_ids.h"

#include <algorithm>
#include <iterator>

namespace qwib {

// In catalogue order, from the same rows as the species records.
constinit const char* const FISH_IDS[FISH_SPECIES_COUNT] = {
#define FISH(id, ...) id,
#include "assets/fishing/fish_species.def"
#undef FISH
};

// A missing or extra row would leave a null id or fail to compile only by luck: count them.
constexpr size_t kFishRowCount = 0
#define FISH(...) +1
#include "assets/fishing/fish_species.def"
#undef FISH
    ;
static_assert(kFishRowCount == FISH_SPECIES_COUNT, "assets/fishing/fish_species.def must hold every species");

namespace {

struct FishIdIndex {
  std::string_view sorted[FISH_SPECIES_COUNT];
  FishIdIndex() {
    for (size_t i = 0; i < FISH_SPECIES_COUNT; ++i) sorted[i] = FISH_IDS[i];
    std::sort(std::begin(sorted), std::end(sorted));
  }
};

const FishIdIndex& fishIdIndex() {
  static const FishIdIndex index;
  return index;
}

}  // namespace

bool isKnownFishId(std::string_view id) {
  const FishIdIndex& index = fishIdIndex();
  return std::binary_search(std::begin(index.sorted), std::end(index.sorted), id);
}

bool isShinyFishId(std::string_view id) {
  return id.size() >= SHINY_SUFFIX.size() && id.substr(id.size() - SHINY_SUFFIX.size()) == SHINY_SUFFIX;
}

std::string_view getBaseFishId(std::string_view id) {
  return isShinyFishId(id) ? id.substr(0, id.size() - SHINY_SUFFIX.size()) : id;
}

std::string toShinyFishId(std::string_view id) {
  std::string out(id);
  out += SHINY_SUFFIX;
  return out;
}

}  // namespace qwib
