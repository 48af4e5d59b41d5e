#pragma once
// Where the HUD's pictures are: the currency icons (badges and views) and the
// utility bar's button images, drawn by tools/spritebuild (assets/sprites/hud.sprite).
#include <string>
#include <string_view>

namespace qwib {

// "assets/hud/currency-<key>.png" for a badge key or a view ("wood", "fishcaught").
std::string currencyIconPath(std::string_view key);
// The translation keys of a badge's or view's name and description.
std::string_view currencyNameKey(std::string_view key);
std::string_view currencyDescriptionKey(std::string_view key);

}  // namespace qwib
