#include "src/desktop_window/graphics_mode.h"

#include <strings.h>

#include <cstdlib>
#include <filesystem>

namespace qwib::host {

bool gpuAvailable(const std::string& devices, const std::string& nvidiaControl, const char* alwaysSoftware) {
  // Mesa's reading of the variable: these four values, in any case, ask for software GL.
  if (alwaysSoftware) {
    for (const char* on : {"1", "true", "y", "yes"}) {
      if (strcasecmp(alwaysSoftware, on) == 0) return false;
    }
  }
  std::error_code error;
  if (std::filesystem::exists(nvidiaControl, error)) return true;
  for (std::filesystem::directory_iterator it(devices, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("renderD")) return true;
  }
  return false;
}

bool gpuAvailable() { return gpuAvailable("/dev/dri", "/dev/nvidiactl", std::getenv("LIBGL_ALWAYS_SOFTWARE")); }

}  // namespace qwib::host
