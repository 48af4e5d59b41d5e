// Tells the itch wrapper page that the game frame has loaded. A classic script
// run once while the head is parsed, before the page's module exists; no globals.
(function () {
  var wrapperOrigin = '@QWIB_PORTAL_WRAPPER_ORIGIN@';
  try {
    if (window.parent === window) return;
    if (new URLSearchParams(window.location.search).get('source') !== 'itch') return;
    var origin = null;
    try {
      origin = document.referrer ? new URL(document.referrer).origin : null;
    } catch (e) {
      origin = null;
    }
    var opaque = origin === null || origin === 'null';
    // A wrapper served from this machine while developing: http, loopback, explicit port.
    var local = !opaque && /^http:\/\/(localhost|127\.0\.0\.1|\[::1\]):\d+$/.test(origin);
    if (!opaque && origin !== wrapperOrigin && !local) return;
    window.parent.postMessage({ type: 'qwib:frame-ready', version: 1 }, opaque ? '*' : origin);
  } catch (e) {
    // The game runs on whether or not the wrapper hears of it.
  }
})();
