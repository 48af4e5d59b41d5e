// String.prototype.normalize for the page's search boxes.
mergeInto(LibraryManager.library, {
  qwib_text_normalize__deps: ['$qwibTextToWasm', '$qwibTextFromWasm'],
  qwib_text_normalize: function (textPtr, formPtr) {
    var text = qwibTextFromWasm(textPtr);
    var form = qwibTextFromWasm(formPtr);
    try {
      if (typeof text.normalize === 'function') return qwibTextToWasm(text.normalize(form));
    } catch (e) {
      // An unknown form: the text as it is.
    }
    return qwibTextToWasm(text);
  },
});
