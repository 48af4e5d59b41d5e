#pragma once
// What the tutorial manager asks of the game. Every member may be left empty: an
// empty getter answers the neutral value noted beside it, an empty callback does nothing.
#include <functional>
#include <string>
#include <string_view>

#include "game/browser/dom.h"

namespace qwib {

struct TutorialHost {
  // The window's box in CSS pixels (the viewport layer's area and the ring's bounds). Empty: 1280 × 720.
  std::function<DomRect()> viewportSize;
  // Popcorn held now (the intro's task screen); empty: 0.
  std::function<double()> popcornHeld;
  // Whether the game holds the key (normalised name, "c"); empty: false.
  std::function<bool(std::string_view key)> isKeyHeld;
  // The phone layout (body "is-mobile", or a small touch screen); empty: false.
  std::function<bool()> usesMobileLayout;
  // The touch controls move the bird now; empty: false.
  std::function<bool()> isMobileMovementActive;
  // Opens the shop on a tab ("P", "PR"…), un-minimising it.
  std::function<void(std::string_view tab)> openShopTab;
  // Minimises the shop (true) or shows it again.
  std::function<void(bool minimized)> setShopMinimized;
  // The shop upgrade the tutorial marks ("" for none); the tree redraws with it.
  std::function<void(std::string_view upgradeId)> setHighlightedUpgrade;
  // The auto-collect button may show from now on.
  std::function<void()> unlockAutoCollect;
  // The intro counts as done: the state flag and the save slot's flag.
  std::function<void()> markIntroComplete;
  std::function<void()> save;
  // Held keys, pressed buttons and pending click targets are dropped (the input lock begins).
  std::function<void()> clearImmediateInputForTutorial;
  // The Reqwib screen's line about what a Reqwib pays now (translated); empty: no line.
  std::function<std::string()> prestigeRateLine;
};

}  // namespace qwib
