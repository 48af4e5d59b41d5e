// Images and text fetches for game/browser/web/web_images_impl.cpp. The image
// elements live in qwibImages.table by handle, where the canvas replay finds them.
mergeInto(LibraryManager.library, {
  $qwibImages: { table: {}, dispatch: 0, owner: 0 },

  qwib_images_init__deps: ['$qwibImages'],
  qwib_images_init: function (dispatch, owner) {
    qwibImages.dispatch = dispatch;
    qwibImages.owner = owner;
  },

  qwib_image_set_source__deps: ['$qwibImages', '$qwibTextFromWasm'],
  qwib_image_set_source: function (id, urlPtr, token) {
    var table = qwibImages.table;
    var img = table[id];
    if (!img) {
      img = new Image();
      table[id] = img;
    }
    var report = function (ok) {
      if (table[id] !== img) return;  // released meanwhile
      var dispatch = qwibImages.dispatch;
      {{{ makeDynCall('viiiiii', 'dispatch') }}}(qwibImages.owner, id, token, ok,
        ok ? img.naturalWidth : 0, ok ? img.naturalHeight : 0);
    };
    img.onload = function () { report(1); };
    img.onerror = function () { report(0); };
    img.src = qwibTextFromWasm(urlPtr);
  },

  qwib_image_release__deps: ['$qwibImages'],
  qwib_image_release: function (id) {
    var img = qwibImages.table[id];
    if (!img) return;
    delete qwibImages.table[id];
    img.onload = img.onerror = null;
    img.removeAttribute('src');
  },

  qwib_fetch_text__deps: ['$qwibTextBytes', '$qwibTextWrite', '$qwibTextFromWasm', 'malloc'],
  qwib_fetch_text: function (id, urlPtr, dispatch, owner) {
    var done = function (status, text) {
      var length = qwibTextBytes(text);
      var ptr = _malloc(length + 1);
      qwibTextWrite(text, ptr);
      {{{ makeDynCall('viiiii', 'dispatch') }}}(owner, id, status, ptr, length);
    };
    var url = qwibTextFromWasm(urlPtr);
    try {
      fetch(url).then(function (response) {
        return response.text().then(function (text) { done(response.status, text); });
      }).catch(function () { done(0, ''); });
    } catch (e) {
      setTimeout(function () { done(0, ''); }, 0);
    }
  },
});
