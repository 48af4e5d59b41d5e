#include "src/main/media_registry_warmup.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

#include "src/main/startup_trace.h"

namespace qwib::host {

MediaRegistryWarmup::MediaRegistryWarmup(const char* library, const char* init) {
  try {
    thread_ = std::thread([this, lib = std::string(library), name = std::string(init)] {
      StartupTrace& trace = startupTrace();
      const double started = trace.now();
      // Kept loaded: the library keeps its state for the process's life.
      void* handle = dlopen(lib.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!handle) return;
      using Init = int (*)(int*, char***, void**);
      auto call = reinterpret_cast<Init>(dlsym(handle, name.c_str()));
      if (!call) return;
      ready_ = call(nullptr, nullptr, nullptr) != 0;
      trace.span(ready_ ? "media registry ready" : "media registry failed", started);
    });
  } catch (const std::system_error&) {
    // Without the thread the web process builds the registry itself, as before.
  }
}

MediaRegistryWarmup::~MediaRegistryWarmup() { wait(); }

bool MediaRegistryWarmup::wait() {
  if (thread_.joinable()) thread_.join();
  return ready_;
}

}  // namespace qwib::host
