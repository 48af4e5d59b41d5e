#pragma once
// The web process plays the page's sounds through GStreamer, whose first start under a
// home without its plugin registry (~/.cache/gstreamer-1.0) loads every installed plugin
// to build one: seconds, in the middle of the page's first frame. The host starts
// GStreamer on a thread of its own as it starts, so the registry is written while the
// window and the web process come up; the web process then finds it ready. With a
// registry in place this costs a few milliseconds on that thread.
#include <thread>

namespace qwib::host {

class MediaRegistryWarmup {
 public:
  // Calls `init` (gst_init_check's signature) of `library`, loaded at run time so the
  // host needs no media headers; nothing when either is missing.
  explicit MediaRegistryWarmup(const char* library = "libgstreamer-1.0.so.0", const char* init = "gst_init_check");
  // Waits for the thread: only a first start that ends within seconds waits at all.
  ~MediaRegistryWarmup();
  MediaRegistryWarmup(const MediaRegistryWarmup&) = delete;
  MediaRegistryWarmup& operator=(const MediaRegistryWarmup&) = delete;

  // Waits for the call; whether the library's init ran and answered true.
  bool wait();

 private:
  std::thread thread_;
  bool ready_ = false;
};

}  // namespace qwib::host
