/*
 * Declares an image store that gives out numbered handles and follows text fetches by request
 * number. Images and fetches count separately, so the same number can be live in both maps.
 */
#pragma once
#include <map>

#include "game/browser/images.h"

namespace qwib {

// Images as image elements and text files through fetch (web/lib/images.js).
class WebImagesImpl final : public Images {
 public:
  WebImagesImpl();
  ImageId create(Callback onDone) override;
  void setSource(ImageId image, std::string_view url) override;
  ImageInfo info(ImageId image) const override;
  void release(ImageId image) override;
  bool exists(ImageId image) const override { return handles_.count(image.value) > 0; }
  void fetchText(std::string_view url, std::function<void(const TextResponse&)> onDone) override;

  void imageDone(int image, int token, bool ok, int width, int height);
  void fetchDone(int request, int status, char* text, int length);

 private:
  struct Handle {
    Callback onDone;
    ImageInfo info;
    // The number of the newest source. setSource raises it before asking JS, so the first request
    // carries 1 and 0 matches none.
    int token = 0;
  };
  std::map<int, Handle> handles_;
  std::map<int, std::function<void(const TextResponse&)>> fetches_;
  int nextImage_ = 1;
  int nextFetch_ = 1;
};

}  // namespace qwib
