// IndexedDB, Web Locks, page events and random ids for game/browser/web/web_record_db_impl.cpp,
// web_locks_impl.cpp, web_page_events_impl.cpp and web_random_ids_impl.cpp. No rule lives here: each
// request answers C++ once, later, with a status (0 done, 1 failed, 2 quota) and a text.
mergeInto(LibraryManager.library, {
  $qwibRecords: { dbs: {}, nextDb: 1, locks: {}, pageListening: {} },

  $qwibRecordFailure: function (error, fallback) {
    var name = '';
    try { name = error && error.name ? String(error.name) : ''; } catch (e) { name = ''; }
    var quota = name === 'QuotaExceededError' || (error && error.code === 22);
    return { status: quota ? 2 : 1, text: name || fallback };
  },

  $qwibRecordSettle__deps: ['$qwibTextToWasm'],
  $qwibRecordSettle: function (id, status, text) {
    _qwib_record_db_settle(id, status, qwibTextToWasm(text));
  },

  qwib_record_db_available: function () {
    try {
      return typeof indexedDB !== 'undefined' && indexedDB ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // Answers the database's handle as text. A blocked open fails with "indexeddb_open_blocked"; a
  // database that opens after a blocked event is closed at once.
  qwib_record_db_open__deps: ['$qwibRecords', '$qwibRecordSettle', '$qwibRecordFailure', '$qwibTextFromWasm'],
  qwib_record_db_open: function (id, namePtr, version, storePtr) {
    var name = qwibTextFromWasm(namePtr);
    var store = qwibTextFromWasm(storePtr);
    var done = false;
    var finish = function (status, text) {
      if (done) return;
      done = true;
      qwibRecordSettle(id, status, text);
    };
    try {
      var request = indexedDB.open(name, version);
      request.onupgradeneeded = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(store)) db.createObjectStore(store, { keyPath: 'key' });
      };
      request.onsuccess = function () {
        if (done) {
          // Opened after the request failed (blocked first): nobody takes it.
          try { request.result.close(); } catch (e) { /* closed */ }
          return;
        }
        var handle = qwibRecords.nextDb++;
        qwibRecords.dbs[handle] = request.result;
        finish(0, String(handle));
      };
      request.onerror = function () {
        var f = qwibRecordFailure(request.error, 'indexeddb_open_unavailable');
        finish(f.status, f.text);
      };
      request.onblocked = function () { finish(1, 'indexeddb_open_blocked'); };
    } catch (e) {
      var f = qwibRecordFailure(e, 'indexeddb_open_unavailable');
      finish(f.status, f.text);
    }
  },

  qwib_record_db_close__deps: ['$qwibRecords'],
  qwib_record_db_close: function (handle) {
    var db = qwibRecords.dbs[handle];
    delete qwibRecords.dbs[handle];
    try { if (db) db.close(); } catch (e) { /* already closed */ }
  },

  $qwibRecordTransaction__deps: ['$qwibRecords', '$qwibRecordSettle', '$qwibRecordFailure', '$qwibTextFromWasm'],
  $qwibRecordTransaction: function (id, handle, storePtr, mode, body, onDone) {
    try {
      var db = qwibRecords.dbs[handle];
      if (!db) throw { name: 'InvalidStateError' };
      var store = qwibTextFromWasm(storePtr);
      var tx = db.transaction(store, mode);
      var request = body(tx.objectStore(store));
      tx.oncomplete = function () { onDone(request); };
      tx.onerror = function () {
        var f = qwibRecordFailure(tx.error, 'indexeddb_transaction_failed');
        qwibRecordSettle(id, f.status, f.text);
      };
      tx.onabort = function () {
        var f = qwibRecordFailure(tx.error, 'indexeddb_transaction_aborted');
        qwibRecordSettle(id, f.status, f.text);
      };
    } catch (e) {
      var f = qwibRecordFailure(e, 'indexeddb_transaction_failed');
      Promise.resolve().then(function () { qwibRecordSettle(id, f.status, f.text); });
    }
  },

  // The values answer as one JSON array text.
  qwib_record_db_get_all__deps: ['$qwibRecordTransaction', '$qwibRecordSettle', '$qwibJsonText'],
  qwib_record_db_get_all: function (id, handle, storePtr) {
    qwibRecordTransaction(id, handle, storePtr, 'readonly', function (store) { return store.getAll(); },
      function (request) {
        var text;
        try { text = qwibJsonText(request.result || []); } catch (e) { text = undefined; }
        if (text === undefined) qwibRecordSettle(id, 1, 'indexeddb_read_failed');
        else qwibRecordSettle(id, 0, text);
      });
  },

  qwib_record_db_put__deps: ['$qwibRecordTransaction', '$qwibRecordSettle', '$qwibTextFromWasm'],
  qwib_record_db_put: function (id, handle, storePtr, valuePtr, valueLength) {
    var value = JSON.parse(qwibTextFromWasm(valuePtr, valueLength));
    qwibRecordTransaction(id, handle, storePtr, 'readwrite', function (store) { return store.put(value); },
      function () { qwibRecordSettle(id, 0, ''); });
  },

  qwib_record_db_put_text__deps: ['$qwibRecordTransaction', '$qwibRecordSettle', '$qwibTextFromWasm'],
  qwib_record_db_put_text: function (id, handle, storePtr, valuePtr, valueLength, memberPtr, textPtr, textLength) {
    var value = JSON.parse(qwibTextFromWasm(valuePtr, valueLength));
    value[qwibTextFromWasm(memberPtr)] = qwibTextFromWasm(textPtr, textLength);
    qwibRecordTransaction(id, handle, storePtr, 'readwrite', function (store) { return store.put(value); },
      function () { qwibRecordSettle(id, 0, ''); });
  },

  qwib_record_db_delete__deps: ['$qwibRecordTransaction', '$qwibRecordSettle', '$qwibTextFromWasm'],
  qwib_record_db_delete: function (id, handle, storePtr, keyPtr) {
    var key = qwibTextFromWasm(keyPtr);
    qwibRecordTransaction(id, handle, storePtr, 'readwrite', function (store) { return store.delete(key); },
      function () { qwibRecordSettle(id, 0, ''); });
  },

  qwib_locks_supported: function () {
    try {
      return typeof navigator !== 'undefined' && navigator.locks && typeof navigator.locks.request === 'function'
        ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // Answers the lock's handle (0: held elsewhere) as text; the lock is kept by leaving its callback's
  // promise open until qwib_locks_release.
  qwib_locks_request__deps: ['$qwibRecords', '$qwibRecordSettle', '$qwibTextFromWasm'],
  qwib_locks_request: function (id, handle, namePtr) {
    var name = qwibTextFromWasm(namePtr);
    try {
      navigator.locks.request(name, { mode: 'exclusive', ifAvailable: true }, function (lock) {
        if (!lock) {
          qwibRecordSettle(id, 0, '0');
          return undefined;
        }
        return new Promise(function (resolve) {
          qwibRecords.locks[handle] = resolve;
          qwibRecordSettle(id, 0, String(handle));
        });
      }).catch(function (e) {
        qwibRecordSettle(id, 1, e && e.name ? String(e.name) : 'lock_request_failed');
      });
    } catch (e) {
      Promise.resolve().then(function () { qwibRecordSettle(id, 1, 'lock_request_failed'); });
    }
  },

  qwib_locks_release__deps: ['$qwibRecords'],
  qwib_locks_release: function (handle) {
    var resolve = qwibRecords.locks[handle];
    delete qwibRecords.locks[handle];
    if (resolve) resolve();
  },

  // kind 0 storage (key, new value; a missing one as null), 1 pagehide, 2 beforeunload, 3 pageshow
  // (persisted as "1"/"0").
  qwib_page_events_listen__deps: ['$qwibRecords', '$qwibPackStrings'],
  qwib_page_events_listen: function () {
    if (qwibRecords.pageListening.on || typeof window === 'undefined') return;
    qwibRecords.pageListening.on = true;
    var send = function (kind, strings) { _qwib_page_event(kind, qwibPackStrings(strings)); };
    window.addEventListener('storage', function (event) {
      try {
        if (event.storageArea && event.storageArea !== window.localStorage) return;
      } catch (e) { return; }
      send(0, [event.key === null ? '0' : '1', event.key || '', event.newValue === null ? '0' : '1',
        event.newValue || '']);
    });
    window.addEventListener('pagehide', function () { send(1, []); });
    window.addEventListener('beforeunload', function () { send(2, []); });
    window.addEventListener('pageshow', function (event) { send(3, [event.persisted ? '1' : '0']); });
  },

  // 0 navigate, 1 reload, 2 back_forward, 3 prerender
  qwib_page_navigation_type: function () {
    try {
      var entries = performance.getEntriesByType('navigation');
      var type = entries && entries[0] ? entries[0].type : '';
      if (!type && performance.navigation) {
        type = ['navigate', 'reload', 'back_forward'][performance.navigation.type] || 'navigate';
      }
      return { reload: 1, back_forward: 2, prerender: 3 }[type] || 0;
    } catch (e) {
      return 0;
    }
  },

  qwib_random_uuid__deps: ['$qwibTextToWasm'],
  qwib_random_uuid: function () {
    try {
      if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') {
        return qwibTextToWasm(crypto.randomUUID());
      }
    } catch (e) { /* none */ }
    return 0;
  },
});
