/*
 * Keeps the C++ side of image elements and text fetches that JS carries out. The constructor
 * registers one image callback for the whole object, setSource starts a load and imageDone records
 * its outcome; fetches take a separate path with their own map and counter. JS holds the raw owner
 * pointer, so the object must stay at its address while answers can still arrive.
 */
#include "game/browser/web/web_images_impl.h"

#include <cstdlib>
#include <string>

extern "C" {
void qwib_images_init(void (*done)(void* owner, int image, int token, int ok, int width, int height), void* owner);
void qwib_image_set_source(int image, const char* url, int token);
void qwib_image_release(int image);
// Later: done(owner, request, status, text, length); `text` is malloc'd for C++ to free.
void qwib_fetch_text(int request, const char* url,
                     void (*done)(void* owner, int request, int status, char* text, int length), void* owner);
}

namespace qwib {
namespace {

void onImage(void* owner, int image, int token, int ok, int width, int height) {
  static_cast<WebImagesImpl*>(owner)->imageDone(image, token, ok != 0, width, height);
}

void onFetch(void* owner, int request, int status, char* text, int length) {
  static_cast<WebImagesImpl*>(owner)->fetchDone(request, status, text, length);
}

}  // namespace

WebImagesImpl::WebImagesImpl() { qwib_images_init(&onImage, this); }

ImageId WebImagesImpl::create(Callback onDone) {
  int id = nextImage_++;
  handles_[id].onDone = std::move(onDone);
  return ImageId{id};
}

void WebImagesImpl::setSource(ImageId image, std::string_view url) {
  auto it = handles_.find(image.value);
  if (it == handles_.end()) return;
  // Only the state changes here: the size and load count of the previous picture stay readable
  // during the new load.
  it->second.info.state = ImageState::Loading;
  // A new token makes answers to older sources stale. After two calls the handle holds 2, so a
  // late answer with token 1 is dropped in imageDone.
  qwib_image_set_source(image.value, std::string(url).c_str(), ++it->second.token);
}

ImageInfo WebImagesImpl::info(ImageId image) const {
  auto it = handles_.find(image.value);
  return it == handles_.end() ? ImageInfo{} : it->second.info;
}

void WebImagesImpl::release(ImageId image) {
  // JS is told only if an entry was really erased, so a repeated release stops here.
  if (handles_.erase(image.value)) qwib_image_release(image.value);
}

void WebImagesImpl::imageDone(int image, int token, bool ok, int width, int height) {
  auto it = handles_.find(image);
  if (it == handles_.end() || it->second.token != token) return;  // released or superseded
  ImageInfo& info = it->second.info;
  // The new value is built before it is assigned, so info.loads is still the old count: 2 becomes
  // 3. A failure leaves size and count alone, though the event then reports 0 by 0.
  if (ok)
    info = {ImageState::Loaded, width, height, info.loads + 1};
  else
    info.state = ImageState::Failed;
  if (it->second.onDone) {
    Callback cb = it->second.onDone;  // the callback may release the handle
    cb(ImageEvent{ImageId{image}, ok, ok ? width : 0, ok ? height : 0});
  }
}

void WebImagesImpl::fetchText(std::string_view url, std::function<void(const TextResponse&)> onDone) {
  int id = nextFetch_++;
  fetches_[id] = std::move(onDone);
  qwib_fetch_text(id, std::string(url).c_str(), &onFetch, this);
}

void WebImagesImpl::fetchDone(int request, int status, char* text, int length) {
  // Copied by length, before the free, so NUL bytes in the body are kept.
  TextResponse response{status, std::string(text, static_cast<size_t>(length))};
  std::free(text);
  auto it = fetches_.find(request);
  if (it == fetches_.end()) return;
  auto cb = std::move(it->second);
  fetches_.erase(it);
  if (cb) cb(response);
}

}  // namespace qwib
