#pragma once
// Whether the page keeps its saves with the persistence controller: in the desktop host, with a configured
// service base, or on one of the game's own web hosts. The service base and the own hosts are build
// settings (QWIB_SERVICE_BASE, QWIB_OWN_WEB_HOSTS: comma-separated; by default 127.0.0.1 and localhost).
#include <string>
#include <string_view>
#include <vector>

namespace qwib {

struct ServerPersistenceSettings {
  std::string serviceBase;
  std::vector<std::string> ownWebHosts;
};

// The settings this build was made with.
ServerPersistenceSettings builtServerPersistenceSettings();

// The host name of an address, lower-cased; empty when there is none.
std::string locationHostName(std::string_view href);

bool isServerPersistenceSupported(bool hostMode, const ServerPersistenceSettings& settings,
                                  std::string_view locationHref);

}  // namespace qwib
