/*
 * Queues font loads until completeAll settles them in request order, recording each loaded family
 * before its callback runs.
 */
#include "game/browser/fake/fake_fonts.h"

#include "game/browser/canvas2d.h"

namespace qwib {

void FakeFonts::load(const FontFaceSpec& face, std::function<void(bool ok)> onDone) {
  pending_.push_back({face, std::move(onDone)});
}

bool FakeFonts::isLoaded(std::string_view family) const { return loaded_.find(family) != loaded_.end(); }

void FakeFonts::markLoaded(const std::string& family) {
  loaded_.insert(family);
  if (canvas_) canvas_->invalidateTextWidths();
}

int FakeFonts::completeAll() {
  // Loads requested by a callback join the emptied queue, outside this call's count.
  auto pending = std::move(pending_);
  pending_.clear();
  for (Pending& p : pending) {
    // Checked on completion, so failSource also affects loads already queued.
    bool ok = failing_.count(p.face.source) == 0;
    if (ok) markLoaded(p.face.family);
    if (p.onDone) p.onDone(ok);
  }
  return static_cast<int>(pending.size());
}

}  // namespace qwib
