// Clocks, timers, animation frames and the tick worker for
// game/browser/web/web_timers_impl.cpp. C++ numbers its timers; the browser's
// handles stay here.
mergeInto(LibraryManager.library, {
  $qwibTimers: { handles: {}, frames: {}, workers: {} },

  // The tick worker's script, run from a Blob. It posts "tick" on its timer only
  // while no tick is pending; "ready" and "stop" clear the pending flag.
  $qwibTickWorkerMain: function () {
    var intervalMs = 16;
    var timer = null;
    var pending = false;
    function restart() {
      if (timer !== null) clearInterval(timer);
      timer = setInterval(function () {
        if (pending) return;
        pending = true;
        postMessage('tick');
      }, intervalMs);
    }
    onmessage = function (event) {
      var data = event.data;
      if (data === 'start') {
        restart();
      } else if (data === 'ready') {
        pending = false;
      } else if (data === 'stop') {
        if (timer !== null) clearInterval(timer);
        timer = null;
        pending = false;
      } else if (data && data.type === 'interval') {
        var ms = typeof data.intervalMs === 'number' && isFinite(data.intervalMs) ? data.intervalMs : 16;
        intervalMs = Math.max(16, ms);
        restart();
      }
    };
  },

  qwib_timers_now: function () {
    return performance.now();
  },

  qwib_timers_wall_now: function () {
    return Date.now();
  },

  qwib_timers_set__deps: ['$qwibTimers'],
  qwib_timers_set: function (id, delayMs, repeat) {
    var fire = function () {
      if (!repeat) delete qwibTimers.handles[id];
      _qwib_timers_fire(id);
    };
    qwibTimers.handles[id] = repeat ? setInterval(fire, delayMs) : setTimeout(fire, delayMs);
  },

  qwib_timers_clear__deps: ['$qwibTimers'],
  qwib_timers_clear: function (id) {
    var handle = qwibTimers.handles[id];
    if (handle === undefined) return;
    // clearTimeout and clearInterval share one list of handles.
    clearTimeout(handle);
    delete qwibTimers.handles[id];
  },

  qwib_timers_frame__deps: ['$qwibTimers'],
  qwib_timers_frame: function (id) {
    qwibTimers.frames[id] = requestAnimationFrame(function (timestamp) {
      delete qwibTimers.frames[id];
      _qwib_timers_frame_fire(id, timestamp);
    });
  },

  qwib_timers_cancel_frame__deps: ['$qwibTimers'],
  qwib_timers_cancel_frame: function (id) {
    var handle = qwibTimers.frames[id];
    if (handle === undefined) return;
    cancelAnimationFrame(handle);
    delete qwibTimers.frames[id];
  },

  // 1 when the worker was built. Its object address is revoked right after.
  qwib_tick_worker_create__deps: ['$qwibTimers', '$qwibTickWorkerMain'],
  qwib_tick_worker_create: function (id) {
    var worker;
    var url;
    try {
      var source = '(' + qwibTickWorkerMain.toString() + ')();\n';
      url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
      worker = new Worker(url);
    } catch (e) {
      return 0;
    } finally {
      if (url) URL.revokeObjectURL(url);
    }
    qwibTimers.workers[id] = worker;
    worker.onmessage = function (event) {
      if (qwibTimers.workers[id] === worker && event.data === 'tick') _qwib_tick_worker_event(id, 0);
    };
    var failed = function (event) {
      if (event && event.preventDefault) event.preventDefault();
      if (qwibTimers.workers[id] === worker) _qwib_tick_worker_event(id, 1);
    };
    worker.onerror = failed;
    worker.onmessageerror = failed;
    return 1;
  },

  // kind 0: "start", 1: {type: "interval", intervalMs}, 2: "ready", 3: "stop".
  qwib_tick_worker_post__deps: ['$qwibTimers'],
  qwib_tick_worker_post: function (id, kind, intervalMs) {
    var worker = qwibTimers.workers[id];
    if (!worker) return;
    try {
      if (kind === 1) worker.postMessage({ type: 'interval', intervalMs: intervalMs });
      else worker.postMessage(kind === 0 ? 'start' : kind === 2 ? 'ready' : 'stop');
    } catch (e) {
      // A worker that cannot take a message reports through its error event.
    }
  },

  qwib_tick_worker_terminate__deps: ['$qwibTimers'],
  qwib_tick_worker_terminate: function (id) {
    var worker = qwibTimers.workers[id];
    if (!worker) return;
    delete qwibTimers.workers[id];
    worker.terminate();
  },
});
