// Behaves like the game's close hook: on the host's close event it flushes its
// save once and then asks the host to finish, also when the flush fails.
"use strict";

var closing = false;

function flush() {
  return new Promise(function (resolve) {
    setTimeout(function () {
      localStorage.setItem("fixture-save", "flushed at " + Date.now());
      resolve();
    }, 300);
  });
}

window.addEventListener("qwib-desktop-close-requested", function () {
  report("close-requested", { first: !closing });
  if (closing) return;
  closing = true;
  flush().catch(function () {}).then(function () {
    report("flushed", { save: localStorage.getItem("fixture-save") !== null });
    invoke("desktop_finish_close").catch(function () {});
  });
});

// The event goes to window only.
document.addEventListener("qwib-desktop-close-requested", function () { report("document-got-event", true); });

report("ready", { hostMode: !!channel() });
if (location.search === "?via=action") {
  settle(invoke("desktop_window_action", { action: "close" })).then(function (r) { report("close-action", r); });
}
