// The top frame of an app page: its channel answers, the raw message handler without
// the channel's secret does not.
"use strict";

(async function () {
  var r = {};
  r.invoke = await settle(invoke("log_runtime_failure", { phase: "top", message: "from the top frame" }));
  r.raw = await settle(window.webkit.messageHandlers.qwib.postMessage(JSON.stringify({
    cmd: "log_runtime_failure", args: { phase: "top", message: "raw" } })));
  report("top", r);
})();
