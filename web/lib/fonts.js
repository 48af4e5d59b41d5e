// Font faces for game/browser/web/web_fonts_impl.cpp, through the document's FontFaceSet.
mergeInto(LibraryManager.library, {
  qwib_font_load__deps: ['$qwibCanvas', '$qwibTextFromWasm'],
  qwib_font_load: function (id, familyPtr, sourcePtr, weightPtr, stylePtr, displayPtr, rangePtr, dispatch, owner) {
    var send = function (ok) { {{{ makeDynCall('viii', 'dispatch') }}}(owner, id, ok); };
    try {
      var descriptors = {};
      var weight = qwibTextFromWasm(weightPtr), style = qwibTextFromWasm(stylePtr);
      var display = qwibTextFromWasm(displayPtr), range = qwibTextFromWasm(rangePtr);
      if (weight) descriptors.weight = weight;
      if (style) descriptors.style = style;
      if (display) descriptors.display = display;
      if (range) descriptors.unicodeRange = range;
      var url = new URL(qwibTextFromWasm(sourcePtr), document.baseURI).href;
      var face = new FontFace(qwibTextFromWasm(familyPtr), 'url(' + JSON.stringify(url) + ')', descriptors);
      face.load().then(function () {
        document.fonts.add(face);
        if (qwibCanvas.fontsChanged) qwibCanvas.fontsChanged();
        send(1);
      }, function () { send(0); });
    } catch (e) {
      setTimeout(function () { send(0); }, 0);
    }
  },

  qwib_font_is_loaded__deps: ['$qwibTextFromWasm'],
  qwib_font_is_loaded: function (familyPtr) {
    if (typeof document === 'undefined' || !document.fonts) return 0;
    var family = qwibTextFromWasm(familyPtr);
    var found = 0;
    document.fonts.forEach(function (face) {
      if (face.status === 'loaded' && face.family.replace(/^["']|["']$/g, '') === family) found = 1;
    });
    return found;
  },
});
