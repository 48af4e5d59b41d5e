#pragma once
// The generated application context: the program's names and version, its window
// configuration, icons and the embedded page files.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/app_context/embedded_page.h"

namespace qwib::host {

struct WindowConfig {
  std::string label;
  std::string url;  // a page of the embedded files
  std::string title;
  int width = 0;  // inner size, logical pixels
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  bool resizable = true;
  bool decorations = true;
  bool darkTheme = true;
};

struct AppConfig {
  std::string productName;
  std::string version;
  std::string identifier;
  std::vector<WindowConfig> windows;  // the first is "main"
  std::vector<std::string> icons;
  std::optional<std::string> webViewRuntimeFolder;  // none: the installed web view
};

struct GeneratedContext {
  AppConfig config;
  const EmbeddedPage* page = nullptr;
  std::vector<std::string> scriptHashes;  // of the page's inline scripts
  std::vector<uint8_t> windowIcon;        // 16 x 16 RGBA
  // Files of the start page decoded ahead while the window opens (page_prefetch.h).
  std::vector<std::string> prefetchPaths;
};

GeneratedContext build_generated_context(const EmbeddedPage& page);

}  // namespace qwib::host
