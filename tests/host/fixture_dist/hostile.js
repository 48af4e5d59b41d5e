// Invoke calls far over the host's limits, each answered before the next is sent, then an
// ordinary call: the host must answer them all and go on serving.
"use strict";

function nested(depth) {
  var value = "leaf";
  for (var i = 0; i < depth; i++) value = [value];
  return value;
}

(async function () {
  var MiB = 1024 * 1024;
  var calls = {
    huge: ["log_runtime_failure", { phase: "hostile", message: "x".repeat(17 * MiB) }],
    large: ["desktop_export_save", { fileName: "hostile.qwib", payload: "x".repeat(15 * MiB) }],
    deep: ["log_runtime_failure", { phase: "hostile", message: nested(10000) }],
    deeper: ["log_runtime_failure", { phase: "hostile", message: nested(100000) }],
  };
  var results = {};
  for (var name in calls) {
    results[name] = await settle(invoke(calls[name][0], calls[name][1]));
    report("answered", name);
  }
  results.after = await settle(invoke("desktop_window_state"));
  report("hostile", results);
})();
