// The one converter for text crossing between JavaScript and wasm memory. Every
// library file and embind's std::string go through it, never through the
// toolchain's stringToUTF8 / UTF8ToString / lengthBytesUTF8: those pair a lone
// surrogate with the next code unit, losing that unit.
//  - JS to wasm: UTF-8, a lone surrogate written as U+FFFD; its neighbour stays.
//  - wasm to JS: the browser's UTF-8 decoder (ill-formed bytes become U+FFFD), with
//    a leading U+FEFF kept as text.
mergeInto(LibraryManager.library, {
  $qwibText: { decoder: null },

  // The UTF-8 byte length of a text as qwibTextWrite writes it (no terminator).
  $qwibTextBytes: function (text) {
    var n = 0;
    for (var i = 0; i < text.length; i++) {
      var u = text.charCodeAt(i);
      if (u < 0x80) {
        n += 1;
      } else if (u < 0x800) {
        n += 2;
      } else if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.length) {
        var next = text.charCodeAt(i + 1);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          n += 4;
          i++;
        } else {
          n += 3;
        }
      } else {
        n += 3;
      }
    }
    return n;
  },

  // Writes the text and a NUL at ptr (qwibTextBytes(text) + 1 bytes); answers the length.
  $qwibTextWrite: function (text, ptr) {
    var heap = HEAPU8;
    var p = ptr;
    for (var i = 0; i < text.length; i++) {
      var u = text.charCodeAt(i);
      if (u < 0x80) {
        heap[p++] = u;
        continue;
      }
      if (u < 0x800) {
        heap[p++] = 0xC0 | (u >> 6);
        heap[p++] = 0x80 | (u & 63);
        continue;
      }
      if (u >= 0xD800 && u <= 0xDFFF) {
        var next = i + 1 < text.length ? text.charCodeAt(i + 1) : 0;
        if (u <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
          var cp = 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00);
          heap[p++] = 0xF0 | (cp >> 18);
          heap[p++] = 0x80 | ((cp >> 12) & 63);
          heap[p++] = 0x80 | ((cp >> 6) & 63);
          heap[p++] = 0x80 | (cp & 63);
          i++;
          continue;
        }
        u = 0xFFFD;
      }
      heap[p++] = 0xE0 | (u >> 12);
      heap[p++] = 0x80 | ((u >> 6) & 63);
      heap[p++] = 0x80 | (u & 63);
    }
    heap[p] = 0;
    return p - ptr;
  },

  // A malloc'd NUL-terminated copy that C++ frees.
  $qwibTextToWasm__deps: ['$qwibTextBytes', '$qwibTextWrite', 'malloc'],
  $qwibTextToWasm: function (text) {
    text = String(text);
    var ptr = _malloc(qwibTextBytes(text) + 1);
    qwibTextWrite(text, ptr);
    return ptr;
  },

  // The text at ptr: `length` bytes, or up to the first NUL when length is undefined.
  $qwibTextFromWasm__deps: ['$qwibText'],
  $qwibTextFromWasm: function (ptr, length) {
    if (!ptr) return '';
    var heap = HEAPU8;
    var end = ptr;
    if (length === undefined) {
      while (heap[end]) end++;
    } else {
      end = ptr + length;
    }
    // Short ASCII texts (ids, class names, keys) skip the decoder's set-up cost.
    if (end - ptr <= 32) {
      var out = '';
      var i = ptr;
      for (; i < end && heap[i] < 0x80; i++) out += String.fromCharCode(heap[i]);
      if (i === end) return out;
    }
    if (!qwibText.decoder) qwibText.decoder = new TextDecoder('utf-8', { ignoreBOM: true });
    return qwibText.decoder.decode(heap.subarray(ptr, end));
  },

  // JSON.stringify for C++: a lone surrogate comes out of it as a \udXXX escape,
  // which no strict JSON parser takes; it becomes \ufffd. (A well-formed pair is
  // written as the characters themselves, so every such escape is a lone half.)
  $qwibJsonText: function (value) {
    var text = JSON.stringify(value);
    if (text === undefined) return text;
    return text.replace(/\\(?:u[dD][89a-fA-F][0-9a-fA-F]{2}|[\s\S])/g, function (escape) {
      return escape.length === 6 ? '\\ufffd' : escape;
    });
  },

  // embind's std::string, the same as the toolchain's but through the converter above.
  _embind_register_std_string__deps: ['$readLatin1String', '$registerType', '$simpleReadValueFromPointer',
    '$throwBindingError', '$qwibTextBytes', '$qwibTextWrite', '$qwibTextFromWasm', 'malloc', 'free'],
  _embind_register_std_string: function (rawType, name) {
    name = readLatin1String(name);
    var utf8 = name === 'std::string';
    registerType(rawType, {
      name: name,
      'fromWireType': function (value) {
        var length = HEAPU32[value >> 2];
        var str;
        if (utf8) {
          str = qwibTextFromWasm(value + 4, length);
        } else {
          var a = new Array(length);
          for (var i = 0; i < length; ++i) a[i] = String.fromCharCode(HEAPU8[value + 4 + i]);
          str = a.join('');
        }
        _free(value);
        return str;
      },
      'toWireType': function (destructors, value) {
        if (value instanceof ArrayBuffer) value = new Uint8Array(value);
        var isString = typeof value == 'string';
        if (!(isString || value instanceof Uint8Array || value instanceof Uint8ClampedArray ||
              value instanceof Int8Array)) {
          throwBindingError('Cannot pass non-string to std::string');
        }
        var length = utf8 && isString ? qwibTextBytes(value) : value.length;
        var ptr = _malloc(4 + length + 1);
        HEAPU32[ptr >> 2] = length;
        if (utf8 && isString) {
          qwibTextWrite(value, ptr + 4);
        } else if (isString) {
          for (var i = 0; i < length; ++i) {
            var charCode = value.charCodeAt(i);
            if (charCode > 255) {
              _free(ptr);
              throwBindingError('String has UTF-16 code units that do not fit in 8 bits');
            }
            HEAPU8[ptr + 4 + i] = charCode;
          }
          HEAPU8[ptr + 4 + length] = 0;
        } else {
          HEAPU8.set(value, ptr + 4);
          HEAPU8[ptr + 4 + length] = 0;
        }
        if (destructors !== null) destructors.push(_free, ptr);
        return ptr;
      },
      'argPackAdvance': 8,
      'readValueFromPointer': simpleReadValueFromPointer,
      destructorFunction: function (ptr) { _free(ptr); },
    });
  },
});
