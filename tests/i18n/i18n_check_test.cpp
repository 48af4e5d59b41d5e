/*
 * Tests the translation checker by breaking a sound set of sources in one place at a time. Each
 * test copies the good fixture to a temporary directory, edits its JSON files there, and has the
 * directory read and checked again; the faults come back as lines of text, and an empty result
 * means the set is sound. The last test leaves the fixture aside and takes the shipped sources
 * through the check, the bundle parser and the building of the tables.
 */
#include "tools/i18ncheck/i18n_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>

#include "game/i18n/translation_bundle.h"

namespace qwib {
namespace {

namespace fs = std::filesystem;

// Shared by all the tests and never written to; edits go to a copy.
const fs::path kGood = fs::path(QWIB_SOURCE_DIR) / "tests/fixtures/i18n/good";

// A copy of the good fixture, removed at the end.
struct Sources {
  fs::path dir;
  Sources() {
    // The random number in the name keeps tests that run at the same time out of each other's
    // copies.
    dir = fs::temp_directory_path() / ("qwib-i18n-" + std::to_string(std::random_device{}()));
    fs::copy(kGood, dir, fs::copy_options::recursive);
  }
  ~Sources() { fs::remove_all(dir); }

  Json read(const std::string& file) const {
    std::ifstream in(dir / file);
    std::stringstream s;
    s << in.rdbuf();
    return Json::parse(s.str());
  }
  // The stream is a temporary and closes at the end of the statement, so a read straight
  // afterwards finds the whole file.
  void write(const std::string& file, const Json& json) const { std::ofstream(dir / file) << json.dump(2); }
  // Sets (or with no value removes) what the JSON pointer names in the file.
  void edit(const std::string& file, const std::string& pointer, const std::optional<Json>& value) const {
    Json json = read(file);
    Json::json_pointer p(pointer);
    if (value) {
      // Assigning through the pointer creates a member that is not there yet, which is how the
      // cases add keys and sections.
      json[p] = *value;
    } else {
      // Erasing works on the parent by the last part of the pointer: for "/misc/hello" it removes
      // "hello" from the record "misc". The parent has to be a record, as erasing by name does not
      // work on a list.
      json[p.parent_pointer()].erase(p.back());
    }
    write(file, json);
  }
  // Reads everything from disk anew, so it reflects all edits made up to the call.
  std::vector<std::string> faults() const { return checkTranslations(readI18nSources(dir)); }
};

// One string with a fault to a line, so a failed comparison shows the full list, order included.
std::string joined(const std::vector<std::string>& faults) {
  std::string out;
  for (const std::string& f : faults) out += f + "\n";
  return out;
}

// The other tests rest on this one: a fault already in the fixture would turn up in all their
// results.
TEST(I18nCheck, TheFixtureIsSound) {
  Sources s;
  EXPECT_EQ(joined(s.faults()), "");
}

TEST(I18nCheck, CatchesEachKindOfFault) {
  struct Case {
    std::string file;
    std::string pointer;
    std::optional<Json> value;
    // Part of the expected output, not the whole of it.
    std::string fault;
  };
  // Keys in a supplement are dotted paths inside a language, so "/de/misc.hello.deeper" is one
  // member of "de" and not three levels.
  const std::string supplement = "supplements/features/10-extra.json";
  const Case cases[] = {
      {"de.json", "/misc/hello", std::nullopt, "de: misc.hello: missing"},
      {supplement, "/ru", std::nullopt, "ru: misc.extra: missing"},
      {"fr.json", "/misc/bonus", "Bonus", "fr: misc.bonus: English has no such key"},
      {"ru.json", "/misc/hello", "Привет, {nam}", "ru: misc.hello: placeholders {nam} differ from English {name}"},
      {"pt.json", "/misc/note", "Linha<br> mais", "pt: misc.note: placeholders none differ from English {amount}"},
      {"es.json", "/misc/hello", "Hola <b>{name}</b>",
       "es: misc.hello: markup in a text that is not on the markup list"},
      {"es.json", "/misc/hello", "Hola &amp; {name}",
       "es: misc.hello: markup in a text that is not on the markup list"},
      {"zh.json", "/misc/note", "<img src=x>{amount}", "zh: misc.note: markup not allowed in texts: <img src=x>"},
      {"de.json", "/misc/note", "<span style=\"color: #fff\">{amount}", "de: misc.note: unbalanced <span>"},
      {"en.json", "/misc/hello", "Hello <i>{name}</i>",
       "en: misc.hello: markup in a text that is not on the markup list"},
      {"markup.json", "/1", "misc.hello", "markup.json: misc.hello: its English text carries no markup"},
      {"markup.json", "/1", "misc.gone", "markup.json: misc.gone: English has no such text"},
      {"pt.json", "/monster/dialogue", "Oi.", "pt: monster.dialogue: a text here, a list in English"},
      {"en.json", "/misc/count", 3, "en.json: misc.count: not a text or a list of texts"},
      {supplement, "/de/misc.hello.deeper", "x", "de: Translation supplement path does not exist: misc.hello.deeper"},
      {supplement, "/xx", Json::object(), "unknown language \"xx\""},
      // Coverage: what a pack leaves to English it holds nothing of, and lacks nothing else.
      {"de.json", "/currencySources", Json::parse(R"({"popcorn": "Sammle Popcorn"})"),
       "de.json: currencySources: answered in English (layout.json), so the pack holds nothing of it"},
      {"pt.json", "/currencySources/popcorn", std::nullopt, "pt: currencySources.popcorn: missing"},
      {"fr.json", "/monster/evoCinematic", "Hum.", "fr: monster.evoCinematic: English has no such key"},
      // Sections: English holds the layout's, each pack those it covers.
      {"en.json", "/fish", std::nullopt, "en.json: section fish missing"},
      {"fr.json", "/monster", std::nullopt, "fr.json: section monster missing"},
      {"en.json", "/notices", Json::object(), "en.json: notices: not a section of the tables"},
      {"ru.json", "/notices", Json::object(), "ru.json: notices: not a section of the tables"},
      {"en.json", "/currencySources", "Sources", "en.json: currencySources: a section is a record"},
      // Only the layout's dialogue keys are lists, and they are.
      {"en.json", "/misc/lines", Json::array({"One.", "Two."}),
       "en: misc.lines: a list of texts, but only the dialogue keys of layout.json are lists"},
      {"layout.json", "/lists/0", "misc.hello", "en: misc.hello: a text, but layout.json makes it a list of texts"},
      {"en.json", "/monster/dialogue", Json::array(), "en.json: monster.dialogue: not a text or a list of texts"},
      // The layout itself.
      {"layout.json", "/coverage/de/english/0", "misc.gone",
       "layout.json: coverage.de.english: misc.gone: English has no such section or key"},
      {"layout.json", "/coverage/fr/extra", Json::array({"misc.hello"}),
       "layout.json: coverage.fr.extra: misc.hello: English has this key"},
      {"layout.json", "/coverage/de/englsh", Json::array(), "layout.json: coverage.de.englsh: not a member"},
      {"layout.json", "/coverage/en", Json::object(), "layout.json: coverage: en: not a pack language"},
      {"layout.json", "/sections", std::nullopt, "layout.json: sections: missing"},
      {"layout.json", "/lists", "monster.dialogue", "layout.json: lists: not a list of keys"},
  };
  for (const Case& c : cases) {
    // Each case starts from a new copy, so the faults of one do not show in the next.
    Sources s;
    s.edit(c.file, c.pointer, c.value);
    std::string faults = joined(s.faults());
    // A search and not a comparison, because one edit can cause several faults: a key changed in
    // English may put the packs at odds with it too.
    EXPECT_NE(faults.find(c.fault), std::string::npos) << c.file << c.pointer << "\ngot:\n" << faults;
  }
}

TEST(I18nCheck, APackMayLackExactlyWhatItLeavesToEnglish) {
  Sources s;
  // A single key left to English: the pack must not hold it, and then may lack it.
  s.edit("layout.json", "/coverage/fr/english/1", "misc.note");
  // Allowing the gap is not enough while the pack still has the text; a key is either translated
  // or left to English, not both.
  EXPECT_EQ(joined(s.faults()),
            "fr.json: misc.note: answered in English (layout.json), so the pack holds nothing of it\n");
  s.edit("fr.json", "/misc/note", std::nullopt);
  EXPECT_EQ(joined(s.faults()), "");
  // The same gap in a pack whose coverage does not allow it.
  s.edit("ru.json", "/misc/note", std::nullopt);
  // The permission belongs to one language: the same missing key is fine in fr and a fault in ru.
  EXPECT_EQ(joined(s.faults()), "ru: misc.note: missing (every key of English needs its translation)\n");
}

TEST(I18nCheck, WhatAPackMayHoldBeyondEnglish) {
  Sources s;
  s.edit("es.json", "/monster/evoCinematic", "Mmm.");                 // an extra key of its coverage
  s.edit("de.json", "/fish/eel", Json::parse(R"({"name": "Aal"})"));  // an entry of a completed section
  // A supplement may give a pack texts of a section the pack itself leaves to English.
  s.edit("supplements/features/10-extra.json", "/en/currencySources.seeds", "Seeds from the field");
  // The key is new in English through the supplement, so the six other languages need it as well
  // or it would be reported as missing.
  for (const char* code : {"pt", "es", "de", "fr", "ru", "zh"}) {
    s.edit("supplements/features/10-extra.json", std::string("/") + code + "/currencySources.seeds", "…");
  }
  EXPECT_EQ(joined(s.faults()), "");
}

// A merge can leave a record with a key twice; the parser would keep the last silently.
TEST(I18nCheck, AKeyTwiceInOneRecordIsAFault) {
  Sources s;
  // Dumped again from the parsed JSON, so the layout of the text is known whatever the fixture
  // file looks like.
  std::string de = s.read("de.json").dump(2);
  size_t at = de.find("\"hello\"");
  // Puts a second "hello" right before the first one found, in the same record.
  de.insert(at, "\"hello\": \"Hallo\",\n    ");
  // Written as plain text, since a Json value cannot hold a key twice. The new opening brings its
  // own brace, so substr(1) drops the old one.
  std::ofstream(s.dir / "de.json") << "{\"notices\": {}, \"notices\": {}, " << de.substr(1);
  // The doubled "notices" is reported twice over: once for the repetition, and once because the
  // layout has no such section.
  EXPECT_EQ(joined(s.faults()),
            "de.json: notices: appears twice in one record\n"
            "de.json: misc.hello: appears twice in one record\n"
            "de.json: notices: not a section of the tables (layout.json lists them)\n");
}

TEST(I18nCheck, LanguageFixesAreForThePackLanguagesOnly) {
  Sources s;
  // An output stream does not create directories, so the folder has to be there before write is
  // called.
  fs::create_directories(s.dir / "supplements/fixes");
  s.write("supplements/fixes/10-misc.json", Json::parse(R"({"de": {"misc.hello": "Servus {name}"},
                                                             "zh": {"misc.hello": "嗨 {name}"}})"));
  // The fix for de in the same file passes without a word; only the entry for zh is refused.
  EXPECT_EQ(joined(s.faults()),
            "supplements/fixes/10-misc.json: language fixes apply to pt, es, de, fr and ru only, not zh\n");
}

// What the build ships goes through the page's own parser and builds in every language.
TEST(I18nCheck, TheShippedSourcesBuildInEveryLanguage) {
  // These are the real sources and not the fixture, so a fault in a shipped text fails here.
  I18nSources sources = readI18nSources(fs::path(QWIB_SOURCE_DIR) / "assets/i18n");
  // Stops at the first fault, as building tables from unsound sources would only bury the cause.
  ASSERT_EQ(joined(checkTranslations(sources)), "");
  // The bundle is turned into text and parsed back, so that the parser sees it in the form it is
  // shipped in.
  std::optional<TranslationBundle> en =
      parseTranslationBundle(translationBundleToJson(sources.bundles.at("en")).dump());
  ASSERT_TRUE(en);
  // Built first, because each pack's table is made with the English one at hand.
  Json english = buildEnglishTable(*en);
  for (std::string_view code : SUPPORTED_LANGUAGES) {
    if (code == "en") continue;
    std::optional<TranslationBundle> pack =
        parseTranslationBundle(translationBundleToJson(sources.bundles.at(std::string(code))).dump());
    ASSERT_TRUE(pack) << code;
    Json table = buildPackTable(code, *pack, english);
    // A text that differs from the English one shows that the pack's own words reached the table.
    // This needs misc.loading to be translated differently from English in each language.
    EXPECT_NE(table["misc"]["loading"], english["misc"]["loading"]) << code;
  }
}

}  // namespace
}  // namespace qwib
