// The save serializer's worker: the same C++ save codec as the page, in its own
// module. Each message is a state snapshot; each reply is the serialized save
// (or the error), both as bytes the C++ side reads.
(function () {
  var base = self.qwibAssetBase || '';
  importScripts(base + 'qwib_save_worker.js');
  var ready = createQwibSaveWorkerModule({
    locateFile: function (file) { return base + file; },
  });
  // A failure outside the C++ codec (the module did not load) is thrown out of
  // the worker, so the page sees the worker's error event.
  var raise = function (err) { setTimeout(function () { throw err; }); };
  self.onmessage = function (event) {
    ready.then(function (module) {
      var reply = module.handleSaveWorkerMessage(new Uint8Array(event.data));
      self.postMessage(reply.buffer, [reply.buffer]);
    }).catch(raise);
  };
})();
