/*
 * Runs the localization runtime against fake storage, DOM and file ports, then against the shipped
 * translation tables. In the first group a test serves small inline packs, asks for a language and
 * calls completeAll() to deliver the load, so the state before and after a build can be checked
 * apart. The second group reads the tables under assets/i18n, serves the packs as JSON and
 * compares their answers with English. The last test scans the source tree for quoted keys and
 * looks them up in the English table and in each pack. A pack is served before its language is
 * requested; a load with nothing served leaves the English texts in place.
 */
#include "game/i18n/localization.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "game/browser/fake/fake_dom.h"
#include "game/browser/fake/fake_images.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/markup.h"
#include "game/browser/web_storage.h"
#include "game/i18n/translation_table.h"
#include "tools/i18ncheck/i18n_check.h"

namespace qwib {
namespace {

// EXPECT_TRUE is used because ASSERT_TRUE needs a function returning void. After a failed parse
// the caller gets an empty bundle, so the test goes on with the JSON shown in the failure message.
TranslationBundle bundle(std::string_view json) {
  std::optional<TranslationBundle> b = parseTranslationBundle(json);
  EXPECT_TRUE(b.has_value()) << json;
  return b.value_or(TranslationBundle{});
}

// Only misc.note is listed under "markup", while misc.greet takes the same placeholder as plain
// text. The two upgrades sit in different trees, so a name lookup has to try both.
const char* kEnglish = R"({"texts": {
  "misc": {"loading": "Loading...", "onlyEnglish": "Only in English", "greet": "Hi {name}",
           "note": "Hello<br><span style=\"color: #94d2bd\">{name}</span>"},
  "monster": {"dialogue": ["Who goes there?", "Ah. A pigeon."]},
  "upgrades": {"p_move_speed": {"name": "Swift Wings"}},
  "sunflowerUpgrades": {"d_seed_sense": {"name": "Seed Sense"}},
  "fish": {"carp": {"name": "Carp", "description": "Round and calm."}}},
  "markup": ["misc.note"]})";

// Lacks onlyEnglish, the fish and the second dialogue line, which lets the tests tell fallback by
// key, completion from English and the replacement of a whole list apart.
const char* kGerman = R"({"texts": {"misc": {"loading": "Lädt..."}, "monster": {"dialogue": ["Wer da?"]}}})";

// Member order matters: web keeps the address of storage, and loc is bound to files, dom and web.
// Declared last, loc is constructed after its ports and destroyed before them.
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
  // In the second row "xx" is not supported, so the browser's "pt-BR" decides and is cut to "pt".
  // The last row shows that the document's language tag can differ from the pack code: pack "zh",
  // tag "zh-Hant".
  const Case cases[] = {
      {"de", "fr-FR", "de", "de"},      {"xx", "pt-BR", "pt", "pt"},    {std::nullopt, "en-GB", "en", "en"},
      {std::nullopt, "ja", "en", "en"}, {std::nullopt, "", "en", "en"}, {std::nullopt, "zh-TW", "zh", "zh-Hant"},
  };
  for (const Case& c : cases) {
    Page p;
    // Each non-English result needs its pack: a build that fails at start turns the language back
    // to "en", which would hide the choice under test.
    for (const char* code : {"pt", "de", "zh"}) p.serve(code, R"({"texts": {"misc": {"loading": "..."}}})");
    if (c.stored) p.storage.area(StorageArea::Local).items["qwib_language"] = *c.stored;
    p.dom.setBrowserLanguage(c.browser);
    int done = 0;
    p.loc.initLocalization([&] { ++done; });
    p.files.completeAll();
    // The English rows have no pack to load and must still call back exactly once.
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
  // The rows fail at different stages: the load, the JSON parse, the bundle check (a number is not
  // a text) and the table build, where a supplement path runs through the text at misc.loading.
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
    // A failed start resets the language itself. A failed setLanguage() later on keeps the
    // requested code and only answers in English.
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
  // The pack's list of one line replaces the English list of two; lists are not merged entry by
  // entry.
  EXPECT_EQ(p.loc.translateKey("monster.dialogue"), Json::array({"Wer da?"}));
  EXPECT_EQ(p.text("fish.carp.name"), "Carp") << "completed from English when the pack was built";
  // Anything that is not a text or a list answers the key itself.
  for (const char* key : {"misc", "nope", "misc.nope", "misc.loading.deeper", "", "fish.carp"}) {
    // "misc" and "fish.carp" end on an object, and "misc.loading.deeper" goes on past a text; both
    // count as not found.
    EXPECT_EQ(p.loc.translateKey(key), Json(key)) << key;
  }
}

