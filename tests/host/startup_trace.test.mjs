// The start breakdown of QWIB_TRACE_STARTUP=1: every step of the real host's start, in
// the order it happens, up to the page's first game frame and the summary of what the
// app's scheme served; nothing of it without the variable.
import { test } from "node:test";
import assert from "node:assert/strict";
import { DEADLINE, FIXTURE_HOST, HOST, TEST_TIMEOUT, withHost } from "./host_harness.mjs";

const STEPS = [
  "main entered",
  "Steam started",
  "application context built",
  "GTK initialised",
  "web context created",
  "web view created",
  "window created",
  "start page requested",
  "window shown",
  "first scheme request /index.html",
  "load committed",
  "page: DOMContentLoaded",
  "first game frame",
];

test("the trace shows each step of the start up to the first game frame", { timeout: TEST_TIMEOUT }, async () => {
  await withHost(HOST, { env: { QWIB_TRACE_STARTUP: "1" } }, async (host) => {
    await host.waitForLine(/^\[startup\] fonts: /, 2 * DEADLINE);
    const lines = host.lines(/^\[startup\]/);
    const at = (step) => {
      const line = lines.find((l) => new RegExp(`^\\[startup\\] +[0-9.]+ ms  ${step}( |$)`).test(l));
      assert.ok(line, `no step "${step}" in:\n${lines.join("\n")}`);
      return Number(/([0-9.]+) ms/.exec(line)[1]);
    };
    const times = STEPS.map(at);
    assert.deepEqual([...times].sort((a, b) => a - b), times, lines.join("\n"));
    // The web process is up once its load starts: after the window, before the page's document.
    assert.ok(at("load started \\(web process up\\)") >= at("window shown"), lines.join("\n"));
    assert.ok(at("load started \\(web process up\\)") <= at("page: DOMContentLoaded"), lines.join("\n"));
    // The summary counts what the page fetched: the module, its wasm, its fonts.
    const scheme = lines.find((l) => l.startsWith("[startup] scheme: "));
    assert.match(scheme, /^\[startup\] scheme: (\d+) answers, [0-9.]+ MB, [0-9.]+ ms in the handler/);
    assert.ok(Number(/(\d+) answers/.exec(scheme)[1]) >= 5, scheme);
    assert.match(lines.find((l) => l.startsWith("[startup] fonts: ")), /^\[startup\] fonts: \d+ answers/);
    // Only the first frame ends the trace.
    assert.equal(lines.filter((l) => /first game frame$/.test(l)).length, 1);
  });
});

test("without QWIB_TRACE_STARTUP the host prints no breakdown", { timeout: TEST_TIMEOUT }, async () => {
  await withHost(FIXTURE_HOST, {}, async (host) => {
    await host.report("invoke");
    assert.deepEqual(host.lines(/\[startup\]/), []);
  });
});
