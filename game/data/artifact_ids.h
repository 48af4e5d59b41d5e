#pragma once
// The catalogue's ids and names under their first names; the records are in
// artifact_catalogue.h.
#include "game/data/artifact_catalogue.h"

namespace qwib {

using ArtifactId = ArtifactDefinition;
inline constexpr const ArtifactDefinition (&ARTIFACT_IDS)[ARTIFACT_COUNT] = ARTIFACT_CATALOGUE;

}  // namespace qwib
