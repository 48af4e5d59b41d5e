// localStorage / sessionStorage for game/browser/web/web_storage_impl.cpp.
// The area is looked up on every call: access can throw or vanish at any time.
mergeInto(LibraryManager.library, {
  $qwibStorageArea: function (area) {
    if (typeof window === 'undefined') return null;
    return area === 0 ? window.localStorage : window.sessionStorage;
  },

  $qwibAllocString: function (text) {
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
  },

  qwib_storage_get__deps: ['$qwibStorageArea', '$qwibAllocString', 'malloc'],
  qwib_storage_get: function (area, keyPtr, outPtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      var value = storage.getItem(UTF8ToString(keyPtr));
      if (value === null) return 1;
      HEAPU32[outPtr >> 2] = qwibAllocString(value);
      return 0;
    } catch (e) {
      return -1;
    }
  },

  qwib_storage_set__deps: ['$qwibStorageArea'],
  qwib_storage_set: function (area, keyPtr, valuePtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      storage.setItem(UTF8ToString(keyPtr), UTF8ToString(valuePtr));
      return 0;
    } catch (e) {
      return -1;
    }
  },

  qwib_storage_remove__deps: ['$qwibStorageArea'],
  qwib_storage_remove: function (area, keyPtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      storage.removeItem(UTF8ToString(keyPtr));
      return 0;
    } catch (e) {
      return -1;
    }
  },
});
