#pragma once
// Sprite-editor metadata ("hash" layout JSON): the frames of a sheet by member name, and its frame
// tags. Member names are "<sheet> (<layer or tag>) <n>.ase".
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/render/sprite_frame.h"

namespace qwib {

struct AtlasFrame {
  std::string name;
  SpriteFrame frame;
};

struct AtlasTag {
  std::string name;
  int from = 0;
  int to = 0;
  std::string direction;
};

struct SpriteAtlas {
  std::vector<AtlasFrame> frames;  // in the file's order
  std::vector<AtlasTag> frameTags;
};

// The page-carried atlases stop the page when they are broken; these are their messages.
class SpriteAtlasError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws SpriteAtlasError "Invalid Floor 8 sprite atlas" when the text is not JSON or has no
// object `frames`. Members without a frame rectangle are left out; a missing duration is 100 ms.
SpriteAtlas parseSpriteAtlas(std::string_view jsonText);
// The same for fetched sheets, whose failure only empties their lists.
std::optional<SpriteAtlas> tryParseSpriteAtlas(std::string_view jsonText);

// The frames whose member name contains any of `names`, ordered by the number before ".ase",
// cut to the first `count` when given. Empty when none matches.
FrameList findAtlasFrames(const SpriteAtlas& atlas, const std::vector<std::string>& names,
                          std::optional<size_t> count = std::nullopt);
// As findAtlasFrames, but none found throws SpriteAtlasError "Missing Floor 8 sprite frames for "
// followed by the names joined by " or ".
FrameList selectAtlasFrames(const SpriteAtlas& atlas, const std::vector<std::string>& names,
                            std::optional<size_t> count = std::nullopt);

// The frames `from`..`to` of the occurrence-th tag named tagName (ignoring case; the last such
// tag when there are fewer), after ordering all frames by the first number in their names.
// An unknown tag gives an empty list.
FrameList selectTagFrames(const SpriteAtlas& atlas, std::string_view tagName, size_t occurrence = 0);

}  // namespace qwib
