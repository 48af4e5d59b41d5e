// The settings record's normaliser: each key's normal form, defaults for what is
// missing or unusable, the old badge key, and unknown keys kept.
#include "game/ui/settings_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/base/js_text.h"

namespace qwib {
namespace {

// Feeds stored settings records through ensureSettingsState and checks what comes out, one key at
// a time and then as whole records. The normaliser edits its argument in place, so this helper
// takes the record by value and returns the changed copy, leaving the caller's record as it was.
// The language argument stands in for the current one, which an unusable stored language falls
// back to. Later tests compare serialised text where key order matters as well as values.
Json normalized(Json settings, const std::string& language = "de") {
  ensureSettingsState(settings, language, Json());
  return settings;
}

TEST(SettingsState, EachKeyTakesItsNormalForm) {
  // One key per row: the value as stored and the value expected after normalising. Rows are
  // independent, so a key may appear many times.
  struct Case {
    const char* key;
    Json stored;
    Json expected;
  };
  // The scale rows show snapping to the nearest step: 0.95 lies 0.05 from 1 and 0.15 from 0.8, so
  // it becomes 1. Opacity is held in a range instead, so 0.05 rises to 0.2 and a window's 7 drops
  // to 1. Text that merely looks numeric, such as "60", counts as unusable.
  const Case cases[] = {
      {"uiScale", 0.9, 0.8},  // an exact tie keeps the lower value
      {"uiScale", 0.95, 1},
      {"uiScale", 1.15, 1.2},
      {"uiScale", "big", 1},
      {"fishingUiOpacity", 0.333, 0.34},
      {"fishingUiOpacity", 0.05, 0.2},
      {"fishingUiOpacity", "dim", 1},
      {"windowUiOpacity", Json::parse(R"({"sparrow-window": 0.5, "dove": 7, "x": null})"),
       Json::parse(R"({"sparrow-window": 0.5, "dove": 1, "x": 1})")},
      {"windowUiOpacity", Json::array({0.5}), Json::object()},
      {"currencyBadgeModes", Json::parse(R"({"seeds": "always", "twigs": "off"})"), Json::parse(R"({"twigs": "off"})")},
      {"currencyBadgeModes", "on", Json::object()},
      {"movementMode", "cursor", "cursor"},
      {"movementMode", "teleport", "wasd"},
      {"language", "fr", "fr"},
      {"language", "xx", "de"},  // the current language
      {"gameFont", "tiny5", "tiny5"},
      {"gameFont", 3, "auto"},
      {"currencyRateDisplay", "hour", "second"},
      {"bridgeQuality", "", "balanced"},
      {"bridgeQuality", "low", "low"},
      {"useScientific", "yes", false},
      {"useScientific", true, true},
      {"disableChat", 1, false},
      {"audio", Json::parse(R"({"musicEnabled": false, "musicVolume": 4, "sfxVolume": "loud"})"),
       Json::parse(R"({"musicEnabled": false, "musicVolume": 1, "sfxVolume": 0.3, "sfxEnabled": true})")},
      {"enabledChatLanguages", Json::parse(R"(["zh", "xx", "en", "zh"])"), Json::parse(R"(["en", "zh"])")},
      {"fpsLimit", 30, 30},
      {"fpsLimit", 60.0, 60},
      // The render loop reads it every frame: only its three caps, numbers only.
      {"fpsLimit", 1e308, 0},
      {"fpsLimit", "60", 0},
      {"fpsLimit", 45, 0},
      {"fpsLimit", -30, 0},
      {"fpsLimit", Json::array({60}), 0},
      {"fpsLimit", nullptr, 0},
      {"fpsLimit", NAN, 0},
      {"uiScale", NAN, 1},
      {"fishingUiOpacity", NAN, 1},
      {"uiScale", "Infinity", 1},
      {"uiScale", Json::array({1.2}), 1},
      {"audio", Json::array({1, 2}), Json::parse(R"({"musicEnabled": true, "sfxEnabled": true, "musicVolume": 0.1,
                                                     "sfxVolume": 0.3})")},
      {"audio", Json::parse(R"({"musicVolume": "0.5", "sfxVolume": "Infinity", "musicEnabled": "false"})"),
       Json::parse(R"({"musicVolume": 0.1, "sfxVolume": 0.3, "musicEnabled": true, "sfxEnabled": true})")},
  };
  for (const Case& c : cases) {
    // A fresh record holding just this key, so no other stored setting can influence the result.
    Json settings = Json::object();
    settings[c.key] = c.stored;
    EXPECT_EQ(normalized(settings)[c.key], c.expected) << c.key << " = " << c.stored;
  }
  // Keys that are absent unless set stay absent, or go when unusable.
  EXPECT_FALSE(normalized(Json::object()).contains("mobileMode"));
  EXPECT_FALSE(normalized(Json::parse(R"({"mobileMode": "tv"})")).contains("mobileMode"));
  EXPECT_EQ(normalized(Json::parse(R"({"mobileMode": "mobile"})"))["mobileMode"], "mobile");
  // A list is filtered, but a value that is no list at all removes the key instead of leaving an
  // empty list.
  EXPECT_FALSE(normalized(Json::parse(R"({"enabledChatLanguages": "en"})")).contains("enabledChatLanguages"));
}

// One old value fans out to both badges. "off" is written under seeds and twigs, while "auto"
// leaves the object empty, since automatic is expressed by a badge having no entry. The old key is
// removed either way.
TEST(SettingsState, TheOldBadgeKeyMovesOnlyWhenNeitherBadgeIsSet) {
  const Json off = normalized(Json::parse(R"({"seedTwigCurrencyBadgeMode": "off"})"));
  EXPECT_EQ(off["currencyBadgeModes"], Json::parse(R"({"seeds": "off", "twigs": "off"})"));
  EXPECT_FALSE(off.contains("seedTwigCurrencyBadgeMode"));
  const Json automatic = normalized(Json::parse(R"({"seedTwigCurrencyBadgeMode": "auto"})"));
  EXPECT_EQ(automatic["currencyBadgeModes"], Json::object());
  EXPECT_FALSE(automatic.contains("seedTwigCurrencyBadgeMode"));
  // One badge already set is enough to block the move: twigs keeps "off" and seeds does not pick
  // up the old "on".
  const Json set =
      normalized(Json::parse(R"({"seedTwigCurrencyBadgeMode": "on", "currencyBadgeModes": {"twigs": "off"}})"));
  EXPECT_EQ(set["currencyBadgeModes"], Json::parse(R"({"twigs": "off"})"));
}

TEST(SettingsState, ARecordKeepsItsUnknownKeysAndAnythingElseBecomesTheDefault) {
  // Must use the same language as the helper's default, or the serialised records below would
  // differ.
  const Json defaults = createDefaultSettingsState("de", Json());
  for (const Json& stored : {Json::array(), Json("s"), Json(3), Json()})
    EXPECT_EQ(js::stringify(normalized(stored)), js::stringify(defaults)) << stored;
  const Json kept = normalized(Json::parse(R"({"futureSetting": {"a": 1}, "uiScale": 1.2})"));
  // The unknown key was stored first and stays first, so normalising keeps the stored key order
  // and does not rebuild the record from the defaults.
  EXPECT_EQ(kept.begin().key(), "futureSetting");
  EXPECT_EQ(kept["futureSetting"], Json::parse(R"({"a": 1})"));
  for (auto it = defaults.begin(); it != defaults.end(); ++it) EXPECT_TRUE(kept.contains(it.key())) << it.key();
  // Normal already: a second pass changes nothing.
  EXPECT_EQ(js::stringify(normalized(kept)), js::stringify(kept));
}

}  // namespace
}  // namespace qwib
