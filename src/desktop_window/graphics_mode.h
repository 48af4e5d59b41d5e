#pragma once
// How the web view draws. Without a GPU, Mesa's software GL stands in for one, and
// drawing through it (GL compositing, the accelerated 2D canvas) costs the web
// process more CPU than drawing in memory: under Xvfb it more than doubled the time
// to the first game frame. With a GPU, the GL path stays.
#include <string>

namespace qwib::host {

// Whether the machine shows a GPU to draw with: a DRM render node under `devices`
// ("/dev/dri/renderD128" …) or NVIDIA's control device, and LIBGL_ALWAYS_SOFTWARE
// (`alwaysSoftware`, its value or null) not asking for software GL as Mesa reads it.
bool gpuAvailable(const std::string& devices, const std::string& nvidiaControl, const char* alwaysSoftware);

// The machine's answer: /dev/dri, /dev/nvidiactl and the environment.
bool gpuAvailable();

}  // namespace qwib::host
