// Media queries, visibility, pixel ratio and sizes for game/browser/web/web_media_impl.cpp.
mergeInto(LibraryManager.library, {
  $qwibMedia: { watches: {}, visibility: null, lists: {} },

  // One list per query, kept: a list's `matches` follows the media as it changes, and
  // asking matchMedia anew on every frame costs more than the frame's answer.
  qwib_media_matches__deps: ['$qwibMedia', '$qwibTextFromWasm'],
  qwib_media_matches: function (queryPtr) {
    if (typeof matchMedia !== 'function') return 0;
    var query = qwibTextFromWasm(queryPtr);
    var list = qwibMedia.lists[query] || (qwibMedia.lists[query] = matchMedia(query));
    return list && list.matches ? 1 : 0;
  },

  // Returns the current answer; changes go to C++ with the watch's id.
  qwib_media_watch__deps: ['$qwibMedia', '$qwibTextFromWasm'],
  qwib_media_watch: function (id, queryPtr) {
    if (typeof matchMedia !== 'function') return 0;
    var list = matchMedia(qwibTextFromWasm(queryPtr));
    var listener = function (event) { _qwib_media_changed(id, event.matches ? 1 : 0); };
    if (list.addEventListener) list.addEventListener('change', listener);
    else if (list.addListener) list.addListener(listener);
    qwibMedia.watches[id] = { list: list, listener: listener };
    return list.matches ? 1 : 0;
  },

  qwib_media_unwatch__deps: ['$qwibMedia'],
  qwib_media_unwatch: function (id) {
    var watch = qwibMedia.watches[id];
    if (!watch) return;
    if (watch.list.removeEventListener) watch.list.removeEventListener('change', watch.listener);
    else if (watch.list.removeListener) watch.list.removeListener(watch.listener);
    delete qwibMedia.watches[id];
  },

  qwib_media_hidden: function () {
    return typeof document !== 'undefined' && document.hidden ? 1 : 0;
  },

  qwib_media_listen_visibility__deps: ['$qwibMedia'],
  qwib_media_listen_visibility: function () {
    if (qwibMedia.visibility || typeof document === 'undefined') return;
    qwibMedia.visibility = function () { _qwib_media_visibility_changed(); };
    document.addEventListener('visibilitychange', qwibMedia.visibility);
  },

  qwib_media_pixel_ratio: function () {
    var ratio = typeof devicePixelRatio === 'number' ? devicePixelRatio : 1;
    return ratio > 0 ? ratio : 1;
  },

  // kind 0: innerWidth/innerHeight, 1: the document element's client size, 2: screen.
  qwib_media_size: function (kind, outPtr) {
    var w = 0;
    var h = 0;
    if (kind === 0 && typeof innerWidth === 'number') {
      w = innerWidth;
      h = innerHeight;
    } else if (kind === 1 && typeof document !== 'undefined' && document.documentElement) {
      w = document.documentElement.clientWidth;
      h = document.documentElement.clientHeight;
    } else if (kind === 2 && typeof screen !== 'undefined') {
      w = screen.width;
      h = screen.height;
    }
    HEAPF64[outPtr >> 3] = w || 0;
    HEAPF64[(outPtr >> 3) + 1] = h || 0;
  },

  // An element's client size in CSS pixels; 0 when there is no such element.
  qwib_element_client_size__deps: ['$qwibTextFromWasm'],
  qwib_element_client_size: function (idPtr, outPtr) {
    var el = typeof document !== 'undefined' ? document.getElementById(qwibTextFromWasm(idPtr)) : null;
    if (!el) return 0;
    HEAPF64[outPtr >> 3] = el.clientWidth;
    HEAPF64[(outPtr >> 3) + 1] = el.clientHeight;
    return 1;
  },

  qwib_media_max_touch_points: function () {
    return typeof navigator !== 'undefined' && typeof navigator.maxTouchPoints === 'number' ? navigator.maxTouchPoints : 0;
  },

  qwib_media_user_agent__deps: ['$qwibTextToWasm'],
  qwib_media_user_agent: function () {
    return qwibTextToWasm(typeof navigator !== 'undefined' && navigator.userAgent ? String(navigator.userAgent) : '');
  },
});
