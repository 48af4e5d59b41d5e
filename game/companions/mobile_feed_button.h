#pragma once
// The mobile layout's feed button ("#mobile-feed-button" in
// "#mobile-evolution-actions", before the interface panel): hold to feed, or
// evolve at full progress; Space and Enter hold it like a pointer.
#include <functional>
#include <string>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

class MobileFeedButton {
 public:
  static constexpr std::string_view ID = "mobile-feed-button";
  static constexpr std::string_view ACTIONS_ID = "mobile-evolution-actions";

  struct Host {
    std::function<void()> press;    // a feed button press (hold, or the evolution)
    std::function<void()> release;  // the hold ends
    std::function<void()> feedOnce;
  };
  struct View {
    bool show = false;
    bool ready = false;  // full progress and allowed to evolve
    int percent = 0;
  };

  MobileFeedButton(Dom& dom, Host host);
  ~MobileFeedButton();
  MobileFeedButton(const MobileFeedButton&) = delete;
  MobileFeedButton& operator=(const MobileFeedButton&) = delete;

  // `updateMobileFeedButton`: shows, hides or relabels it when the view changed.
  void update(const View& view);

 private:
  void onPress(DomEvent& event);
  void onRelease(DomEvent& event);

  Dom& dom_;
  Host host_;
  std::vector<Dom::ListenerId> listeners_;
  std::string signature_;
  bool held_ = false;
  bool keyHeld_ = false;
  bool swallowClick_ = false;
};

}  // namespace qwib
