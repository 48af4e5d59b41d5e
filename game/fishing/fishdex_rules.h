#pragma once
// What the fishdex shows of a species without a window: the catch chance as text, the
// shiny tint, the search's normal form, and the preview probabilities of a setup read
// from whatever builds the catch pool.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_catalogue.h"
#include "game/fishing/rod_catalogue.h"

namespace qwib {

class TextForms;


// The search's form of a text: decomposed (NFKD) with the combining marks dropped, lower
// case, "_" and "-" as blanks, anything but letters, digits, "%", "+", ".", "/" as a
// blank, blanks collapsed and trimmed. Without `forms` the text is not decomposed.
std::string normalizeFishdexSearch(std::string_view text, TextForms* forms);
// Every word of the query occurs in the haystack (both already normalised).
bool fishdexSearchMatches(std::string_view normalizedQuery, std::string_view normalizedHaystack);

// `formatFishdexPercent`: 1 decimal from 1 %, 2 from 0.1 %, 3 from 0.01 %, 4 from
// 0.0001 %, 6 from 0.000001 %, else "<0.000001"; followed by "%".
std::string formatFishdexPercent(double percent);
// `formatFishdexChanceText`: "-" when not catchable; an expedition species "1/" and
// max(1, round(100 / percent)) in the short number form `shortNumber` gives; any other
// the percentage.
std::string formatFishdexChanceText(const FishSpecies& species, double percent, bool catchable,
                                    const std::function<std::string(double)>& shortNumber);

// One setup the catch pool is asked for.
struct FishingSetup {
  std::string rodId;
  std::string baitId;  // "" for none
  std::string lureId;
  std::string hookId;
  int floor = 0;  // 0: the bridge
};

struct FishPoolWeight {
  const FishSpecies* species = nullptr;
  double weight = 0;
};

// Whoever rolls the catches answers the pool of a setup; nullopt: the pool is not known
// (every chance then shows "-", and nothing reads as uncatchable).
using FishPoolSource = std::function<std::optional<std::vector<FishPoolWeight>>(const FishingSetup&)>;

struct FishdexProbability {
  const FishSpecies* species = nullptr;
  double percent = 0;
  bool catchable = false;
};

struct FishdexProbabilities {
  bool known = false;
  std::vector<FishdexProbability> rows;  // every species, highest chance first, then catalogue order
  const FishdexProbability* find(std::string_view speciesId) const;
};

// Every catalogue species with its share of the pool (0 and not catchable when absent).
FishdexProbabilities getFishdexProbabilities(const FishPoolSource& source, const FishingSetup& setup);

// The seconds one catch of a setup takes (cooldown and reel).
using FishCaptureSeconds = std::function<double(const FishingSetup&)>;

// Expected catches per minute: percent / 100 x 60 / max(0.05, seconds).
double fishdexCatchesPerMinute(double percent, double captureSeconds);

// What the advice may choose from (the window lists them from the player's equipment).
struct FishdexSetupChoices {
  std::vector<const RodDefinition*> rods;  // owned and allowed by the evolution count
  std::vector<std::string> baits;          // "" (none) and the candidate baits
  std::vector<std::string> lures;          // the current one first, then "" and the unlocked usable ones
  std::vector<std::string> hooks;          // likewise
};

struct FishdexBestSetup {
  std::optional<FishingSetup> setup;  // none: no owned rod catches it, or an expedition species
  double percent = 0;
  double perMinute = 0;
  // The requirement shown instead: the first rod reaching the species' tier.
  const RodDefinition* requiredRod = nullptr;
  bool orHigher = false;  // an expedition species: that rod or any later one
};

// `getFishdexBestSetup`: per tier the fastest rod, then every rod x bait x lure x hook at the
// species' floor (0 for a bridge species); the first strictly better catches per minute wins.
FishdexBestSetup getFishdexBestSetup(const FishSpecies& species, const FishdexSetupChoices& choices,
                                     const FishPoolSource& pool, const FishCaptureSeconds& seconds);

// A bait fits a route when an expedition bait is used on an expedition floor, any other at the bridge.
bool isFishingBaitRouteCompatible(std::string_view baitId, int floor);

struct FishdexBestStrategy {
  bool found = false;
  std::string hookId;
  std::string lureId;
  double perMinute = 0;
};

// A gull of the seagull fleet as the fishdex weighs it: its own rod and bait on its route's
// floor, a catch every `intervalSeconds`; the specialist catches rare and better only.
struct FishdexGull {
  int index = 0;
  FishingSetup setup;
  double intervalSeconds = 10;
  bool rareOnly = false;
};
// A gull's chance of a species in percent: 0 off its floor; the specialist's among rare and better.
double fishdexGullPercent(const FishPoolSource& pool, const FishdexGull& gull, const FishSpecies& species);

// `prepareFishdexFleet`'s choice for one gull: of its rods x baits (each bait fitting its route),
// the first strictly better chance of the species; none when no choice catches it.
struct FishdexGullSetup {
  std::string rodId;
  std::string baitId;  // "" none
  double percent = 0;
};
std::optional<FishdexGullSetup> recommendFishdexGullSetup(const FishSpecies& species, const FishdexGull& gull,
                                                           const std::vector<std::string>& rods,
                                                           const std::vector<std::string>& baits,
                                                           const FishPoolSource& pool);

// `getFishdexBestStrategy`: every hook x lure of the lists (each the current one, the unlocked
// ones, then "") with the player's rod and route-compatible bait at the species' floor, plus every
// gull of `fleet` on a route that reaches the species with its own rod and bait; the first strictly
// better total of catches per minute wins.
FishdexBestStrategy getFishdexBestStrategy(const FishSpecies& species, const FishingSetup& player,
                                           const std::vector<std::string>& hooks,
                                           const std::vector<std::string>& lures, const FishPoolSource& pool,
                                           const FishCaptureSeconds& seconds,
                                           const std::vector<FishdexGull>& fleet = {});

}  // namespace qwib
