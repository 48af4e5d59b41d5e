// localStorage / sessionStorage for game/browser/web/web_storage_impl.cpp.
// The area is looked up on every call: access can throw or vanish at any time.
// Keys and values cross as pointer and byte length (a NUL inside stays).
mergeInto(LibraryManager.library, {
  $qwibStorageArea: function (area) {
    if (typeof window === 'undefined') return null;
    return area === 0 ? window.localStorage : window.sessionStorage;
  },

  // localStorage's texts as this page last wrote or read them, so the page never reads back a text it
  // wrote itself (a safe backup is a whole save text, and reading one costs as much as writing it).
  // Another tab's change (the storage event), a refused write and a removal drop the key; a cleared
  // storage drops every key. The listener is added as the module starts, so it runs before any of the
  // page's own (a window runs its listeners in the order they were added).
  $qwibStorageKnown: { texts: null },
  $qwibKnownTexts__deps: ['$qwibStorageKnown'],
  $qwibKnownTexts__postset: 'qwibKnownTexts(0);',
  $qwibKnownTexts: function (area) {
    if (area !== 0 || typeof window === 'undefined') return null;
    if (!qwibStorageKnown.texts) {
      qwibStorageKnown.texts = new Map();
      window.addEventListener('storage', function (event) {
        try {
          if (event.storageArea && event.storageArea !== window.localStorage) return;
        } catch (e) { /* forget all the same */ }
        if (event.key === null) qwibStorageKnown.texts.clear();
        else qwibStorageKnown.texts.delete(event.key);
      }, true);
    }
    return qwibStorageKnown.texts;
  },

  // The value under key (null: none), from memory when the page knows it.
  $qwibStorageRead__deps: ['$qwibKnownTexts'],
  $qwibStorageRead: function (storage, area, key) {
    var known = qwibKnownTexts(area);
    if (known && known.has(key)) return known.get(key);
    var value = storage.getItem(key);
    if (known) known.set(key, value);
    return value;
  },

  $qwibStorageWrite__deps: ['$qwibKnownTexts'],
  $qwibStorageWrite: function (storage, area, key, value) {
    var known = qwibKnownTexts(area);
    if (known) known.delete(key);
    storage.setItem(key, value);
    if (known) known.set(key, value);
  },

  qwib_storage_get__deps: ['$qwibStorageArea', '$qwibStorageRead', '$qwibTextBytes', '$qwibTextWrite',
    '$qwibTextFromWasm', 'malloc'],
  qwib_storage_get: function (area, keyPtr, keyLength, outPtr, outLengthPtr) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      var value = qwibStorageRead(storage, area, qwibTextFromWasm(keyPtr, keyLength));
      if (value === null) return 1;
      var length = qwibTextBytes(value);
      var ptr = _malloc(length + 1);
      qwibTextWrite(value, ptr);
      HEAPU32[outPtr >> 2] = ptr;
      HEAP32[outLengthPtr >> 2] = length;
      return 0;
    } catch (e) {
      return -1;
    }
  },

  // -2: the browser's quota is full, -1: any other refusal.
  $qwibStorageFailure: function (e) {
    var quota = false;
    try { quota = e && (e.name === 'QuotaExceededError' || e.code === 22); } catch (e2) { quota = false; }
    return quota ? -2 : -1;
  },

  qwib_storage_set__deps: ['$qwibStorageArea', '$qwibStorageWrite', '$qwibTextFromWasm', '$qwibStorageFailure'],
  qwib_storage_set: function (area, keyPtr, keyLength, valuePtr, valueLength) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      qwibStorageWrite(storage, area, qwibTextFromWasm(keyPtr, keyLength), qwibTextFromWasm(valuePtr, valueLength));
      return 0;
    } catch (e) {
      return qwibStorageFailure(e);
    }
  },

  qwib_storage_remove__deps: ['$qwibStorageArea', '$qwibKnownTexts', '$qwibTextFromWasm'],
  qwib_storage_remove: function (area, keyPtr, keyLength) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      var key = qwibTextFromWasm(keyPtr, keyLength);
      var known = qwibKnownTexts(area);
      if (known) known.delete(key);
      storage.removeItem(key);
      return 0;
    } catch (e) {
      return -1;
    }
  },

  // Every key as packed strings (0 when the area is missing or throws).
  qwib_storage_keys__deps: ['$qwibStorageArea', '$qwibPackStrings'],
  qwib_storage_keys: function (area) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return 0;
      var keys = [];
      for (var i = 0; i < storage.length; i++) {
        var key = storage.key(i);
        if (key !== null) keys.push(key);
      }
      return qwibPackStrings(keys);
    } catch (e) {
      return 0;
    }
  },

  qwib_storage_has__deps: ['$qwibStorageArea', '$qwibStorageRead', '$qwibTextFromWasm'],
  qwib_storage_has: function (area, keyPtr, keyLength) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      return qwibStorageRead(storage, area, qwibTextFromWasm(keyPtr, keyLength)) === null ? 0 : 1;
    } catch (e) {
      return -1;
    }
  },

  // The value stays a JavaScript string: a backup rotation moves no text through the wasm heap.
  qwib_storage_copy__deps: ['$qwibStorageArea', '$qwibStorageRead', '$qwibStorageWrite', '$qwibTextFromWasm',
    '$qwibStorageFailure'],
  qwib_storage_copy: function (area, fromPtr, fromLength, toPtr, toLength) {
    try {
      var storage = qwibStorageArea(area);
      if (!storage) return -1;
      var value = qwibStorageRead(storage, area, qwibTextFromWasm(fromPtr, fromLength));
      if (value === null) return 1;
      qwibStorageWrite(storage, area, qwibTextFromWasm(toPtr, toLength), value);
      return 0;
    } catch (e) {
      return qwibStorageFailure(e);
    }
  },
});
