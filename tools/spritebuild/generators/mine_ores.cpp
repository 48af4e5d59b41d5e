// sprites/mine_ores.png: the mine's ore art for review, drawn by the same code the game bakes
// its ore frames with (game/render/mine_ore_art.h). Rows: the seven tier cells in grey and
// recoloured, each tier's stone and mineral palette; the six deep forms with their palettes;
// shards, veins and the golden minerals; one ore at crack stages 0 to 3, short and tall.
#include "game/render/mine_ore_art.h"
#include "tools/spritebuild/generators/generators.h"

namespace qwib::spritebuild {

namespace {

namespace art = qwib::mine_ore_art;

Image toImage(const art::Pixels& p) {
  Image img(p.width, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const art::Rgba8 c = p.at(x, y);
      img.set(x, y, {c.r, c.g, c.b, c.a});
    }
  return img;
}

Image swatches(const art::OrePalette& palette) {
  Image img(32, 8);
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        const art::Rgba8 s = palette.stone[i], m = palette.mineral[i];
        img.set(i * 8 + x, y, {s.r, s.g, s.b, 255});
        img.set(i * 8 + x, 4 + y, {m.r, m.g, m.b, 255});
      }
  return img;
}

}  // namespace

void generateMineOreSprites(GenContext& ctx) {
  const char* tiers[art::kTierCount] = {"brute", "iron", "silver", "crystal", "obsidian", "luminite", "royal"};
  for (int t = 0; t < art::kTierCount; ++t) {
    const int x = t * 40;
    ctx.addTile(std::string("mine_cell_") + tiers[t], x, 0, toImage(art::tierCell(t, 0)));
    art::Pixels coloured = art::tierCell(t, 0);
    art::recolourStone(coloured, art::tierPalette(t));
    ctx.addTile(std::string("mine_cell_") + tiers[t] + "_stone", x, 40, toImage(coloured));
    ctx.addTile(std::string("mine_palette_") + tiers[t], x, 80, swatches(art::tierPalette(t)));
  }
  for (int f = 0; f < art::kFormCount; ++f) {
    const int x = f * 40;
    ctx.addTile(std::string("mine_form_") + art::kFormNames[f], x, 96, toImage(art::formPiece(f, art::formPalette(f))));
    ctx.addTile(std::string("mine_form_palette_") + art::kFormNames[f], x, 136, swatches(art::formPalette(f)));
  }
  for (int v = 0; v < 3; ++v) {
    ctx.addTile("mine_shard_" + std::to_string(v), v * 12, 152, toImage(art::shardPiece(v, art::tierPalette(3).mineral)));
    ctx.addTile("mine_vein_" + std::to_string(v), 40 + v * 12, 152, toImage(art::veinPiece(v, art::tierPalette(1).mineral)));
  }
  art::OrePalette golden = art::tierPalette(0);
  golden.mineral = art::kGoldenMineral;
  ctx.addTile("mine_golden_palette", 80, 152, swatches(golden));
  for (int tall = 0; tall < 2; ++tall)
    for (int stage = 0; stage <= 3; ++stage) {
      art::Pixels ore = art::oreFrame({tall ? 4.0 : 1.0, 1, false, false});
      art::applyCracks(ore, stage);
      ctx.addTile("mine_cracks_" + std::string(tall ? "tall_" : "short_") + std::to_string(stage),
                  stage * 40 + tall * 160, 168, toImage(ore));
    }
}

}  // namespace qwib::spritebuild
