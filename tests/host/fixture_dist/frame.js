// Inside a frame of an app page: the host's commands stay out of reach, through
// the channel object, the raw message handler and the parent's channel alike.
"use strict";

(async function (kind) {
  var r = { shell: typeof window.qwibShell };
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.qwib;
  r.raw = handler ? await settle(Promise.resolve().then(function () {
    return handler.postMessage(JSON.stringify({ cmd: "log_runtime_failure", args: { phase: "frame", message: kind } }));
  })) : "no handler";
  if (kind.indexOf("sandboxed") === 0) {
    r.parent = await settle(Promise.resolve().then(function () {
      return window.parent.qwibShell.invoke("log_runtime_failure", { phase: "frame", message: kind + " via parent" });
    }));
  }
  report("frame-" + kind, r);
})(document.currentScript.dataset.kind || location.search.slice(1));
