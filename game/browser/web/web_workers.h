#pragma once
#include <map>

#include "game/browser/workers.h"

namespace qwib {

// Web Workers through web/lib/workers.js. Each worker starts from a Blob script
// that loads the named asset script; the Blob's URL is revoked right after.
class WebWorkers final : public Workers {
 public:
  WebWorkers();
  ~WebWorkers() override;
  bool supported() override;
  int start(std::string_view script, WorkerEvents events) override;
  bool post(int worker, std::string_view message) override;
  void terminate(int worker) override;

  // Called by the JS glue: 0 message, 1 error, 2 messageerror.
  void dispatch(int worker, int kind, const char* data, int size);

 private:
  std::map<int, WorkerEvents> workers_;
};

}  // namespace qwib
