// Shared by the host test pages: invoke the host and report to the test on the
// console, which the fixture host writes to standard output.
"use strict";

function channel() {
  return window.qwibShell;
}

function invoke(cmd, args) {
  return channel().invoke(cmd, args || {});
}

function report(name, value) {
  console.log("QWIB-FIXTURE " + name + " " + JSON.stringify(value));
}

function settle(promise) {
  return promise.then(
    function (value) { return { ok: true, value: value }; },
    function (error) {
      return { ok: false, type: typeof error, isError: error instanceof Error,
               text: error instanceof Error ? error.message : String(error) };
    });
}
