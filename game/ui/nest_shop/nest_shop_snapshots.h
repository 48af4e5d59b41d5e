#pragma once
// What the nest shop tab reads: the managers' own snapshots (cultivation with the twig
// shop and the riverside from the nest manager, the breeding lake's unlock from fish
// breeding, the sawmill's items). Copies: the tab never holds a reference into the nest.
#include "game/nest/fish_breeding_manager.h"
#include "game/nest/nest_manager.h"
#include "game/nest/sawmill_shop.h"
