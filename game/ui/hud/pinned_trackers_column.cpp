/*
 * Stacks the pinned cards in one column that exists only while at least one tracker is present.
 * render() compares which trackers are present to decide on new slots, then each signature to
 * decide on new card contents.
 */
#include "game/ui/hud/pinned_trackers_column.h"

#include "game/browser/dom.h"

namespace qwib {

PinnedTrackersColumn::PinnedTrackersColumn(Dom& dom, std::function<void()> onCreated)
    : dom_(dom), onCreated_(std::move(onCreated)) {}

// A slot beyond the array is ignored.
void PinnedTrackersColumn::connect(size_t slot, PinnedTracker tracker) {
  if (slot < trackers_.size()) trackers_[slot] = std::move(tracker);
}

void PinnedTrackersColumn::render(std::string_view parentId) {
  std::array<bool, 3> present{};
  bool any = false;
  for (size_t i = 0; i < trackers_.size(); ++i) {
    // A slot without a present callback counts as absent.
    present[i] = trackers_[i].present && trackers_[i].present();
    any = any || present[i];
  }
  if (!any) {
    if (dom_.exists(kColumnId)) dom_.removeElement(kColumnId);
    shown_ = {};
    return;
  }
  if (!dom_.exists(kColumnId)) {
    if (!dom_.createElement(parentId, "div", kColumnId)) return;
    dom_.setAttribute(kColumnId, "class", "pinned-trackers-column");
    // A new column is empty, so forgetting the old set forces the slots to be built.
    shown_ = {};
    if (onCreated_) onCreated_();
  }
  if (present != shown_) {
    // The set changed: the slots again in their order, each card rebuilt below.
    MarkupBuilder b;
    for (size_t i = 0; i < trackers_.size(); ++i) {
      if (present[i]) b.open("div").attr("id", std::string(kTrackerIds[i])).attr("class", "pinned-tracker").close();
    }
    dom_.setMarkup(kColumnId, b.build());
    shown_ = present;
    signatures_ = {};
    // This placeholder differs from an empty signature, so a card without a signature callback is
    // still drawn once.
    for (size_t i = 0; i < trackers_.size(); ++i) signatures_[i] = present[i] ? "\x01" : "";
  }
  for (size_t i = 0; i < trackers_.size(); ++i) {
    if (!present[i]) continue;
    std::string signature = trackers_[i].signature ? trackers_[i].signature() : "";
    if (signature == signatures_[i]) continue;
    if (trackers_[i].markup) dom_.setMarkup(kTrackerIds[i], trackers_[i].markup());
    signatures_[i] = std::move(signature);
    // Runs last, when the new markup is already in place.
    if (trackers_[i].afterRebuild) trackers_[i].afterRebuild();
  }
}

}  // namespace qwib
