/*
 * Checks how a translation table is put together, using small JSON values and no ports or files.
 * Supplements are first applied alone, by dotted path, and then as one step of buildPackTable(),
 * where the order of the steps decides which text wins and how English fills the gaps. The
 * remaining tests take a bundle to JSON and back, feed the parser malformed bundles and collect
 * placeholder names.
 */
#include "game/i18n/translation_table.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "game/i18n/translation_bundle.h"

namespace qwib {
namespace {

// Turns the exception into a string to compare; an empty result means that no error was thrown.
// Other exception types are not caught here and fail the test.
std::string supplementError(const Json& table, const TranslationPairs& pairs) {
  try {
    applyTranslationSupplements(table, pairs);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(TranslationSupplements, CreateListsAndRecordsAlongThePath) {
  // Starting from an empty object, the part "0" makes "list" an array rather than an object with a
  // key "0".
  EXPECT_EQ(applyTranslationSupplements(Json::object(), {{"a.list.0", "first"}}),
            Json::parse(R"({"a": {"list": ["first"]}})"));
  Json table = Json::parse(R"({"misc": {"old": "Old", "lines": ["one"]}})");
  // lines.1 lies just past the end of the one-entry list and extends it, lines.0 overwrites an
  // entry, and the missing records under "shop" are created on the way.
  Json out = applyTranslationSupplements(
      table, {{"misc.old", "New"}, {"misc.lines.1", "two"}, {"misc.lines.0", "uno"}, {"shop.row.name", "Row"}});
  EXPECT_EQ(out, Json::parse(R"({"misc": {"old": "New", "lines": ["uno", "two"]}, "shop": {"row": {"name": "Row"}}})"));
  EXPECT_EQ(table, Json::parse(R"({"misc": {"old": "Old", "lines": ["one"]}})")) << "the input is copied, not changed";
}

TEST(TranslationSupplements, APathThroughATextIsAnError) {
  Json table = Json::parse(R"({"misc": {"loading": "Loading..."}, "n": 3})");
  EXPECT_EQ(supplementError(table, {{"misc.loading.deeper", "x"}}),
            "Translation supplement path does not exist: misc.loading.deeper");
  EXPECT_EQ(supplementError(table, {{"n.x", "x"}}), "Translation supplement path does not exist: n.x");
  // "name" is not an index, so the path cannot go on through a list.
  EXPECT_EQ(supplementError(Json::parse(R"({"l": ["a"]})"), {{"l.name", "x"}}),
            "Translation supplement path does not exist: l.name");
}

TEST(TranslationBundle, APackIsBuiltInItsOrder) {
  Json english = Json::parse(R"({
    "misc": {"a": "A", "b": "B"},
    "fish": {"carp": {"name": "Carp", "description": "Round."}, "pike": {"name": "Pike", "description": "Long."}}})");
  TranslationBundle pack;
  pack.texts = Json::parse(R"({"misc": {"a": "pack a", "b": "pack b"},
                               "fish": {"carp": {"name": "Karpfen"}, "eel": {"name": "Aal"}}})");
  pack.fixes = {{"misc.a", "fixed a"}, {"fish.pike.name", "Hecht"}};
  // misc.b is also a pack text and misc.c also an extra, so the result shows a supplement
  // replacing the pack's text and an extra replacing a supplement.
  pack.supplements = {{"misc.b", "supplement b"}, {"misc.c", "supplement c"}};
  pack.extra = {{"misc.c", "extra c"}};
  pack.late = {{"misc.d", "late d"}};
  Json built = buildPackTable("de", pack, english);
  EXPECT_EQ(built["misc"], Json::parse(R"({"a": "fixed a", "b": "supplement b", "c": "extra c", "d": "late d"})"));
  // Completion runs after the fixes: an entry a fix created is laid over English, not replaced by it.
  EXPECT_EQ(built["fish"], Json::parse(R"({"carp": {"name": "Karpfen", "description": "Round."},
                                          "pike": {"name": "Hecht", "description": "Long."},
                                          "eel": {"name": "Aal"}})"));

  // Chinese is laid over English and has no language fixes.
  Json zh = buildPackTable("zh", pack, english);
  // The same pack holds fixes for both keys, yet misc.a keeps the pack's text and the pike its
  // English name.
  EXPECT_EQ(zh["misc"]["a"], "pack a");
  EXPECT_EQ(zh["fish"]["pike"]["name"], "Pike");
  EXPECT_EQ(zh["fish"]["carp"], Json::parse(R"({"name": "Karpfen", "description": "Round."})"));

  // Without fallback only what the pack itself has.
  EXPECT_FALSE(buildPackTable("zh", pack, english, false)["fish"].contains("pike"));
  // The last argument turns off both kinds of fallback: laying "zh" over English and completing
  // the records of "de".
  EXPECT_FALSE(buildPackTable("de", pack, english, false)["fish"]["carp"].contains("description"));
}

TEST(TranslationBundle, RoundTripsAndRefusesWhatIsNotABundle) {
  TranslationBundle b;
  b.texts = Json::parse(R"({"monster": {"dialogue": ["a", "b"]}})");
  b.markup = {"misc.note"};
  // A supplement's value may be a single text or a whole record; both have to survive the trip.
  b.supplements = {{"misc.x", "X"}, {"misc.y", Json::parse(R"({"z": "Z"})")}};
  std::optional<TranslationBundle> back = parseTranslationBundle(translationBundleToJson(b).dump());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->texts, b.texts);
  EXPECT_EQ(back->markup, b.markup);
  EXPECT_EQ(back->supplements, b.supplements);
  // An empty list is not a valid entry, a supplement needs both path and value, and null is no
  // value. One bad entry refuses the whole bundle instead of being dropped.
  for (const char* bad : {"", "[]", R"({"texts": []})", R"({"texts": {"a": 1}})", R"({"texts": {"a": []}})",
                          R"({"texts": {}, "supplements": [["a"]]})", R"({"texts": {}, "late": [["", "x"]]})",
                          R"({"texts": {}, "extra": [["a", null]]})"}) {
    EXPECT_FALSE(parseTranslationBundle(bad)) << bad;
  }
}

TEST(TranslationTable, PlaceholderNames) {
  // Names come in order of first appearance and once each, so the second {amount} adds nothing.
  // Braces with spaces inside are not placeholders; digits and underscores are allowed.
  EXPECT_EQ(placeholderNames("{amount} of {name}, {amount} { x } {} {ok_1}"),
            (std::vector<std::string>{"amount", "name", "ok_1"}));
}

}  // namespace
}  // namespace qwib