TEST(Localization, TheCacheIsClearedOnALanguageChangeAndWhenItsBuildLands) {
  Page p;
  p.serve("de", kGerman);
  // Puts the English answer into the cache before the switch. Without it the check for a dropped
  // entry would prove nothing.
  EXPECT_EQ(p.text("misc.loading"), "Loading...");

  int done = 0;
  p.loc.setLanguage("de", [&] { ++done; });
  p.loc.setLanguage("de", [&] { ++done; });
  EXPECT_EQ(p.files.pending(), 1u) << "two requests share one build";
  EXPECT_TRUE(p.loc.isBuilding("de"));
  // The language, the document tag and the stored choice change at once; only the texts wait for
  // the pack.
  EXPECT_EQ(p.loc.getLanguage(), "de");
  EXPECT_EQ(p.lang(), "de");
  EXPECT_EQ(p.storage.area(StorageArea::Local).items.at("qwib_language"), "de");
  // This lookup runs with German already selected, so clearing the cache at the change alone is
  // not enough: an English answer given while waiting must go too when the build lands.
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
  // Nothing is served for "ru" yet, so this load ends without a table.
  p.loc.setLanguage("ru");
  p.files.completeAll();
  EXPECT_EQ(p.loc.getLanguage(), "ru");
  EXPECT_EQ(p.text("misc.loading"), "Loading...");

  p.serve("ru", R"({"texts": {"misc": {"loading": "Загрузка..."}}})");
  // "ru" is already the current language but was never built. Returning early for an unchanged
  // code would leave the page in English for good.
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
  // The value holds tags, an ampersand and a placeholder of its own name. It shows the escaping
  // and also that a filled-in value is not scanned again: the inner {name} stays.
  const std::string name = "<b>Bob</b> & {name}";
  FormattedText note = p.loc.formatText("misc.note", {{"name", name}});
  EXPECT_TRUE(note.markup);
  EXPECT_EQ(note.text, "Hello<br><span style=\"color: #94d2bd\">&lt;b&gt;Bob&lt;/b&gt; &amp; {name}</span>");
  FormattedText greet = p.loc.formatText("misc.greet", {{"name", name}, {"unused", "x"}});
  EXPECT_FALSE(greet.markup);
  EXPECT_EQ(greet.text, "Hi <b>Bob</b> & {name}") << "a plain text is escaped where it is inserted";
  // Both {a} become 1, {b} has no value and stays, and the bare {} and the unclosed {a are copied
  // unchanged.
  EXPECT_EQ(fillPlaceholders("{a} {b} {a} {} {a", {{"a", "1"}}, false), "1 {b} 1 {} {a");

  // note already had its values escaped and goes in as markup, while greet is escaped only here.
  // Escaping note again would show its tags as text.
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
  // No bundle is passed and no ports are bound: the default constructor brings the English texts,
  // and lookups work before bind().
  Localization page;
  EXPECT_EQ(page.translateText("profiler.title"), "PROFILER (Ctrl+B to toggle)");
  EXPECT_EQ(page.translateText("misc.loading"), "Loading...");
  EXPECT_EQ(page.formatText("misc.requiresEvolutionN", {{"n", "4"}}).text, "REQUIRES EVO 4");
}

// The page's runtime over the shipped tables, each pack served as the build writes it.
struct ShippedPage {
  // Declared first because the initializer of loc below takes its English bundle from here.
  I18nSources sources = readI18nSources(std::filesystem::path(QWIB_SOURCE_DIR) / "assets/i18n");
  FakeStorage storage;
  WebStorage web{&storage};
  FakeDom dom;
  FakeImages files;
  Localization loc{sources.bundles.at("en")};

  ShippedPage() {
    loc.bind(LocalizationPorts{&files, &dom, &web});
    for (const auto& [code, bundle] : sources.bundles) {
      // English goes to loc through the constructor and needs no pack file. The others are written
      // back to JSON, so use() takes them through the same load and parse as a served pack.
      if (code != "en") files.serveText("assets/i18n/" + code + ".json", 200, translationBundleToJson(bundle).dump());
    }
  }
  // Delivers the load at once, so texts can be looked up right after the call. A failed
  // ASSERT_TRUE returns only from this function; the calling test goes on.
  void use(std::string_view code) {
    loc.setLanguage(code);
    files.completeAll();
    ASSERT_TRUE(code == "en" || loc.isBuilt(code)) << code;
  }
  std::string text(std::string_view key) { return loc.translateText(key); }
};

// Every text leaf of a table by key.
void textLeaves(const Json& node, const std::string& path, std::map<std::string, std::string>& out) {
  if (node.is_string()) out[path] = node.get<std::string>();
  if (!node.is_object()) return;
  for (auto it = node.begin(); it != node.end(); ++it) {
    textLeaves(*it, path.empty() ? it.key() : path + "." + it.key(), out);
  }
}

