// The invoke channel from the page's side: replies, rejections, a failure entry,
// and what the app's scheme gives the page.
"use strict";

(async function () {
  var results = {};
  results.hostMode = !!channel();
  results.inlineScriptRan = window.inlineScriptRan === true;
  results.inlineHandlerRan = window.inlineHandlerRan === true;
  try {
    (0, eval)("1");
    results.evalBlocked = false;
  } catch (e) {
    results.evalBlocked = true;
  }
  results.state = await settle(invoke("desktop_window_state"));
  results.unknown = await settle(invoke("desktop_window_State"));
  results.badAction = await settle(invoke("desktop_window_action", { action: "explode" }));
  results.earlyFinish = await settle(invoke("desktop_finish_close"));
  results.exportBadName = await settle(invoke("desktop_export_save", { fileName: "x.txt", payload: "p" }));
  results.failure = await settle(invoke("log_runtime_failure", {
    phase: "startup", message: "Error: fixture failure\n    at start (invoke.js:1)" }));

  results.secureContext = window.isSecureContext;
  results.origin = location.origin;
  results.randomUUID = typeof crypto.randomUUID === "function" && /^[0-9a-f-]{36}$/.test(crypto.randomUUID());
  results.locks = !!(navigator.locks && navigator.locks.request);
  localStorage.setItem("fixture-key", "kept");
  results.localStorage = localStorage.getItem("fixture-key") === "kept";
  results.indexedDB = await new Promise(function (resolve) {
    var open = indexedDB.open("fixture-db", 1);
    open.onupgradeneeded = function () { open.result.createObjectStore("s"); };
    open.onsuccess = function () { open.result.close(); resolve(true); };
    open.onerror = function () { resolve(false); };
  });
  var css = await fetch("fixture.js");
  results.fetchType = css.headers.get("content-type");
  var missing = await fetch("missing.js");
  results.missingStatus = missing.status;
  report("invoke", results);
})();
