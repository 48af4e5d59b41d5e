#pragma once
// Images by address, as integer handles that Canvas2D draws, and small text
// files (JSON, metadata) fetched by address. Callbacks arrive later, from the
// browser's event loop, never inside the call that started the load.
#include <functional>
#include <string>
#include <string_view>

#include "game/browser/canvas_types.h"

namespace qwib {

enum class ImageState { Empty, Loading, Loaded, Failed };

struct ImageInfo {
  ImageState state = ImageState::Empty;
  int width = 0;  // natural size, once loaded
  int height = 0;
  int loads = 0;  // successful loads so far: a reload of the handle changes its pixels
};

// The outcome of one load of a handle.
struct ImageEvent {
  ImageId image;
  bool ok = false;
  int width = 0;
  int height = 0;
};

struct TextResponse {
  int status = 0;  // HTTP status; 0 when the request itself failed
  std::string text;
  bool ok() const { return status >= 200 && status < 300; }
};

class Images {
 public:
  using Callback = std::function<void(const ImageEvent&)>;

  virtual ~Images() = default;
  // A new handle without a source; `onDone` runs after each load of it that completes.
  virtual ImageId create(Callback onDone) = 0;
  // Starts loading `url` into the handle. A newer source supersedes one still loading:
  // only the newest load reports.
  virtual void setSource(ImageId image, std::string_view url) = 0;
  virtual ImageInfo info(ImageId image) const = 0;
  // Forgets the handle; no callback runs for it afterwards.
  virtual void release(ImageId image) = 0;
  // Whether the handle was created and not released.
  virtual bool exists(ImageId image) const = 0;

  virtual void fetchText(std::string_view url, std::function<void(const TextResponse&)> onDone) = 0;

  ImageId load(std::string_view url, Callback onDone) {
    ImageId id = create(std::move(onDone));
    setSource(id, url);
    return id;
  }
};

}  // namespace qwib
