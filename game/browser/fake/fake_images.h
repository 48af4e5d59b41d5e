#pragma once
// Images and text fetches for native tests: the test says what each address
// serves, loads wait until completeAll() and then finish in the order started.
// An address nobody served fails (an image error; a text fetch with status 404).
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "game/browser/images.h"

namespace qwib {

class FakeImages final : public Images {
 public:
  struct Served {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // optional pixels, width × height × 4
  };

  void serveImage(const std::string& url, int width, int height, std::vector<uint8_t> rgba = {});
  void serveText(const std::string& url, int status, std::string text);
  // Finishes every load and fetch started so far; returns how many finished.
  int completeAll();
  size_t pending() const { return loads_.size() + fetches_.size(); }
  // What the handle's current image is, when it loaded.
  const Served* served(ImageId image) const;

  ImageId create(Callback onDone) override;
  void setSource(ImageId image, std::string_view url) override;
  ImageInfo info(ImageId image) const override;
  void release(ImageId image) override;
  bool exists(ImageId image) const override { return handles_.count(image.value) > 0; }
  void fetchText(std::string_view url, std::function<void(const TextResponse&)> onDone) override;

 private:
  struct Handle {
    Callback onDone;
    ImageInfo info;
    std::string loadedUrl;
    int token = 0;
  };
  struct Load {
    int image;
    int token;
    std::string url;
  };
  struct Fetch {
    std::string url;
    std::function<void(const TextResponse&)> onDone;
  };

  std::map<std::string, Served> images_;
  std::map<std::string, TextResponse> texts_;
  std::map<int, Handle> handles_;
  std::deque<Load> loads_;
  std::deque<Fetch> fetches_;
  int next_ = 1;
};

}  // namespace qwib
