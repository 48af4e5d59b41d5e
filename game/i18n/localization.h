#pragma once
// The localisation runtime: chooses the language, loads and builds its pack on
// demand (one file per language, assets/i18n/<code>.json) and answers lookups by
// dotted key, cached, falling back to English key by key.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/base/json.h"
#include "game/i18n/text_format.h"
#include "game/i18n/translation_bundle.h"

namespace qwib {

class Dom;
class Images;
class WebStorage;
struct TextResponse;

struct LocalizationPorts {
  Images* files = nullptr;        // fetches the pack files
  Dom* dom = nullptr;             // <html lang> and the browser's language
  WebStorage* storage = nullptr;  // nullptr: the page's storage wrapper
};

class Localization {
 public:
  static constexpr std::string_view kStorageKey = "qwib_language";
  static constexpr std::string_view kPackDirectory = "assets/i18n/";

  // Builds the English table at once; the compiled-in bundle unless another is given.
  Localization();
  explicit Localization(const TranslationBundle& english);
  ~Localization();
  Localization(const Localization&) = delete;
  Localization& operator=(const Localization&) = delete;

  void bind(LocalizationPorts ports);

  // Picks the stored language, else the browser's, else English, and builds it;
  // a build that fails leaves English. `done` runs when that is settled.
  void initLocalization(std::function<void()> done = {});
  // Switches at once (lookups answer English until the pack is built), stores the
  // choice and builds the pack; a failed build is swallowed. An unsupported code
  // changes nothing.
  void setLanguage(std::string_view code, std::function<void()> done = {});
  const std::string& getLanguage() const { return language_; }

  // A text, a list of texts, or the key itself. The reference stays valid until
  // the language changes or a build of it finishes: copy what you keep.
  const Json& translateKey(std::string_view key);
  // The text at the key; the key itself when it answers no text.
  std::string translateText(std::string_view key);
  // The name of a shop or sunflower-tree upgrade; the id when it has none.
  std::string getUpgradeName(std::string_view id);

  bool isMarkupText(std::string_view key) const { return markupKeys_.count(std::string(key)) > 0; }
  // The text with its placeholders filled; values escaped when it is a markup text.
  FormattedText formatText(std::string_view key, TextValues values);

  bool isBuilt(std::string_view code) const { return built_.count(std::string(code)) > 0; }
  bool isBuilding(std::string_view code) const { return inFlight_.count(std::string(code)) > 0; }
  const Json& englishTable() const { return english_; }

 private:
  using BuildDone = std::function<void(bool ok)>;
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };

  void build(const std::string& code, BuildDone done);
  void finishBuild(const std::string& code, const TextResponse& response);
  const Json& currentTable() const;
  void clearCache() { cache_.clear(); }
  void applyDocumentLanguage();
  WebStorage& storage();

  Json english_;
  std::set<std::string, std::less<>> markupKeys_;
  std::map<std::string, Json, std::less<>> built_;  // pack languages, once built
  std::map<std::string, std::vector<BuildDone>, std::less<>> inFlight_;
  std::unordered_map<std::string, Json, KeyHash, std::equal_to<>> cache_;
  std::string language_ = "en";
  LocalizationPorts ports_;
  // Fetch callbacks check it: a reply after destruction is dropped.
  std::shared_ptr<Localization*> self_;
};

// The page's runtime, and the entry points the game calls.
Localization& localization();
void initLocalization(std::function<void()> done = {});
void setLanguage(std::string_view code, std::function<void()> done = {});
const std::string& getLanguage();
const Json& translateKey(std::string_view key);
std::string translateText(std::string_view key);
std::string getUpgradeName(std::string_view id);
FormattedText formatText(std::string_view key, TextValues values);

}  // namespace qwib
