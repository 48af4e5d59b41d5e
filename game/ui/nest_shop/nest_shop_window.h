#pragma once
// The shop's nest tab "N": every nest purchase in four views (SHOP, LAKE, the
// sawmill's WOOD or SAWMILL, OWNED). Built once into the shop's tab content, then
// patched in place item by item, so a focused or hovered button stays the same
// element while its values change. Clicks come back as data-* values and act
// only when they match an item the tab lists.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/ui/nest_shop/nest_shop_host.h"
#include "game/ui/nest_shop/nest_shop_items.h"

namespace qwib {

class MarkupBuilder;

class NestShopWindow {
 public:
  static constexpr std::string_view kContentId = "tab-content";
  static constexpr std::string_view kRootId = "nest-shop-root";
  // The LAKE view's container, which the breeding lake's panel fills.
  static constexpr std::string_view kBreedingPanelId = "nest-breeding-panel";

  NestShopWindow(Dom& dom, NestShopHost& host);
  ~NestShopWindow();
  NestShopWindow(const NestShopWindow&) = delete;
  NestShopWindow& operator=(const NestShopWindow&) = delete;

  // Builds the tab when its root is missing, else patches what changed.
  void render();
  // The view shown after the fallbacks: "available", "breeding", "carpentry" or "owned".
  const std::string& view() const { return shownView_; }
  // How many times the whole tab was built (a patch builds nothing).
  int builds() const { return builds_; }

 private:
  struct Placed {
    std::string panel;
    NestShopItemView item;
  };

  void buildSkeleton();
  void bindListeners();
  void place(const NestShopItemView& item);
  void writeItem(const std::string& panel, const NestShopItemView& item);
  void patchItem(const NestShopItemView& before, const NestShopItemView& after);
  void writeButton(const std::string& id, const NestShopButton& before, const NestShopButton& after);
  void applyChrome(const SawmillShopSnapshot& carpentry, bool breedingUnlocked);
  void applyView();
  void setView(std::string_view view, bool focusTab);
  std::vector<std::string> visibleViews() const;

  void onClick(DomEvent& e);
  void onPointerOver(DomEvent& e);
  void onPointerOut(DomEvent& e);
  void onKeyDown(DomEvent& e);
  // The listed item whose button `targetId` is, answering to `attr` = `value`.
  const NestShopItemView* listedButton(std::string_view targetId, std::string_view attr, std::string_view value,
                                       bool* isMax) const;
  bool runAction(std::string_view action, int shownLevel);
  void showMaxPreview(const std::string& key);
  void endMaxPreview();

  Dom& dom_;
  NestShopHost& host_;
  std::map<std::string, Placed> shown_;
  std::string view_ = "available";       // the one chosen
  std::string shownView_ = "available";  // after the fallbacks
  bool sawmillBought_ = false;
  std::string language_;
  std::string previewKey_;
  NestCultivationShopSnapshot cultivation_;
  bool breedingTab_ = false;
  bool carpentryTab_ = false;
  int ownedCount_ = 0;
  int builds_ = 0;
  std::vector<Dom::ListenerId> listeners_;
};

}  // namespace qwib
