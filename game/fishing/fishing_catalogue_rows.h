#pragma once
// The fishing rules' rows built once from the fish, rod and tackle catalogue, and the id
// rules the load repairs check against.
#include "game/fishing/fishing_catalogue_view.h"
#include "game/fishing/fishing_load.h"

namespace qwib {

const FishingCatalogueView& fishingCatalogueView();
FishingIdRules fishingCatalogueIdRules();

}  // namespace qwib
