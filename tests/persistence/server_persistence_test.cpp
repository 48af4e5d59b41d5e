/*
 * Checks when saving to the server is offered: in host mode, with a service address configured, or
 * on a page whose host is in the list of own hosts. The last test pins the defaults of the build.
 */
#include "game/persistence/server_persistence.h"

#include <gtest/gtest.h>

namespace qwib {
namespace {

TEST(ServerPersistence, HostModeAServiceOrAnOwnHost) {
  ServerPersistenceSettings own{"", {"127.0.0.1", "localhost", "qwib.example"}};
  ServerPersistenceSettings service{"https://api.example", {}};
  struct Case {
    bool hostMode;
    const ServerPersistenceSettings* settings;
    const char* href;
    bool supported;
  };
  // The host is compared whole and without regard to case; user name, port and path play no part.
  // qwib.example.evil merely starts with a listed name and is refused, and a file address has no
  // host to match.
  const Case cases[] = {
      {false, &own, "http://127.0.0.1:8000/index.html", true},
      {false, &own, "http://LOCALHOST/", true},
      {false, &own, "https://user@qwib.example:443/play?x=1", true},
      {false, &own, "https://portal.example/games/qwib", false},
      {false, &own, "https://qwib.example.evil/", false},
      {false, &own, "file:///index.html", false},
      {true, &own, "qwib://app/index.html", true},
      {false, &service, "https://portal.example/", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(isServerPersistenceSupported(c.hostMode, *c.settings, c.href), c.supported) << c.href;
}

TEST(ServerPersistence, TheBuildDefaultsAreTheLoopbackHosts) {
  ServerPersistenceSettings s = builtServerPersistenceSettings();
  EXPECT_EQ(s.serviceBase, "");
  EXPECT_EQ(s.ownWebHosts, (std::vector<std::string>{"127.0.0.1", "localhost"}));
}

}  // namespace
}  // namespace qwib
