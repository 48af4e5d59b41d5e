#include "game/data/fish_ids.h"

#include <algorithm>
#include <iterator>

namespace qwib {

// In catalogue order: the twelve sprite rows, the bridge expansion, then expedition
// floors 1, 2, 4, 6 and 10.
// clang-format off
constinit const char* const FISH_IDS[FISH_SPECIES_COUNT] = {
    // row_0_common
    "fish_silver", "fish_grey_blue", "fish_lavender", "fish_purple_grey", "fish_pale_pink",
    "fish_tan", "fish_flesh_tan", "fish_red_brown", "fish_pale_green", "fish_olive",
    "catfish_brown", "fish_pale_yellow", "fish_peach", "fish_lime", "fish_yellow_tan",
    "fish_bright_green", "fish_gold", "fish_bronze", "fish_brown_tan", "fish_green_olive",
    "fish_green_purple", "fish_tan_red_fins", "fish_blue_grey", "fish_moss_green", "fish_khaki",
    // row_1_reef
    "perch_tan", "perch_pink", "perch_teal", "perch_black", "swallowtail_purple",
    "perch_dark_green", "perch_gold", "perch_green_spotted", "perch_lavender", "perch_lime",
    "perch_magenta", "perch_moss_green", "perch_neon_green", "perch_pale_pink", "perch_purple",
    "perch_white", "perch_yellow_green", "swallowtail_green", "swallowtail_pink",
    "swallowtail_teal", "veiltail_brown", "veiltail_orange", "veiltail_pale_pink",
    "veiltail_purple", "veiltail_cyan",
    // row_6_river
    "snapper_red", "bass_orange", "sunfish_gold", "tetra_blue", "bass_crimson", "bass_white",
    "bass_yellow", "catfish_albino", "catfish_gold_river", "catfish_tan_river", "discus_red",
    "goldfish_black_moor", "goldfish_calico", "guppy_purple", "minnow_brown", "rasbora_purple",
    "rockfish_spiky_red", "snapper_orange_river", "snapper_pink_river", "sunfish_green_river",
    "sunfish_tan_river", "sunfish_white_river", "tetra_dark", "tetra_silver_river", "trout_spotted",
    // row_2_freshwater
    "bullhead", "arctic_char", "grayling", "gudgeon", "huchen", "loach", "minnow_eur",
    "stickleback", "whitefish", "f_blue_small", "f_gold_fresh", "f_lavender_fresh",
    "swallowtail_silver", "fish_olive_tan", "fish_orange_round", "fish_silver_blue",
    "fish_tan_gold", "fish_blue_standard", "fish_brown_dark", "fish_brown_standard",
    "fish_dark_grey", "fish_grey_standard", "fish_lavender_standard", "fish_tan_fresh",
    "fish_white_fresh",
    // row_8_reef_exotic
    "clownfish_orange", "tetra_neon", "mandarin_fish", "betta_red", "boxfish_blue", "discus_pink",
    "tang_blue", "eel_moray", "lionfish_green", "cowfish_pink", "gramma_royal", "puffer_teal_reef",
    "tang_blue_yellow_reef", "triggerfish_green", "triggerfish_red", "angelfish_blue_yellow",
    "angelfish_yellow_purple", "cichlid_brown", "damselfish_bicolor", "damselfish_blue_tail",
    "discus_orange", "dottyback_purple", "goldfish_red_reef", "wrasse_blue_yellow",
    "wrasse_green_reef",
    // row_10_spirit
    "ghost_axolotl_pink", "ghost_whale_purple", "ghost_shark_blue", "ghost_angel_purple",
    "ghost_blob_pink", "ghost_eel_skeleton", "ghost_angel_white", "ghost_fish_gold",
    "ghost_fish_gold_skeleton", "ghost_fish_pink_long", "ghost_orb_white", "ghost_shark_pink",
    "ghost_skeleton_green_long", "ghost_skeleton_purple", "ghost_blob_blue", "ghost_blob_white",
    "ghost_blob_yellow", "ghost_eye_purple", "ghost_fish_green_round", "ghost_fish_pink_round",
    "ghost_fish_tan", "ghost_fish_yellow_small", "ghost_octopus_pink", "ghost_skeleton_green",
    "ghost_wisp_green",
    // row_5_ocean
    "jellyfish_blue", "ocean_whale_lavender", "ocean_whale_maroon", "ocean_whale_purple",
    "ocean_blue_longfin", "ocean_lavender_round", "ocean_red_blue", "whale_blue_green_ocean",
    "whale_blue_small_ocean", "whale_dark_teal_ocean", "whale_magenta_ocean", "ocean_blue_dark",
    "ocean_blue_green", "ocean_blue_navy", "ocean_blue_pale", "ocean_blue_tiny", "ocean_cyan",
    "ocean_grey_blue_alt", "ocean_purple_green", "ocean_purple_striped", "ocean_purple_tiny",
    "ocean_purple_white", "ocean_teal_white", "ocean_white_blue", "ocean_white_pale",
    // row_4_creatures
    "squid", "alien_octopus", "ammonite", "devils_hole_pupfish", "eel_garden", "energized_fish",
    "fairy_wrasse", "golden_creature", "green_oyster", "purple_jellyfish", "red_star",
    "royal_shrimp", "sea_slug", "dead_fish", "gray_puffer_fish", "puffer_fish_standard",
    "runic_moonfish", "blue_guppy", "blue_moonfish", "blue_prawn", "normal_moonfish",
    "normal_oyster", "prawn_creature", "small_crab_creature", "hermit_crab_small",
    // row_13_crabs
    "crab_gold", "crab_lava", "crab_vampire", "crab_yeti", "lobster_red", "trilobite",
    "crab_spider", "shrimp_tiger", "lobster_green", "crab_purple", "crab_white", "crab_yellow",
    "crayfish_red", "lobster_white", "crab_black", "crab_fiddler", "crab_green",
    "crab_hermit_standard", "crab_orange", "crab_pink", "crab_red_alt", "crayfish_brown",
    "krill_tiny", "plankton_tiny", "shrimp_pink_creature",
    // row_12_relics
    "crab_mech", "fish_robot", "octobot", "turtle_mech", "mech_fish_gold", "sub_shark", "sub_whale",
    "anchor_hook", "clock_compass", "depth_charge", "drill_missile", "fish_mech_copper",
    "fish_mech_iron", "fish_mech_round", "mech_shell_gold", "mech_shell_iron", "mechanical_cross",
    "piston_shaft", "sea_watch", "spider_drone", "sub_scout", "torpedo_mini", "gear_large",
    "pipe_joint", "mech_shell_gold_real",
    // row_11_cosmic
    "cosmic_seraph_purple", "comet_orange", "cosmic_axolotl", "cosmic_butterfly", "cosmic_crescent",
    "cosmic_jellyfish", "cosmic_wraith", "flying_fish_cosmic", "cosmic_cluster_green",
    "cosmic_debris_orange", "cosmic_debris_purple", "cosmic_debris_red", "cosmic_fish_green",
    "cosmic_fish_pink", "cosmic_fish_teal", "cosmic_fragment_purple", "cosmic_leaf_pale",
    "cosmic_pixie_green", "cosmic_shard_blue", "cosmic_shard_cyan", "cosmic_shard_lavender",
    "cosmic_shard_maroon", "cosmic_shard_white", "cosmic_wisp_purple", "star_spirit_pink",
    // row_14_abyssal
    "abyssal_serpent_blue", "viperfish_black", "abyssal_eel_orange", "angler_green",
    "blobfish_deep", "gulper_eel", "sea_angel", "viper_silver", "tube_worm_red",
    "abyssal_blob_brown", "abyssal_fish_black", "abyssal_fish_brown", "abyssal_fish_silver",
    "abyssal_fish_teal", "abyssal_spine_dark", "abyssal_worm_dark", "angler_silver", "bobbit_worm",
    "dragonfish_black", "lanternfish_blue", "prawn_purple", "prawn_red", "sea_slug_yellow",
    "snail_blue", "jellyfish_blue_deep",
    // bridge expansion
    "bridge_lance_tetra", "bridge_crown_carp", "bridge_hatchetfish", "bridge_moon_discus",
    "bridge_crystal_puffer", "bridge_banner_triggerfish", "bridge_veil_betta",
    "bridge_comet_angelfish", "bridge_bishop_fish", "bridge_lily_dragonfish", "bridge_sickle_moray",
    "bridge_crowned_dragonfish", "bridge_lantern_angler", "bridge_ghost_hammerhead",
    "bridge_royal_axolotl",
    // expedition floor 1
    "exp_f1_sylvan_minnow", "exp_f1_fernfin_darter", "exp_f1_twigtail_skimmer",
    "exp_f1_mossveil_guppy", "exp_f1_petalflash_tetra", "exp_f1_dewscale_sproutfish",
    "exp_f1_barkback_koi", "exp_f1_cloverbite_runner", "exp_f1_emerald_glenperch",
    "exp_f1_thistlejaw_hunter", "exp_f1_bramblestripe_pikelet", "exp_f1_mooncap_shiner",
    "exp_f1_rootwhorl_carp", "exp_f1_hollowfin_bass", "exp_f1_mycelion_swimmer",
    "exp_f1_ivycrest_trout", "exp_f1_spiritbud_ray", "exp_f1_whisperleaf_piran",
    "exp_f1_faebloom_serpent", "exp_f1_dreamfern_eel", "exp_f1_elderwood_sturgeon",
    "exp_f1_gladewarden_leviathan", "exp_f1_ancientsap_oracle", "exp_f1_worldroot_phantom",
    // expedition floor 2
    "exp_f2_duskmote_guppy", "exp_f2_violet_hexfin", "exp_f2_lilac_runelet",
    "exp_f2_gloamwhorl_fry", "exp_f2_spellwake_tetra", "exp_f2_amethyst_driftling",
    "exp_f2_nightbloom_koi", "exp_f2_moonveil_darter", "exp_f2_dusksigil_perch",
    "exp_f2_hexpetal_pikelet", "exp_f2_voidbloom_shiner", "exp_f2_starchant_carp",
    "exp_f2_witchfen_runner", "exp_f2_ebonhalo_bass", "exp_f2_runeshade_trout",
    "exp_f2_velvet_oraclefish", "exp_f2_nocturne_ray", "exp_f2_astral_veilfin",
    "exp_f2_umbral_serpent", "exp_f2_dreamhex_eel", "exp_f2_crownshadow_sturgeon",
    "exp_f2_twilight_leviathan", "exp_f2_liliths_oracle", "exp_f2_nebulashade_phantom",
    // expedition floor 4
    "exp_f4_tideglimmer_sprat", "exp_f4_brinewhisp_niblet", "exp_f4_coralcrown_minnow",
    "exp_f4_kelpshade_guppy", "exp_f4_moonfoam_tetra", "exp_f4_wavechant_drifter",
    "exp_f4_reefspark_koi", "exp_f4_seafable_darter", "exp_f4_abysslace_perch",
    "exp_f4_riptide_hexfin", "exp_f4_stormveil_shiner", "exp_f4_sirencrest_carp",
    "exp_f4_duskcurrent_runner", "exp_f4_shellbloom_bass", "exp_f4_tridentscale_trout",
    "exp_f4_fathom_oraclefish", "exp_f4_ripjaw_ray", "exp_f4_tideshadow_veilfin",
    "exp_f4_crownwake_serpent", "exp_f4_nautilorn_eel", "exp_f4_thalassarch_sturgeon",
    "exp_f4_deepsong_leviathan", "exp_f4_sovereign_of_tides", "exp_f4_mythic_mariana_phantom",
    // expedition floor 6
    "exp_f6_frostpin_sprat", "exp_f6_glacierdart_minnow", "exp_f6_snowglass_char",
    "exp_f6_hailwhorl_fry", "exp_f6_aurora_tetra", "exp_f6_rimewake_drifter", "exp_f6_icefang_koi",
    "exp_f6_polar_flicker", "exp_f6_sleetcrest_perch", "exp_f6_shiveroracle_shiner",
    "exp_f6_cryosting_darter", "exp_f6_winterveil_carp", "exp_f6_coldsnap_runner",
    "exp_f6_whiteout_bass", "exp_f6_hoarfrost_trout", "exp_f6_starfrost_oraclefish",
    "exp_f6_avalanche_ray", "exp_f6_northwind_veilfin", "exp_f6_crownfrost_serpent",
    "exp_f6_everfrost_eel", "exp_f6_glaciarch_sturgeon", "exp_f6_borealis_leviathan",
    "exp_f6_throne_of_winter", "exp_f6_absolute_zero_phantom",
    // expedition floor 10
    "exp_f10_vigil_minnow", "exp_f10_moss_guppy", "exp_f10_firefly_tetra", "exp_f10_bark_carp",
    "exp_f10_leaf_angelfish", "exp_f10_spore_puffer", "exp_f10_root_catfish", "exp_f10_gloom_eel",
    "exp_f10_veil_ray", "exp_f10_lantern_jelly", "exp_f10_mushroom_fish", "exp_f10_watcher_fish",
    "exp_f10_branch_dragonfish", "exp_f10_moon_serpent", "exp_f10_lake_guardian",
};
// clang-format on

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
