// The desktop host's invoke channel and the page's window, for
// game/browser/web/web_host_channel_impl.cpp and web_windows_impl.cpp.
// Texts going out are malloc'd UTF-8 that C++ frees (0: none).
mergeInto(LibraryManager.library, {
  // The host's invoke channel, looked up once: the host puts it on the top frame's
  // window before any page script runs and never adds it later.
  $qwibHost: { channel: undefined, windowListeners: {} },

  $qwibHostChannel__deps: ['$qwibHost'],
  $qwibHostChannel: function () {
    if (qwibHost.channel === undefined) {
      var shell = typeof window !== 'undefined' ? window.qwibShell : null;
      qwibHost.channel = shell && typeof shell.invoke === 'function' ? shell : null;
    }
    return qwibHost.channel;
  },

  $qwibErrorText: function (error) {
    try {
      if (error instanceof Error) return String(error.message);
      return String(error);
    } catch (e) {
      return 'host_channel_error';
    }
  },

  qwib_host_available__deps: ['$qwibHostChannel'],
  qwib_host_available: function () {
    return qwibHostChannel() ? 1 : 0;
  },

  // Invokes the command; the answer comes back later to C++: ok 1 with the reply as
  // JSON text, ok 0 with the error text. Never answers inside this call.
  qwib_host_invoke__deps: ['$qwibHostChannel', '$qwibErrorText', '$qwibTextToWasm', '$qwibTextFromWasm', '$qwibJsonText'],
  qwib_host_invoke: function (id, commandPtr, argsPtr) {
    var channel = qwibHostChannel();
    var settle = function (ok, text) { _qwib_host_settle(id, ok, qwibTextToWasm(text)); };
    var reply;
    try {
      if (!channel) throw new Error('host_channel_unavailable');
      reply = Promise.resolve(channel.invoke(qwibTextFromWasm(commandPtr), JSON.parse(qwibTextFromWasm(argsPtr))));
    } catch (e) {
      reply = Promise.reject(e);
    }
    reply.then(function (value) {
      var text;
      try {
        text = qwibJsonText(value === undefined ? null : value);
      } catch (e) {
        settle(0, qwibErrorText(e));
        return;
      }
      settle(1, text === undefined ? 'null' : text);
    }, function (error) {
      settle(0, qwibErrorText(error));
    });
  },

  // The fields C++ needs of a thrown JavaScript value, as packed strings:
  // "1" or "0" (an Error object or not), its stack, name, message and String() text.
  qwib_describe_failure__deps: ['$Emval', '$qwibPackStrings'],
  qwib_describe_failure: function (handle) {
    var value = Emval.toValue(handle);
    var text = function (read) {
      try {
        var v = read();
        return v === undefined || v === null ? '' : String(v);
      } catch (e) {
        return '';
      }
    };
    var isError = false;
    try { isError = value instanceof Error; } catch (e) { isError = false; }
    return qwibPackStrings([isError ? '1' : '0',
      isError ? text(function () { return value.stack; }) : '',
      isError ? text(function () { return value.name; }) : '',
      isError ? text(function () { return value.message; }) : '',
      text(function () { return String(value); })]);
  },

  // A JavaScript value as JSON text for C++ (lone surrogates mended); 0 for a value
  // JSON cannot write (undefined, a function) or one whose stringify throws.
  qwib_json_text__deps: ['$Emval', '$qwibJsonText', '$qwibTextToWasm'],
  qwib_json_text: function (handle) {
    try {
      var text = qwibJsonText(Emval.toValue(handle));
      return text === undefined ? 0 : qwibTextToWasm(text);
    } catch (e) {
      return 0;
    }
  },

  qwib_window_listen__deps: ['$qwibHost', '$qwibTextFromWasm', '$qwibTextToWasm', 'free'],
  qwib_window_listen: function (typePtr) {
    var type = qwibTextFromWasm(typePtr);
    if (qwibHost.windowListeners[type] || typeof window === 'undefined') return;
    qwibHost.windowListeners[type] = function (event) {
      var ptr = qwibTextToWasm(event.type);
      try {
        _qwib_window_event(ptr);
      } finally {
        _free(ptr);
      }
    };
    window.addEventListener(type, qwibHost.windowListeners[type]);
  },

  qwib_window_framed: function () {
    try {
      return window.parent !== window ? 1 : 0;
    } catch (e) {
      return 1;
    }
  },

  qwib_window_has_opener: function () {
    try {
      return window.opener ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },

  // target 0: parent, 1: top, 2: opener. 1 when posted.
  qwib_window_post__deps: ['$qwibTextFromWasm'],
  qwib_window_post: function (target, messagePtr, originPtr) {
    try {
      var win = target === 0 ? window.parent : target === 1 ? window.top : window.opener;
      if (!win || win === window) return 0;
      win.postMessage(JSON.parse(qwibTextFromWasm(messagePtr)), qwibTextFromWasm(originPtr));
      return 1;
    } catch (e) {
      return 0;
    }
  },

  qwib_window_referrer__deps: ['$qwibTextToWasm'],
  qwib_window_referrer: function () {
    return qwibTextToWasm(typeof document !== 'undefined' ? document.referrer || '' : '');
  },

  qwib_window_referrer_origin__deps: ['$qwibTextToWasm'],
  qwib_window_referrer_origin: function () {
    var referrer = typeof document !== 'undefined' ? document.referrer : '';
    if (!referrer) return 0;
    try {
      return qwibTextToWasm(new URL(referrer).origin);
    } catch (e) {
      return 0;
    }
  },

  qwib_window_href__deps: ['$qwibTextToWasm'],
  qwib_window_href: function () {
    return qwibTextToWasm(String(window.location.href));
  },

  qwib_window_query__deps: ['$qwibTextToWasm', '$qwibTextFromWasm'],
  qwib_window_query: function (namePtr) {
    var value = new URLSearchParams(window.location.search).get(qwibTextFromWasm(namePtr));
    return value === null ? 0 : qwibTextToWasm(value);
  },

  qwib_window_reload: function () {
    window.location.reload();
  },

  qwib_window_console_log__deps: ['$qwibTextFromWasm'],
  qwib_window_console_log: function (textPtr) {
    if (typeof console !== 'undefined') console.log(qwibTextFromWasm(textPtr));
  },

  qwib_window_confirm__deps: ['$qwibTextFromWasm'],
  qwib_window_confirm: function (textPtr) {
    try {
      return typeof window.confirm === 'function' && window.confirm(qwibTextFromWasm(textPtr)) ? 1 : 0;
    } catch (e) {
      return 0;
    }
  },
});
