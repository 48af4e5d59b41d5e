// File inputs and downloads, for game/browser/web/web_files_impl.cpp.
// Texts going out are malloc'd UTF-8 that C++ frees (0: none).
mergeInto(LibraryManager.library, {
  $qwibChosenFile__deps: ['$qwibTextFromWasm'],
  $qwibChosenFile: function (inputPtr) {
    var input = document.getElementById(qwibTextFromWasm(inputPtr));
    var files = input && input.files;
    return files && files.length ? files[0] : null;
  },

  qwib_files_chosen__deps: ['$qwibChosenFile', '$qwibTextToWasm'],
  qwib_files_chosen: function (inputPtr, sizePtr) {
    var file = qwibChosenFile(inputPtr);
    if (!file) return 0;
    HEAPF64[sizePtr >> 3] = Number(file.size) || 0;
    return qwibTextToWasm(String(file.name || ''));
  },

  // Answers through _qwib_files_read_done later, never inside this call.
  qwib_files_read__deps: ['$qwibChosenFile', '$qwibTextBytes', '$qwibTextWrite', 'malloc'],
  qwib_files_read: function (id, inputPtr) {
    var file = qwibChosenFile(inputPtr);
    var text = file && typeof file.text === 'function' ? file.text() : Promise.reject(new Error('no file'));
    Promise.resolve(text).then(function (value) {
      var s = String(value);
      var bytes = qwibTextBytes(s);
      var ptr = _malloc(bytes + 1);
      qwibTextWrite(s, ptr);
      _qwib_files_read_done(id, 1, ptr, bytes);
    }, function () {
      _qwib_files_read_done(id, 0, 0, 0);
    });
    return 1;
  },

  qwib_files_clear__deps: ['$qwibTextFromWasm'],
  qwib_files_clear: function (inputPtr) {
    var input = document.getElementById(qwibTextFromWasm(inputPtr));
    if (input) {
      try { input.value = ''; } catch (e) { /* a read-only value keeps the file */ }
    }
  },

  qwib_files_download__deps: ['$qwibTextFromWasm'],
  qwib_files_download: function (namePtr, textPtr, textBytes, typePtr) {
    try {
      var blob = new Blob([qwibTextFromWasm(textPtr, textBytes)], { type: qwibTextFromWasm(typePtr) });
      var url = URL.createObjectURL(blob);
      var link = document.createElement('a');
      link.href = url;
      link.download = qwibTextFromWasm(namePtr);
      link.style.display = 'none';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
      return 1;
    } catch (e) {
      return 0;
    }
  },
});
