#include "game/i18n/localization.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_images.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/markup.h"
#include "game/core/web_storage.h"

namespace qwib {
namespace {

TranslationBundle bundle(std::string_view json) {
  std::optional<TranslationBundle> b = parseTranslationBundle(json);
  EXPECT_TRUE(b.has_value()) << json;
  return b.value_or(TranslationBundle{});
}

const char* kEnglish = R"({"texts": {
  "misc": {"loading": "Loading...", "onlyEnglish": "Only in English", "greet": "Hi {name}",
           "note": "Hello<br><span style=\"color: #94d2bd\">{name}</span>"},
  "monster": {"dialogue": ["Who goes there?", "Ah. A pigeon."]},
  "upgrades": {"p_move_speed": {"name": "Swift Wings"}},
  "sunflowerUpgrades": {"d_seed_sense": {"name": "Seed Sense"}},
  "fish": {"carp": {"name": "Carp", "description": "Round and calm."}}},
  "markup": ["misc.note"]})";

const char* kGerman = R"({"texts": {"misc": {"loading": "Lädt..."}, "monster": {"dialogue": ["Wer da?"]}}})";

struct Page {
  FakeStorage storage;
  WebStorage web{&storage};
  FakeDom dom;
  FakeImages files;
  Localization loc{bundle(kEnglish)};

  Page() { loc.bind(LocalizationPorts{&files, &dom, &web}); }
  void serve(const std::string& code, std::string text, int status = 200) {
    files.serveText("assets/i18n/" + code + ".json", status, std::move(text));
  }
  std::string text(std::string_view key) { return loc.translateText(key); }
  std::string lang() { return dom.documentLanguage(); }
};

TEST(Localization, ChoosesTheStoredLanguageThenTheBrowsersThenEnglish) {
  struct Case {
    std::optional<std::string> stored;
    std::string browser;
    std::string language;
    std::string documentLang;
  };
  const Case cases[] = {
      {"de", "fr-FR", "de", "de"},   {"xx", "pt-BR", "pt", "pt"}, {std::nullopt, "en-GB", "en", "en"},
      {std::nullopt, "ja", "en", "en"}, {std::nullopt, "", "en", "en"}, {std::nullopt, "zh-TW", "zh", "zh-Hant"},
  };
  for (const Case& c : cases) {
    Page p;
    for (const char* code : {"pt", "de", "zh"}) p.serve(code, R"({"texts": {"misc": {"loading": "..."}}})");
    if (c.stored) p.storage.area(StorageArea::Local).items["qwib_language"] = *c.stored;
    p.dom.setBrowserLanguage(c.browser);
    int done = 0;
    p.loc.initLocalization([&] { ++done; });
    p.files.completeAll();
    EXPECT_EQ(done, 1) << c.browser;
    EXPECT_EQ(p.loc.getLanguage(), c.language) << c.browser;
    EXPECT_EQ(p.lang(), c.documentLang) << c.browser;
    EXPECT_EQ(p.storage.area(StorageArea::Local).items.count("qwib_language"), c.stored ? 1u : 0u)
        << "choosing at start stores nothing";
  }
}

TEST(Localization, APackThatDoesNotBuildLeavesEnglish) {
  struct Case {
    const char* what;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"missing file", 404, ""},
      {"not JSON", 200, "{oops"},
      {"not a bundle", 200, R"({"texts": {"misc": {"loading": 3}}})"},
      {"supplement through a text", 200, R"({"texts": {"misc": {"loading": "Lädt"}},
                                             "supplements": [["misc.loading.deeper", "x"]]})"},
  };
  for (const Case& c : cases) {
    Page p;
    p.storage.area(StorageArea::Local).items["qwib_language"] = "fr";
    p.serve("fr", c.body, c.status);
    bool done = false;
    p.loc.initLocalization([&] { done = true; });
    EXPECT_EQ(p.lang(), "fr") << "set before the build: " << c.what;
    p.files.completeAll();
    EXPECT_TRUE(done) << c.what;
    EXPECT_EQ(p.loc.getLanguage(), "en") << c.what;
    EXPECT_EQ(p.lang(), "en") << c.what;
    EXPECT_EQ(p.text("misc.loading"), "Loading...") << c.what;
    EXPECT_FALSE(p.loc.isBuilt("fr")) << c.what;
  }
}

TEST(Localization, AnswersTextsListsAndFallsBackToEnglishKeyByKey) {
  Page p;
  p.serve("de", kGerman);
  p.loc.setLanguage("de");
  p.files.completeAll();
  EXPECT_EQ(p.text("misc.loading"), "Lädt...");
  EXPECT_EQ(p.text("misc.onlyEnglish"), "Only in English");
  EXPECT_EQ(p.loc.translateKey("monster.dialogue"), Json::array({"Wer da?"}));
  EXPECT_EQ(p.text("fish.carp.name"), "Carp") << "completed from English when the pack was built";
  // Anything that is not a text or a list answers the key itself.
  for (const char* key : {"misc", "nope", "misc.nope", "misc.loading.deeper", "", "fish.carp"}) {
    EXPECT_EQ(p.loc.translateKey(key), Json(key)) << key;
  }
}

