/*
 * Decides whether server persistence applies, from the host mode, the build settings and the
 * page's address. The built host list and the address's host are both lower-cased, so the final
 * comparison can be exact; hosts in settings made elsewhere must be lower-case too.
 */
#include "game/persistence/server_persistence.h"

#ifndef QWIB_SERVICE_BASE
#define QWIB_SERVICE_BASE ""
#endif
#ifndef QWIB_OWN_WEB_HOSTS
#define QWIB_OWN_WEB_HOSTS "127.0.0.1,localhost"
#endif

namespace qwib {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace

ServerPersistenceSettings builtServerPersistenceSettings() {
  ServerPersistenceSettings s;
  s.serviceBase = QWIB_SERVICE_BASE;
  std::string_view hosts = QWIB_OWN_WEB_HOSTS;
  while (!hosts.empty()) {
    size_t comma = hosts.find(',');
    // Without a comma, find gives npos and substr takes the whole rest. Empty items are skipped,
    // but spaces are kept as part of a name.
    std::string_view host = hosts.substr(0, comma);
    if (!host.empty()) s.ownWebHosts.push_back(lower(host));
    if (comma == std::string_view::npos) break;
    hosts.remove_prefix(comma + 1);
  }
  return s;
}

std::string locationHostName(std::string_view href) {
  size_t scheme = href.find("://");
  if (scheme == std::string_view::npos) return "";
  std::string_view rest = href.substr(scheme + 3);
  // The path is cut off first, so that an '@' or ':' in it is not mistaken for part of the host;
  // "user@LOCALHOST:8080" then ends as "localhost".
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  // A bracketed IPv6 host contains colons itself, so it is cut at the bracket, which stays in the
  // result, and not at the first colon.
  if (!rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    return close == std::string_view::npos ? "" : lower(rest.substr(0, close + 1));
  }
  return lower(rest.substr(0, rest.find(':')));
}

bool isServerPersistenceSupported(bool hostMode, const ServerPersistenceSettings& settings,
                                  std::string_view locationHref) {
  if (hostMode || !settings.serviceBase.empty()) return true;
  std::string host = locationHostName(locationHref);
  if (host.empty()) return false;
  for (const std::string& own : settings.ownWebHosts)
    if (own == host) return true;
  return false;
}

}  // namespace qwib
