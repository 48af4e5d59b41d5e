// The host with the fixture pages: the invoke channel, the failure log, the close
// handshake and its watchdog, and the Steam layer's start-up lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import { FIXTURE_HOST, closeWindow, eventually, windowGeometry, withHost } from "./host_harness.mjs";

const withFixture = (options, body) => withHost(FIXTURE_HOST, options, body);
// The close watchdog's delay.
const WATCHDOG_MS = 6000;

test("invoke round trip from the page", { timeout: 90000 }, async () => {
  await withFixture({}, async (host) => {
    const r = await host.report("invoke");
    assert.equal(r.hostMode, true);
    assert.deepEqual(r.state, { ok: true, value: { fullscreen: false, maximized: false, customChromeSupported: true } });
    // Rejections reach the page as errors carrying the host's text.
    assert.deepEqual(r.unknown, { ok: false, type: "object", isError: true,
                                  text: "command desktop_window_State is not a host command" });
    assert.equal(r.badAction.ok, false);
    assert.match(r.badAction.text, /desktop_window_action: argument action/);
    assert.deepEqual(r.earlyFinish, { ok: true, value: null });
    assert.equal(r.exportBadName.text, "invalid_save_export_name");
    // The app's scheme: a secure origin with storage, and the page's own policy.
    assert.equal(r.origin, "qwib://app");
    assert.equal(r.secureContext, true);
    assert.equal(r.localStorage, true);
    assert.equal(r.indexedDB, true);
    assert.equal(r.randomUUID, true);
    assert.equal(r.locks, true);
    assert.equal(r.inlineScriptRan, true);
    assert.equal(r.inlineHandlerRan, false);
    assert.equal(r.evalBlocked, true);
    assert.equal(r.fetchType, "text/javascript; charset=utf-8");
    assert.equal(r.missingStatus, 404);
  });
});

test("the main window does not leave the app's pages", { timeout: 90000 }, async () => {
  await withFixture({ page: "navigate.html" }, async (host) => {
    const r = await host.report("stayed");
    assert.deepEqual(r, { href: "qwib://app/navigate.html", opened: false });
  });
});

test("a page failure gives one [Qwib] entry", { timeout: 90000 }, async () => {
  await withFixture({}, async (host) => {
    await host.report("invoke");
    const entries = host.stderr.map((l) => l.line);
    const first = entries.findIndex((l) => l.startsWith("[Qwib] "));
    assert.deepEqual(entries.filter((l) => l.startsWith("[Qwib] ")), ["[Qwib] startup failed: Error: fixture failure"]);
    assert.equal(entries[first + 1], "        at start (invoke.js:1)");
  });
});

test("not running Steam is reported and the window opens all the same", { timeout: 90000 }, async () => {
  await withFixture({ page: "hang.html" }, async (host, display) => {
    await host.report("ready");
    assert.deepEqual(host.lines(/^\[Steam\]/), [
      "[Steam] Could not initialise (App ID 0): We cannot connect to Steam, steam probably isn't running",
    ]);
    const geometry = await eventually(() => windowGeometry(display, "Qwib"));
    assert.equal(geometry.mapped, true);
  });
});

test("the scripted Steam client starts the session", { timeout: 90000 }, async () => {
  await withFixture({ page: "hang.html", env: { QWIB_FAKE_STEAM: "ok" } }, async (host) => {
    await host.report("ready");
    assert.deepEqual(host.lines(/^\[Steam\]/), ["[Steam] Initialised successfully - App ID 0"]);
  });
});

test("a close request lets the page save, then the window closes", { timeout: 90000 }, async () => {
  await withFixture({ page: "close.html" }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    const asked = Date.now();
    await closeWindow(display, "Qwib");
    await closeWindow(display, "Qwib");  // the second request changes nothing
    const flushed = await host.report("flushed");
    assert.equal(flushed.save, true);
    const { code } = await host.waitForExit();
    assert.equal(code, 0);
    // The watchdog starts after `asked` and waits 6 s: an earlier end was the page's doing.
    assert.ok(Date.now() - asked < WATCHDOG_MS, "closed by the page, not by the watchdog");
    assert.equal(host.lines(/QWIB-FIXTURE close-requested/).length, 1);
    assert.equal(host.lines(/document-got-event/).length, 0);
  });
});

test("the title bar's close action goes through the same handshake", { timeout: 90000 }, async () => {
  await withFixture({ page: "close.html?via=action" }, async (host) => {
    const action = await host.report("close-action");
    assert.deepEqual(action, { ok: true, value: null });
    await host.report("flushed");
    const { code } = await host.waitForExit();
    assert.equal(code, 0);
  });
});

test("a page that never answers is closed by the watchdog after 6 s", { timeout: 90000 }, async () => {
  await withFixture({ page: "hang.html" }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    const asked = Date.now();
    await closeWindow(display, "Qwib");
    await host.report("close-requested");
    assert.ok(await windowGeometry(display, "Qwib"), "the window waits for the page");
    // Gone once the watchdog's time is up, never before it (later on a busy machine;
    // the native close handshake test fixes the delay itself).
    const { code } = await host.waitForExit(60000);
    const took = Date.now() - asked;
    assert.equal(code, 0);
    assert.ok(took >= WATCHDOG_MS, `closed after ${took} ms`);
  });
});
