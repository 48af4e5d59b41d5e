/*
 * Keeps the content a test serves, the image handles and two queues of waiting work. setSource()
 * and fetchText() only queue; completeAll() then looks up each address, updates the handle and
 * runs the callbacks. A token per handle ties a load to the latest setSource(), so older loads
 * drop out without an event.
 */
#include "game/browser/fake/fake_images.h"

namespace qwib {

void FakeImages::serveImage(const std::string& url, int width, int height, std::vector<uint8_t> rgba) {
  images_[url] = {width, height, std::move(rgba)};
}

void FakeImages::serveText(const std::string& url, int status, std::string text) {
  texts_[url] = {status, std::move(text)};
}

ImageId FakeImages::create(Callback onDone) {
  int id = next_++;
  handles_[id].onDone = std::move(onDone);
  return ImageId{id};
}

void FakeImages::setSource(ImageId image, std::string_view url) {
  auto it = handles_.find(image.value);
  if (it == handles_.end()) return;
  it->second.info.state = ImageState::Loading;
  // Two sources set on a new handle queue tokens 1 and 2; the handle ends at 2, so completeAll()
  // skips the first load and leaves it out of its count.
  loads_.push_back({image.value, ++it->second.token, std::string(url)});
}

ImageInfo FakeImages::info(ImageId image) const {
  auto it = handles_.find(image.value);
  return it == handles_.end() ? ImageInfo{} : it->second.info;
}

void FakeImages::release(ImageId image) { handles_.erase(image.value); }

const FakeImages::Served* FakeImages::served(ImageId image) const {
  auto h = handles_.find(image.value);
  // The state check is needed because loadedUrl keeps the last good address while a later load
  // waits or after it fails.
  if (h == handles_.end() || h->second.info.state != ImageState::Loaded) return nullptr;
  auto it = images_.find(h->second.loadedUrl);
  return it == images_.end() ? nullptr : &it->second;
}

void FakeImages::fetchText(std::string_view url, std::function<void(const TextResponse&)> onDone) {
  fetches_.push_back({std::string(url), std::move(onDone)});
}

int FakeImages::completeAll() {
  int done = 0;
  // Both queues are emptied before any callback runs, so work started by a callback waits for the
  // next completeAll().
  auto loads = std::move(loads_);
  auto fetches = std::move(fetches_);
  loads_.clear();
  fetches_.clear();
  for (const Load& l : loads) {
    auto h = handles_.find(l.image);
    if (h == handles_.end() || h->second.token != l.token) continue;  // released or superseded
    // Looked up now, not in setSource(), so an address served after the load began still succeeds.
    auto served = images_.find(l.url);
    ImageEvent e{ImageId{l.image}, served != images_.end(), 0, 0};
    ImageInfo& info = h->second.info;
    if (e.ok) {
      e.width = served->second.width;
      e.height = served->second.height;
      info = {ImageState::Loaded, e.width, e.height, info.loads + 1};
      h->second.loadedUrl = l.url;
    } else {
      info.state = ImageState::Failed;
    }
    ++done;
    if (h->second.onDone) {
      Callback cb = h->second.onDone;  // the callback may release the handle
      cb(e);
    }
  }
  for (Fetch& f : fetches) {
    auto it = texts_.find(f.url);
    ++done;
    if (f.onDone) f.onDone(it == texts_.end() ? TextResponse{404, ""} : it->second);
  }
  return done;
}

}  // namespace qwib
