#pragma once
// Image loads that retry: a failed image is asked for again after 250, 500 and
// 750 ms (by default) with a cache-busting query parameter, before its failure
// counts. Game sheets are managed handles of the Images seam; images in the
// page's markup are retried by one capturing "error" listener on the document.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "game/browser/canvas_types.h"
#include "game/browser/images.h"

namespace qwib {

class Dom;
class Timers;

struct ImageRetryOptions {
  double maxRetries = 3;
  double retryDelayMs = 250;
};

inline constexpr std::string_view kImageRetryParameter = "__qwib_asset_retry";
// The markers as data attributes of a markup image (dataset names qwibAssetManagedRetry, ...).
inline constexpr std::string_view kManagedRetryAttribute = "data-qwib-asset-managed-retry";
inline constexpr std::string_view kOriginalSrcAttribute = "data-qwib-asset-original-src";
inline constexpr std::string_view kRetryCountAttribute = "data-qwib-asset-retry-count";

// The address with "__qwib_asset_retry" = epoch ms + "_" + attempt (an existing value is
// replaced, other parameters and the fragment kept); data: and blob: addresses unchanged.
std::string imageRetryUrl(std::string_view url, double epochMs, int attempt);

// Whether a retry is due after `count` retries, and its delay: delay × (count + 1) ms.
// Both options are floored and at least 0.
std::optional<double> imageRetryDelay(int count, const ImageRetryOptions& options);

class ManagedImages {
 public:
  struct Callbacks {
    std::function<void(const ImageEvent&)> onLoad;
    std::function<void()> onError;  // after the last retry failed
  };

  ManagedImages(Images& images, Timers& timers) : images_(images), timers_(timers) {}
  // Releases its handles and cancels pending retries.
  ~ManagedImages();
  ManagedImages(const ManagedImages&) = delete;
  ManagedImages& operator=(const ManagedImages&) = delete;

  // A handle whose loads this class follows.
  ImageId create();
  // Trims the source. Empty: forgets the markers (the handle keeps what it had).
  // The same source already set: only marks the image managed. Otherwise a new load
  // that replaces any retry still pending for the old source.
  void loadManagedImage(ImageId image, std::string_view source, Callbacks callbacks,
                        const ImageRetryOptions& options = {});
  // Schedules the next retry of the stored source; false when none is left. A retry
  // whose token was replaced by a newer load does nothing when it falls due.
  bool retryImageLoad(ImageId image, const ImageRetryOptions& options, std::optional<int> token);

  bool isManaged(ImageId image) const;
  int retryCount(ImageId image) const;
  std::string source(ImageId image) const;  // the address last set on the handle

 private:
  struct Entry {
    bool managed = false;
    std::optional<std::string> originalSrc;
    std::string currentSrc;
    int retryCount = 0;
    int token = 0;
    ImageRetryOptions options;
    Callbacks callbacks;
  };
  void onDone(const ImageEvent& event);

  Images& images_;
  Timers& timers_;
  std::map<int, Entry> entries_;
  std::map<int, int> retryTimers_;  // timer id -> image
};

// Retries of images in the page's markup (once per page): a capturing "error"
// listener; an element that is not managed is retried with the defaults, its
// markers kept in its data attributes. Returns the listener.
int installImageRetry(Dom& dom, Timers& timers);

}  // namespace qwib
