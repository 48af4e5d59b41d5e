/*
 * Takes a stored text through a fixed order of steps: parse, check version and shape, drop
 * unreadable amounts, migrate, merge over the defaults, cut down to the persistable state, then
 * measure and audit it. Each refusal leaves a reason instead of a state, and whatever throws on
 * the way ends as "corrupt". Replacing non-finite numbers is a separate pass for the caller;
 * parsing only lists their paths.
 */
#include "game/persistence/save_parse.h"

#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"
#include "game/persistence/persistable_state.h"
#include "game/persistence/save_audit.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_migrations.h"
#include "game/persistence/save_text.h"

namespace qwib {

namespace {

constexpr const char* kShapeKeys[] = {
    "resources",  "player",  "playTime", "evolutionCount", "totalPopcornCollected", "fishInventory", "aquarium",
    "expedition", "sparrow", "seagull",  "upgrades",       "sunflowerUpgrades"};

Json layOver(const Json& base, const Json& top) {
  Json out = base.is_object() ? base : Json::object();
  for (const auto& [key, value] : top.items()) out[key] = value;
  return out;
}

// Walks value and fallback in step. The fallback becomes null as soon as the defaults lack the
// same key or index, and a null or itself non-finite fallback gives 0, so the walk never puts back
// a number it has to replace.
void repairWalk(Json& value, const Json* fallback, const std::string& path, std::vector<std::string>& paths) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    value = fallback && !(fallback->is_number_float() && !std::isfinite(fallback->get<double>())) ? *fallback : Json(0);
    paths.push_back(path);
    return;
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const Json* inner =
          fallback && fallback->is_object() && fallback->contains(it.key()) ? &(*fallback)[it.key()] : nullptr;
      repairWalk(it.value(), inner, path + "." + it.key(), paths);
    }
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      const Json* inner = fallback && fallback->is_array() && i < fallback->size() ? &(*fallback)[i] : nullptr;
      repairWalk(value[i], inner, path + "[" + std::to_string(i) + "]", paths);
    }
  }
}

// A text the decimal type cannot read ("abc") would stop the whole load where the amount is stored
// or added to: the member takes its default and the rest of the save plays.
void dropUnreadableResources(Json& save) {
  auto resources = save.find("resources");
  if (resources == save.end() || !resources->is_object()) return;
  // Keys are gathered first and erased after the loop, because erasing a member while iterating
  // would invalidate the iterator.
  std::vector<std::string> unreadable;
  for (auto it = resources->begin(); it != resources->end(); ++it)
    if (it->is_string() && !isReadableAmount(*it)) unreadable.push_back(it.key());
  for (const std::string& key : unreadable) resources->erase(key);
}

}  // namespace

std::vector<std::string> repairNonFiniteNumbers(Json& state, const Json& defaultState) {
  std::vector<std::string> paths;
  repairWalk(state, &defaultState, "state", paths);
  return paths;
}

SaveParseResult parseSave(std::string_view text, const Json& defaultState) {
  SaveParseResult result;
  try {
    Json save = parseSaveJson(text);
    if (!save.is_object()) {
      result.reason = "invalid-shape";
      return result;
    }
    const int version = saveVersionOf(save);
    if (version > kCurrentSaveVersion) {
      result.reason = "future-version";
      result.sourceVersion = version;
      return result;
    }
    // One known member is enough, since the merge below takes the absent ones from the defaults.
    bool shaped = false;
    for (const char* key : kShapeKeys) shaped = shaped || save.contains(key);
    if (!shaped) {
      result.reason = "invalid-shape";
      result.sourceVersion = version;
      return result;
    }
    // Has to come before the merge: an erased amount is then simply absent and the default shows
    // through.
    dropUnreadableResources(save);
    migrateSave(save);
    save.erase("seedBankBestReqwib");

    const Json& d = defaultState;
    Json merged = layOver(d, save);
    // layOver replaces whole members, so these two are merged one level deeper. With defaults {a:
    // 0, b: 0} and saved {a: 5}, the result is {a: 5, b: 0} rather than {a: 5}.
    for (const char* key : {"resources", "player"}) {
      const Json* saved = memberOf(save, key);
      if (saved && saved->is_object()) merged[key] = layOver(d.contains(key) ? d[key] : Json::object(), *saved);
    }
    merged["aquarium"] = normalizeAquarium(save.contains("aquarium") ? save["aquarium"] : Json(),
                                           d.contains("aquarium") ? d["aquarium"] : Json(),
                                           merged.contains("evolutionCount") ? merged["evolutionCount"] : Json());
    Json persistable = createPersistableState(merged);
    // A state whose save text would not fit could be played but never saved nor exported.
    if (!fitsSaveText(js::stringify(withExpeditionBackup(persistable)), kSaveTextReadHeadroomBytes))
      throw SaveError("save_text_too_large");
    // The suffix " (non-finite)" is 13 characters long; entries for finite numbers end in the
    // value instead and are passed over.
    for (const std::string& entry : auditSaveNumbers(persistable))
      if (entry.size() > 13 && entry.compare(entry.size() - 13, 13, " (non-finite)") == 0)
        result.unsafePaths.push_back(entry);
    result.state = std::move(persistable);
  } catch (...) {
    // Starts from an empty result, so no path or version gathered before the throw is left beside
    // the reason.
    result = SaveParseResult{};
    result.reason = "corrupt";
  }
  return result;
}

}  // namespace qwib
