/*
 * Holds the current language and its tables, and answers text lookups from them. Choosing a
 * language sets language_, empties the cache and calls build, which fetches the pack or joins a
 * fetch under way; finishBuild then stores the table and runs the waiting callbacks. A lookup
 * tries the cache, the current table, English and finally the key itself. Cached answers belong to
 * one language and one state of its table, so a change to either must clear the cache. Ports
 * should be bound before a language is chosen, since a build without a file port ends at once.
 */
#include "game/i18n/localization.h"

#include <exception>
#include <optional>
#include <utility>

#include "game/browser/dom.h"
#include "game/browser/images.h"
#include "game/browser/web_storage.h"
#include "game/i18n/english_texts.h"

namespace qwib {

Localization::Localization() : Localization(englishBundle()) {}

Localization::Localization(const TranslationBundle& english)
    : english_(buildEnglishTable(english)),
      markupKeys_(english.markup.begin(), english.markup.end()),
      self_(std::make_shared<Localization*>(this)) {}

// A callback that has locked self_ keeps the shared cell alive past this point, so the pointer
// inside is cleared as well.
Localization::~Localization() { *self_ = nullptr; }

void Localization::bind(LocalizationPorts ports) { ports_ = ports; }

WebStorage& Localization::storage() { return ports_.storage ? *ports_.storage : webStorage(); }

void Localization::applyDocumentLanguage() {
  if (!ports_.dom || !ports_.dom->hasDocument()) return;
  ports_.dom->setAttribute(Dom::kDocumentElement, "lang", language_ == "zh" ? "zh-Hant" : language_);
}

void Localization::initLocalization(std::function<void()> done) {
  std::string chosen = "en";
  std::optional<std::string> stored = storage().get(StorageArea::Local, kStorageKey);
  // A stored code that is not supported is ignored, and the browser's language is tried instead.
  if (stored && isSupportedLanguage(*stored)) {
    chosen = *stored;
  } else if (ports_.dom) {
    std::string browser = ports_.dom->browserLanguage();
    // "zh-TW" gives "zh"; without a hyphen find returns npos and substr keeps the whole string.
    std::string base = browser.substr(0, browser.find('-'));
    if (isSupportedLanguage(base)) chosen = base;
  }
  language_ = chosen;
  clearCache();
  applyDocumentLanguage();
  build(chosen, [this, chosen, done = std::move(done)](bool ok) {
    // The player may have switched during the fetch; a late failure of the first choice must not
    // reset the newer one.
    if (!ok && language_ == chosen) language_ = "en";
    clearCache();
    applyDocumentLanguage();
    if (done) done();
  });
}

void Localization::setLanguage(std::string_view code, std::function<void()> done) {
  if (!isSupportedLanguage(code)) {
    if (done) done();
    return;
  }
  // Copied before language_ changes, because code may be a view of that very string.
  std::string chosen(code);
  language_ = chosen;
  clearCache();
  // Stored before the build, so a failed download does not lose the choice for the next start.
  storage().set(StorageArea::Local, kStorageKey, chosen);
  applyDocumentLanguage();
  // The build clears the cache itself when it lands for the current language;
  // a failure only means lookups keep answering English.
  build(chosen, [done = std::move(done)](bool) {
    if (done) done();
  });
}

void Localization::build(const std::string& code, BuildDone done) {
  // These cases call done before build returns, so callers cannot count on it running later.
  if (code == "en" || isBuilt(code)) {
    done(true);
    return;
  }
  // A second request for the same pack joins the list, and one fetch serves both.
  auto pending = inFlight_.find(code);
  if (pending != inFlight_.end()) {
    pending->second.push_back(std::move(done));
    return;
  }
  // Registered before the fetch, because finishBuild takes its callbacks from this list.
  inFlight_[code].push_back(std::move(done));
  if (!ports_.files) {
    finishBuild(code, TextResponse{});
    return;
  }
  std::weak_ptr<Localization*> self = self_;
  ports_.files->fetchText(std::string(kPackDirectory) + code + ".json", [self, code](const TextResponse& response) {
    std::shared_ptr<Localization*> alive = self.lock();
    if (alive && *alive) (*alive)->finishBuild(code, response);
  });
}

void Localization::finishBuild(const std::string& code, const TextResponse& response) {
  bool ok = false;
  if (response.ok()) {
    if (std::optional<TranslationBundle> pack = parseTranslationBundle(response.text)) {
      try {
        built_[code] = buildPackTable(code, *pack, english_);
        ok = true;
      } catch (const std::exception&) {
        // A supplement path that does not exist fails this language's build.
      }
    }
  }
  // The list is moved out and its entry erased before the callbacks run: one of them may ask for
  // the same language again, which would otherwise add to the vector being walked.
  std::vector<BuildDone> waiting = std::move(inFlight_[code]);
  inFlight_.erase(code);
  // Drops English answers cached while the pack was loading, before the callbacks look texts up.
  if (ok && code == language_) clearCache();
  for (BuildDone& d : waiting) d(ok);
}

const Json& Localization::currentTable() const {
  auto it = built_.find(language_);
  return it == built_.end() ? english_ : it->second;
}

const Json& Localization::translateKey(std::string_view key) {
  auto hit = cache_.find(key);
  if (hit != cache_.end()) return hit->second;
  const Json* node = findTranslation(currentTable(), key);
  if (!node) node = findTranslation(english_, key);
  // A key that names a branch answers the key, even if the English table has a text there, since
  // English is tried only when the first search finds nothing.
  Json answer = node && isTranslationLeaf(*node) ? *node : Json(std::string(key));
  // Misses are cached too. Growth of an unordered_map leaves references to its elements valid, so
  // earlier answers survive new lookups.
  return cache_.emplace(std::string(key), std::move(answer)).first->second;
}

std::string Localization::translateText(std::string_view key) {
  const Json& answer = translateKey(key);
  return answer.is_string() ? answer.get<std::string>() : std::string(key);
}

std::string Localization::getUpgradeName(std::string_view id) {
  for (const char* section : {"upgrades.", "sunflowerUpgrades."}) {
    std::string key = std::string(section).append(id).append(".name");
    const Json& answer = translateKey(key);
    // An answer equal to the key means no name in this section, so the next one is tried.
    if (answer.is_string() && answer.get_ref<const std::string&>() != key) return answer.get<std::string>();
  }
  return std::string(id);
}

FormattedText Localization::formatText(std::string_view key, TextValues values) {
  // Markup is decided by the key, from the English bundle's list, whatever the current language.
  bool markup = isMarkupText(key);
  return FormattedText{fillPlaceholders(translateText(key), values, markup), markup};
}

Localization& localization() {
  static Localization page;
  return page;
}

void initLocalization(std::function<void()> done) { localization().initLocalization(std::move(done)); }
void setLanguage(std::string_view code, std::function<void()> done) {
  localization().setLanguage(code, std::move(done));
}
const std::string& getLanguage() { return localization().getLanguage(); }
const Json& translateKey(std::string_view key) { return localization().translateKey(key); }
std::string translateText(std::string_view key) { return localization().translateText(key); }
std::string getUpgradeName(std::string_view id) { return localization().getUpgradeName(id); }
FormattedText formatText(std::string_view key, TextValues values) { return localization().formatText(key, values); }

}  // namespace qwib
