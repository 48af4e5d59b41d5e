#pragma once
// A renderer on the fake canvas: a 1280 × 720 game canvas, images served on
// demand, and map data set by hand or compiled from the real map sources.
#include <memory>
#include <string>
#include <vector>

#include "game/browser/canvas2d.h"
#include "game/browser/fake/fake_canvas_backend.h"
#include "game/browser/fake/fake_images.h"
#include "game/render/render_system.h"
#include "game/world/initial_map_data.h"
#include "game/world/map_object.h"
#include "game/world/map_object_store.h"

namespace qwib::test {

inline MapDataFetchReply okMapDataReply(std::string body) {
  MapDataFetchReply r;
  r.ok = true;
  r.status = 200;
  r.statusText = "OK";
  r.body = std::move(body);
  return r;
}

// Map data preloaded from a text (by default an empty table).
inline std::unique_ptr<InitialMapData> preloadedMapData(
    std::string text = R"({"strings": [""], "palette": [], "objects": {}})") {
  auto data = std::make_unique<InitialMapData>(
      [text](const std::string&, int, std::function<void(MapDataFetchReply)> done) { done(okMapDataReply(text)); });
  data->preloadInitialMapData([](const MapDataLoadResult&) {});
  return data;
}

// The real maps of assets/maps, compiled as the web build does.
std::string compiledAssetMapData();

struct RenderRig {
  FakeImages images;
  FakeCanvasBackend backend{&images};
  Canvas2D canvas{backend, &images};
  CanvasId main;
  std::unique_ptr<InitialMapData> mapData;
  MapObjectStore mapObjects;
  std::unique_ptr<RenderSystem> renderer;
  RenderContext context;
  RenderStateView& state = context.state.emplace();

  explicit RenderRig(std::unique_ptr<InitialMapData> data = preloadedMapData(), int width = 1280, int height = 720) {
    backend.addElement("game-canvas", width, height);
    main = canvas.bindElement("game-canvas", false);
    mapData = std::move(data);
    renderer = std::make_unique<RenderSystem>(
        RenderServices{canvas, main, images, mapObjects, nullptr, nullptr, nullptr, mapData.get()});
    context.width = width;
    context.height = height;
  }

  // Every address the renderer asks for answers with a blank image of this size.
  void serve(const std::string& url, int w, int h, std::vector<uint8_t> rgba = {}) {
    images.serveImage(url, w, h, std::move(rgba));
  }
  void finishLoads() { images.completeAll(); }

  void show(int mapId, double worldW = 1056, double worldH = 792) {
    context.currentMap = mapId;
    renderer->generateBackground(mapId, context.width, context.height, worldW, worldH);
  }
  // One frame; returns the readable calls on the game canvas.
  std::vector<std::string> frame() {
    backend.clearCommands();
    renderer->render(context);
    canvas.flush();
    return backend.calls(main);
  }
};

inline MapObject sprite(std::string id, std::string src, double x, double y, double sw = 32, double sh = 32,
                        std::string layer = "background", double scale = 2) {
  MapObject o = makeSprite(std::move(id), std::move(src), 0, 0, sw, sh, scale, x, y, std::move(layer));
  return o;
}

// The index of the first call containing `needle` at or after `from`; -1 when none.
inline int findCall(const std::vector<std::string>& calls, const std::string& needle, int from = 0) {
  for (int i = std::max(0, from); i < static_cast<int>(calls.size()); ++i) {
    if (calls[i].find(needle) != std::string::npos) return i;
  }
  return -1;
}
inline int countCalls(const std::vector<std::string>& calls, const std::string& needle) {
  int n = 0;
  for (const auto& c : calls) n += c.find(needle) != std::string::npos;
  return n;
}

}  // namespace qwib::test
