/*
 * Turns a sheet's placed animations into one JSON text in a single pass over the entries. One
 * running frame number feeds both the frame names and the tag ranges, so the two agree only while
 * both follow the order of the entries. The ordered JSON type keeps members as inserted, so the
 * same entries give the same text.
 */
#include "tools/spritebuild/atlas_json.h"

#include <nlohmann/json.hpp>

namespace qwib::spritebuild {

std::string atlasJson(const std::string& sheetName, const std::string& imageFile, int width, int height,
                      const std::vector<SheetEntry>& entries) {
  using Json = nlohmann::ordered_json;
  Json frames = Json::object();
  Json tags = Json::array();
  Json layers = Json::array();
  int n = 0;
  for (const SheetEntry& e : entries) {
    if (e.region) continue;
    const std::string layer = e.note.empty() ? e.name : e.note;
    // Two animations of 4 and 6 frames get the tags 0 to 3 and 4 to 9, as n carries on from one
    // entry to the next.
    const int from = n;
    for (int f = 0; f < e.frames; ++f, ++n) {
      Json rect = {{"x", e.x + f * e.w}, {"y", e.y}, {"w", e.w}, {"h", e.h}};
      frames[sheetName + " (" + layer + ") " + std::to_string(n) + ".ase"] = {
          {"frame", rect},
          {"rotated", false},
          {"trimmed", false},
          {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", e.w}, {"h", e.h}}},
          {"sourceSize", {{"w", e.w}, {"h", e.h}}},
          {"duration", e.ms > 0 ? e.ms : 100},
      };
    }
    tags.push_back({{"name", layer}, {"from", from}, {"to", n - 1}, {"direction", "forward"}});
    layers.push_back({{"name", layer}, {"opacity", 255}, {"blendMode", "normal"}});
  }
  Json doc = {
      {"frames", frames},
      {"meta",
       {{"app", "qwib spritebuild"},
        {"version", "1"},
        {"image", imageFile},
        {"format", "RGBA8888"},
        {"size", {{"w", width}, {"h", height}}},
        {"scale", "1"},
        {"frameTags", tags},
        {"layers", layers},
        {"slices", Json::array()}}},
  };
  return doc.dump(1, '\t') + "\n";
}

}  // namespace qwib::spritebuild
