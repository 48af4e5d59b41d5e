/*
 * Backs the saved-level interface with two public maps, so a test sets levels directly, passes the
 * object to the mine code and reads the maps afterwards; an absent id reads as level 0.
 */
#pragma once
// Saved levels over plain maps, for the mine's tests.
#include <map>
#include <string>
#include <string_view>

#include "game/mine/mine_load.h"

namespace qwib {

class MapMineLevels : public MineSavedLevels {
 public:
  // The transparent comparator lets find() take a string_view without building a string.
  std::map<std::string, double, std::less<>> nodes, shop;

  double nodeLevel(std::string_view id) const override {
    auto it = nodes.find(id);
    return it == nodes.end() ? 0 : it->second;
  }
  double shopLevel(std::string_view id) const override {
    auto it = shop.find(id);
    return it == shop.end() ? 0 : it->second;
  }
  // Tells a missing entry from one stored as 0, which shopLevel cannot.
  bool hasShopLevel(std::string_view id) const override { return shop.find(id) != shop.end(); }
  void setShopLevel(std::string_view id, double level) override { shop[std::string(id)] = level; }
  void eraseShopLevel(std::string_view id) override {
    auto it = shop.find(id);
    if (it != shop.end()) shop.erase(it);
  }
  void setNodeLevel(std::string_view id, double level) override { nodes[std::string(id)] = level; }

  // Owns the node and its whole parent chain.
  void ownChain(std::initializer_list<const char*> ids) {
    for (const char* id : ids) nodes[std::string("d_mine_") + id] = 1;
  }
};

}  // namespace qwib