TEST(Localization, TheCacheIsClearedOnALanguageChangeAndWhenItsBuildLands) {
  Page p;
  p.serve("de", kGerman);
  EXPECT_EQ(p.text("misc.loading"), "Loading...");

  int done = 0;
  p.loc.setLanguage("de", [&] { ++done; });
  p.loc.setLanguage("de", [&] { ++done; });
  EXPECT_EQ(p.files.pending(), 1u) << "two requests share one build";
  EXPECT_TRUE(p.loc.isBuilding("de"));
  EXPECT_EQ(p.loc.getLanguage(), "de");
  EXPECT_EQ(p.lang(), "de");
  EXPECT_EQ(p.storage.area(StorageArea::Local).items.at("qwib_language"), "de");
  EXPECT_EQ(p.text("misc.loading"), "Loading...") << "English until the pack is built";

  p.files.completeAll();
  EXPECT_EQ(done, 2);
  EXPECT_FALSE(p.loc.isBuilding("de"));
  EXPECT_EQ(p.text("misc.loading"), "Lädt...") << "the cached English answer was dropped";

  p.loc.setLanguage("en");
  EXPECT_EQ(p.text("misc.loading"), "Loading...");
  p.loc.setLanguage("de");
  EXPECT_EQ(p.files.pending(), 0u) << "a built table is reused";
  EXPECT_EQ(p.text("misc.loading"), "Lädt...");

  p.loc.setLanguage("klingon");
  EXPECT_EQ(p.loc.getLanguage(), "de") << "an unsupported code changes nothing";
}

TEST(Localization, AFailedSwitchAnswersEnglishUntilALaterBuildSucceeds) {
  Page p;
  p.loc.setLanguage("ru");
  p.files.completeAll();
  EXPECT_EQ(p.loc.getLanguage(), "ru");
  EXPECT_EQ(p.text("misc.loading"), "Loading...");

  p.serve("ru", R"({"texts": {"misc": {"loading": "Загрузка..."}}})");
  p.loc.setLanguage("ru");
  p.files.completeAll();
  EXPECT_EQ(p.text("misc.loading"), "Загрузка...");
}

TEST(Localization, UpgradeNamesComeFromEitherTreeElseTheId) {
  Page p;
  EXPECT_EQ(p.loc.getUpgradeName("p_move_speed"), "Swift Wings");
  EXPECT_EQ(p.loc.getUpgradeName("d_seed_sense"), "Seed Sense");
  EXPECT_EQ(p.loc.getUpgradeName("d_nothing"), "d_nothing");
}

TEST(Localization, FormattedMarkupTextsEscapeTheirValues) {
  Page p;
  const std::string name = "<b>Bob</b> & {name}";
  FormattedText note = p.loc.formatText("misc.note", {{"name", name}});
  EXPECT_TRUE(note.markup);
  EXPECT_EQ(note.text,
            "Hello<br><span style=\"color: #94d2bd\">&lt;b&gt;Bob&lt;/b&gt; &amp; {name}</span>");
  FormattedText greet = p.loc.formatText("misc.greet", {{"name", name}, {"unused", "x"}});
  EXPECT_FALSE(greet.markup);
  EXPECT_EQ(greet.text, "Hi <b>Bob</b> & {name}") << "a plain text is escaped where it is inserted";
  EXPECT_EQ(fillPlaceholders("{a} {b} {a} {} {a", {{"a", "1"}}, false), "1 {b} 1 {} {a");

  MarkupBuilder builder;
  builder.open("p");
  appendFormattedText(builder, note);
  builder.close().open("p");
  appendFormattedText(builder, greet);
  EXPECT_EQ(builder.build().html(),
            "<p>Hello<br><span style=\"color: #94d2bd\">&lt;b&gt;Bob&lt;/b&gt; &amp; {name}</span></p>"
            "<p>Hi &lt;b&gt;Bob&lt;/b&gt; &amp; {name}</p>");
}

TEST(Localization, ThePagesRuntimeCarriesTheEnglishTexts) {
  Localization page;
  EXPECT_EQ(page.translateText("profiler.title"), "PROFILER (Ctrl+B to toggle)");
  EXPECT_EQ(page.translateText("misc.loading"), "Loading...");
  EXPECT_EQ(page.formatText("misc.requiresEvolutionN", {{"n", "4"}}).text, "REQUIRES EVO 4");
}

}  // namespace
}  // namespace qwib
