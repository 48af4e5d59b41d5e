/*
 * Turns one of two fixed tables of sprites into map objects, chosen by the set name. Each table
 * row pairs a source rectangle on the shared sheet with a top-left corner. The builder walks the
 * table in order, stretches the field layout to its larger area and converts each corner to the
 * sprite's anchor.
 */
#include "game/world/echo_decorations.h"

#include <string>

#include "game/world/map_data_decoder.h"

namespace qwib {
namespace {

struct DecorationKind {
  double sx, sy, w, h;
};
constexpr DecorationKind kRedTree{416, 672, 64, 64};
constexpr DecorationKind kSmallPine{480, 672, 32, 64};
constexpr DecorationKind kMushroomTree{352, 672, 64, 64};
constexpr DecorationKind kGreyBush{448, 736, 64, 64};
constexpr DecorationKind kBareTree{288, 736, 32, 64};
constexpr DecorationKind kStump{416, 800, 32, 32};
constexpr DecorationKind kMushrooms{256, 800, 32, 32};
constexpr DecorationKind kPebbles{256, 832, 32, 32};

struct Entry {
  DecorationKind kind;
  double left, top;
};

const Entry kField[] = {{kRedTree, 8, 12},     {kSmallPine, 150, 10},  {kMushroomTree, 908, 20}, {kMushrooms, 982, 168},
                        {kGreyBush, 8, 552},   {kPebbles, 26, 708},    {kBareTree, 978, 532},    {kStump, 978, 688},
                        {kMushrooms, 30, 154}, {kPebbles, 838, 14},    {kSmallPine, 154, 642},   {kStump, 84, 688},
                        {kRedTree, 834, 650},  {kMushrooms, 870, 570}, {kPebbles, 224, 716}};

const Entry kUpgrades[] = {
    {kMushroomTree, 100, 450}, {kMushrooms, 234, 566}, {kSmallPine, 580, 250},      {kPebbles, 540, 410},
    {kBareTree, 110, 990},     {kStump, 205, 1080},    {kGreyBush, 700, 1360},      {kMushrooms, 835, 1490},
    {kRedTree, 2980, 380},     {kPebbles, 3140, 548},  {kMushroomTree, 2200, 1100}, {kSmallPine, 3740, 740},
    {kGreyBush, 2740, 130},    {kStump, 3700, 970},    {kRedTree, 3650, 220},       {kMushrooms, 3780, 342},
    {kBareTree, 1040, 1700},   {kRedTree, 2090, 1720}, {kGreyBush, 3040, 1700}};

}  // namespace

MapObjectList buildEchoDecorations(std::string_view set) {
  const bool field = set == "field";
  if (!field && set != "upgrades") return {};
  const std::string sheet = mapTilesetUrl("tileset2.png");
  constexpr double scale = 2;
  MapObjectList out;
  // The running number goes into the id, so inserting a table row shifts the ids of the rows after
  // it.
  int n = 0;
  auto add = [&](const Entry& e) {
    double left = e.left, top = e.top;
    if (field) {
      // The layout was made for a 1056 x 792 view; spread it over the 1600 x 1200 field.
      if (left > 528) left += 544;
      // 544 and 408 are the growth from 1056 to 1600 and from 792 to 1200, so a piece past the
      // middle keeps its distance to the far edge: the tree at left 908 moves to 1452 and still
      // ends 20 short of it.
      if (top > 396) top += 408;
    }
    // The position is the middle of the sprite's bottom edge: the 64 x 64 tree at (8, 12), drawn
    // doubled, lands at (72, 140).
    MapObject o = makeSprite("echo-" + std::string(set) + "-" + std::to_string(n++), sheet, e.kind.sx, e.kind.sy,
                             e.kind.w, e.kind.h, scale, left + e.kind.w * scale / 2, top + e.kind.h * scale, "ysort");
    if (!field) o.sunflowerTreeView = "archivist";
    out.push_back(std::move(o));
  };
  if (field) {
    for (const Entry& e : kField) add(e);
  } else {
    for (const Entry& e : kUpgrades) add(e);
  }
  return out;
}

}  // namespace qwib
