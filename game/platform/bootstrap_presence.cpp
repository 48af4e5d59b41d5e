/*
 * Reads the preference afresh on each call and compares it exactly, so "False" leaves presence on.
 */
#include "game/platform/bootstrap_presence.h"

#include "game/browser/web_storage.h"

namespace qwib {

bool isDiscordRichPresenceEnabled(WebStorage& storage) {
  const auto value = storage.get(StorageArea::Local, kDiscordPresencePreferenceKey);
  return !value || *value != "false";
}

}  // namespace qwib
