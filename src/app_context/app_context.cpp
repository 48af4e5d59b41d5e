#include "src/app_context/app_context.h"

#include "src/app_context/pigeon_icon.h"

namespace qwib::host {

GeneratedContext build_generated_context(const EmbeddedPage& page) {
  GeneratedContext context;
  AppConfig& config = context.config;
  config.productName = "Qwib";
  config.version = "0.1.0";
  config.identifier = "com.qwib.game";

  WindowConfig main;
  main.label = "main";
  main.url = "index.html";
  main.title = config.productName;
  main.width = 1280;
  main.height = 720;
  main.minWidth = 960;
  main.minHeight = 540;
  config.windows.push_back(main);

  config.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};

  context.page = &page;
  for (std::size_t i = 0; i < page.scriptHashCount; ++i) context.scriptHashes.emplace_back(page.scriptHashes[i]);
  context.windowIcon = renderPigeonIcon(16);
  // The module and its script: most of the bytes the page waits for before it can start.
  context.prefetchPaths = {"/assets/qwib.wasm", "/assets/qwib.js"};
  return context;
}

}  // namespace qwib::host
