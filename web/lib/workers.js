// Web Workers for game/browser/web/web_workers.cpp. A worker starts from a Blob
// script that records where the page's assets live and loads the named asset
// script; the object URL is revoked right after construction. Messages travel
// as transferred ArrayBuffers.
mergeInto(LibraryManager.library, {
  $qwibWorkers: { next: 1, live: {} },

  qwib_workers_supported: function () {
    return typeof Worker === 'function' && typeof Blob === 'function' &&
      typeof URL === 'function' && typeof URL.createObjectURL === 'function' ? 1 : 0;
  },

  qwib_worker_start__deps: ['$qwibWorkers', 'malloc', 'free', '$qwibTextFromWasm'],
  qwib_worker_start: function (scriptPtr, dispatch, owner) {
    var worker;
    var url;
    try {
      var base = new URL('.', new URL(scriptDirectory || '', self.location.href)).href;
      var script = new URL(qwibTextFromWasm(scriptPtr), base).href;
      var source = 'self.qwibAssetBase = ' + JSON.stringify(base) + ';\n' +
        'importScripts(' + JSON.stringify(script) + ');\n';
      url = URL.createObjectURL(new Blob([source], { type: 'application/javascript' }));
      worker = new Worker(url);
    } catch (e) {
      return 0;
    } finally {
      if (url) URL.revokeObjectURL(url);
    }
    var id = qwibWorkers.next++;
    qwibWorkers.live[id] = worker;
    var send = function (kind, bytes) {
      if (qwibWorkers.live[id] !== worker) return;
      var size = bytes ? bytes.length : 0;
      var ptr = _malloc(Math.max(size, 1));
      if (size) HEAPU8.set(bytes, ptr);
      try {
        {{{ makeDynCall('viiiii', 'dispatch') }}}(owner, id, kind, ptr, size);
      } finally {
        _free(ptr);
      }
    };
    worker.onmessage = function (event) {
      // Anything but bytes is a reply the page cannot read: an empty message says so.
      send(0, event.data instanceof ArrayBuffer ? new Uint8Array(event.data) : null);
    };
    worker.onerror = function (event) {
      event.preventDefault();
      send(1, null);
    };
    worker.onmessageerror = function () { send(2, null); };
    return id;
  },

  qwib_worker_post__deps: ['$qwibWorkers'],
  qwib_worker_post: function (id, ptr, size) {
    var worker = qwibWorkers.live[id];
    if (!worker) return 0;
    try {
      var copy = HEAPU8.slice(ptr, ptr + size);
      worker.postMessage(copy.buffer, [copy.buffer]);
      return 0;
    } catch (e) {
      return -1;
    }
  },

  qwib_worker_terminate__deps: ['$qwibWorkers'],
  qwib_worker_terminate: function (id) {
    var worker = qwibWorkers.live[id];
    if (!worker) return;
    delete qwibWorkers.live[id];
    worker.onmessage = worker.onerror = worker.onmessageerror = null;
    worker.terminate();
  },
});
