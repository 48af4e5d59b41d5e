// The save serializer's worker: the same C++ save codec as the page, in its own
// module. A message is a state snapshot, answered with the serialized save (or the
// error), or a request to store the last save text as a save record in IndexedDB,
// answered once the database has; all as bytes the C++ side reads.
(function () {
  var base = self.qwibAssetBase || '';
  importScripts(base + 'qwib_save_worker.js');
  var ready = createQwibSaveWorkerModule({
    locateFile: function (file) { return base + file; },
  });
  // A failure outside the C++ codec (the module did not load) is thrown out of
  // the worker, so the page sees the worker's error event.
  var raise = function (err) { setTimeout(function () { throw err; }); };
  var send = function (reply) { self.postMessage(reply.buffer, [reply.buffer]); };
  self.onmessage = function (event) {
    ready.then(function (module) {
      module.handleSaveWorkerMessage(new Uint8Array(event.data), send);
    }).catch(raise);
  };
})();
