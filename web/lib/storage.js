// localStorage / sessionStorage for game/browser/web/web_storage_impl.cpp.
// The area is looked up on every call: access can throw or vanish at any time.
mergeInto(LibraryManager.library, {
  $qwibStorageArea: function (area) {
    if (typeof window === 'undefined') return null;
    return area === 0 ? window.localStorage : window.sessionStorage;
  },

  qwib_storage_get__deps: ['$qwibStorageArea', '$qwibTextToWasm', '$qwibTextFromWasm'],
  qwib_storage_get: function (area, keyPtr, outPtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      var value = storage.getItem(qwibTextFromWasm(keyPtr));
      if (value === null) return 1;
      HEAPU32[outPtr >> 2] = qwibTextToWasm(value);
      return 0;
    } catch (e) {
      return -1;
    }
  },

  qwib_storage_set__deps: ['$qwibStorageArea', '$qwibTextFromWasm'],
  qwib_storage_set: function (area, keyPtr, valuePtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      storage.setItem(qwibTextFromWasm(keyPtr), qwibTextFromWasm(valuePtr));
      return 0;
    } catch (e) {
      return -1;
    }
  },

  qwib_storage_remove__deps: ['$qwibStorageArea', '$qwibTextFromWasm'],
  qwib_storage_remove: function (area, keyPtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      storage.removeItem(qwibTextFromWasm(keyPtr));
      return 0;
    } catch (e) {
      return -1;
    }
  },
});