TEST(ShippedTexts, WhatAPackLeavesToEnglishAnswersInEnglish) {
  ShippedPage p;
  ASSERT_EQ(p.sources.faults, std::vector<std::string>{});
  p.use("de");
  EXPECT_EQ(p.text("currencySources.popcorn"), "Collect popcorn around the meadow");
  EXPECT_EQ(p.text("maps.meadow"), "Wiese");
  EXPECT_EQ(p.text("maps.echoField"), "Echofeld") << "from the feature supplement";
  EXPECT_EQ(p.text("misc.returnToSurface"), "Zurück an die Oberfläche") << "from the language fixes";

  // Chinese is laid over English: what it lacks keeps the English text.
  p.use("zh");
  EXPECT_EQ(p.text("maps.meadow"), "草地");
  EXPECT_EQ(p.text("maps.echoField"), "回声原野");
  for (const char* key : {"profiler.title", "currencySources.popcorn", "pombo.stamp"}) {
    // A key found nowhere answers itself. Stopping here keeps the next line from dereferencing a
    // failed lookup.
    ASSERT_NE(p.text(key), key);
    EXPECT_EQ(p.loc.translateKey(key), *findTranslation(p.loc.englishTable(), key)) << key;
  }

  // A markup text keeps its markup in every language that has it.
  p.use("pt");
  EXPECT_TRUE(p.loc.isMarkupText("pombo.stamp"));
  EXPECT_EQ(p.loc.formatText("pombo.stamp", {}).text, "POMBO<br>CORREIO™");
}

TEST(ShippedTexts, EveryPlaceholderOfEnglishIsInEachPacksText) {
  ShippedPage p;
  std::map<std::string, std::string> english;
  textLeaves(p.loc.englishTable(), "", english);
  // With too few texts collected, the loops below would pass while checking next to nothing.
  ASSERT_GT(english.size(), 50u);
  for (std::string_view code : SUPPORTED_LANGUAGES) {
    p.use(code);
    for (const auto& [key, text] : english) {
      std::vector<std::string> own = placeholderNames(p.text(key));
      // A set is enough, as order and repeats may differ between languages. The check runs one
      // way: a placeholder that only the pack's text has is not reported.
      std::set<std::string> mine(own.begin(), own.end());
      for (const std::string& name : placeholderNames(text)) {
        EXPECT_TRUE(mine.count(name)) << code << " " << key << " lacks {" << name << "}";
      }
    }
  }
}

// Every key the game's code and pages name ("maps.meadow" in quotes, data-i18n="...")
// has an English text, and each pack translates it unless the layout leaves it to English.
TEST(ShippedTexts, EveryKeyTheCodeNamesIsThere) {
  ShippedPage p;
  ASSERT_TRUE(p.sources.layout);
  std::string sections;
  // Joins the section names into a regex alternation, for example misc and maps into misc|maps, so
  // that only strings starting with a known section count as keys.
  for (const std::string& s : p.sources.layout->sections) sections += (sections.empty() ? "" : "|") + s;
  // A quoted key; one followed by " +" is the start of a key the code completes.
  const std::regex quoted("\"((?:" + sections + ")\\.[A-Za-z0-9_.]+)\"(\\s*\\+)?");
  std::map<std::string, std::string> keys;  // key -> where it was found
  namespace fs = std::filesystem;
  for (const char* dir : {"game", "web"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(QWIB_SOURCE_DIR) / dir)) {
      const fs::path& file = entry.path();
      std::string ext = file.extension().string();
      // Only the direct parent folder is compared with "i18n"; files in a folder below it would
      // still be scanned.
      if (!entry.is_regular_file() || file.parent_path().filename() == "i18n" ||
          (ext != ".cpp" && ext != ".h" && ext != ".js" && ext != ".html")) {
        continue;
      }
      std::ifstream in(file);
      // The extra parentheses keep this line from being parsed as a function declaration.
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (auto m = std::sregex_iterator(text.begin(), text.end(), quoted); m != std::sregex_iterator(); ++m) {
        // Group 2 is the trailing plus sign, which marks a mere prefix that no table could hold.
        // emplace() keeps the first file found for a key, used only in failure messages.
        if (!(*m)[2].matched) keys.emplace((*m)[1].str(), file.filename().string());
      }
    }
  }
  ASSERT_GT(keys.size(), 20u) << "the scan found the code's keys";
  const Json& english = p.loc.englishTable();
  for (const auto& [key, where] : keys) {
    const Json* text = findTranslation(english, key);
    EXPECT_TRUE(text && isTranslationLeaf(*text)) << key << " (" << where << ") has no English text";
  }
  for (const auto& [code, bundle] : p.sources.bundles) {
    if (code == "en") continue;
    // Built without fallback, since texts copied from English would otherwise count as the pack's
    // own.
    Json own = buildPackTable(code, bundle, english, false);
    const PackCoverage& coverage = p.sources.layout->coverage[code];
    for (const auto& [key, where] : keys) {
      bool leftToEnglish = false;
      for (const std::string& e : coverage.english) {
        // rfind() at position 0 is a starts-with test. The added dot makes an entry "maps" cover
        // maps.meadow but not a key in a section that merely begins with the same letters.
        leftToEnglish = leftToEnglish || key == e || key.rfind(e + ".", 0) == 0;
      }
      if (!leftToEnglish) EXPECT_TRUE(findTranslation(own, key)) << code << ": " << key << " (" << where << ")";
    }
  }
}

}  // namespace
}  // namespace qwib
