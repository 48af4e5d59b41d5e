// The host with the fixture pages: the invoke channel, the failure log, the close
// handshake and its watchdog, and the Steam layer's start-up lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import http from "node:http";
import { FIXTURE_HOST, TEST_TIMEOUT, closeWindow, eventually, windowGeometry, withHost } from "./host_harness.mjs";

const withFixture = (options, body) => withHost(FIXTURE_HOST, options, body);
// Where the page must be the one that closes the window, the watchdog is out of reach.
const NO_WATCHDOG = { QWIB_CLOSE_WATCHDOG_MS: "600000" };

test("invoke round trip from the page", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({}, async (host) => {
    const r = await host.report("invoke");
    assert.equal(r.hostMode, true);
    assert.deepEqual(r.state, { ok: true, value: { fullscreen: false, maximized: false, customChromeSupported: true } });
    // Members arrive in the host's order, not only with the host's values.
    assert.deepEqual(Object.keys(r.state.value), ["fullscreen", "maximized", "customChromeSupported"]);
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

test("calls over the channel's size or depth limit are refused at once, and the host serves on",
  { timeout: TEST_TIMEOUT }, async () => {
    await withFixture({ page: "hostile.html" }, async (host) => {
      const r = await host.report("hostile");
      assert.deepEqual(r.huge, { ok: false, type: "object", isError: true, text: "invoke message too large" });
      // Under the channel's limit: the command's own answer.
      assert.deepEqual(r.large, { ok: false, type: "object", isError: true, text: "invalid_save_export" });
      for (const deep of [r.deep, r.deeper]) assert.equal(deep.ok, false, JSON.stringify(deep));
      assert.equal(r.deep.text, "invoke message nested too deeply");
      assert.deepEqual(r.after, { ok: true, value: { fullscreen: false, maximized: false, customChromeSupported: true } });
      assert.deepEqual(host.lines(/^\[Qwib\] hostile/), [], "no body ran");
    });
  });

test("the main window does not leave the app's pages", { timeout: TEST_TIMEOUT }, async () => {
  // A real server on the loopback interface: only the host's own rule keeps the page from it.
  const requests = [];
  const server = http.createServer((req, res) => {
    requests.push(req.url);
    res.end("<!doctype html><title>away</title>");
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    await withFixture({ page: `navigate.html?port=${server.address().port}` }, async (host) => {
      await host.report("tried");
      // Each refusal is decided before any request could be sent.
      await host.waitForLine(new RegExp(`^refused navigation: ${base}/framed$`));
      await host.waitForLine(new RegExp(`^refused new window: ${base}/popup$`));
      await host.waitForLine(new RegExp(`^refused navigation: ${base}/away$`));
      assert.deepEqual(requests, []);
    });
  } finally {
    server.close();
  }
});

test("frames inside an app page cannot invoke the host", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "frames.html" }, async (host) => {
    const top = await host.report("top");
    assert.deepEqual(top.invoke, { ok: true, value: null });
    // The raw message handler without the channel's secret is refused even in the top frame.
    assert.equal(top.raw.ok, false);
    assert.equal(top.raw.text, "invoke_not_allowed");
    for (const kind of ["same-origin", "sandboxed", "srcdoc", "sandboxed-srcdoc"]) {
      const r = await host.report(`frame-${kind}`);
      assert.equal(r.shell, "undefined", kind);
      assert.deepEqual({ ok: r.raw.ok, text: r.raw.text }, { ok: false, text: "invoke_not_allowed" }, kind);
      if (kind.startsWith("sandboxed")) assert.equal(r.parent.ok, false, kind);
    }
    // No command body ran for a frame.
    assert.deepEqual(host.lines(/^\[Qwib\] /), ["[Qwib] top failed: from the top frame"]);
  });
});

test("a page failure gives one [Qwib] entry", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({}, async (host) => {
    await host.report("invoke");
    const entries = host.stderr.map((l) => l.line);
    const first = entries.findIndex((l) => l.startsWith("[Qwib] "));
    assert.deepEqual(entries.filter((l) => l.startsWith("[Qwib] ")), ["[Qwib] startup failed: Error: fixture failure"]);
    assert.equal(entries[first + 1], "        at start (invoke.js:1)");
  });
});

test("not running Steam is reported and the window opens all the same", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "hang.html" }, async (host, display) => {
    await host.report("ready");
    assert.deepEqual(host.lines(/^\[Steam\]/), [
      "[Steam] Could not initialise (App ID 0): We cannot connect to Steam, steam probably isn't running",
    ]);
    const geometry = await eventually(() => windowGeometry(display, "Qwib"));
    assert.equal(geometry.mapped, true);
  });
});

test("the scripted Steam client starts the session", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "hang.html", env: { QWIB_FAKE_STEAM: "ok" } }, async (host) => {
    await host.report("ready");
    assert.deepEqual(host.lines(/^\[Steam\]/), ["[Steam] Initialised successfully - App ID 0"]);
  });
});

test("a close request lets the page save, then the window closes", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "close.html", env: NO_WATCHDOG }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    await closeWindow(display, "Qwib");
    await closeWindow(display, "Qwib");  // the second request changes nothing
    const flushed = await host.report("flushed");
    assert.equal(flushed.save, true);
    const { code } = await host.waitForExit();
    assert.equal(code, 0);
    assert.equal(host.lines(/QWIB-FIXTURE close-requested/).length, 1);
    assert.equal(host.lines(/document-got-event/).length, 0);
  });
});

test("the title bar's close action goes through the same handshake", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "close.html?via=action", env: NO_WATCHDOG }, async (host) => {
    const action = await host.report("close-action");
    assert.deepEqual(action, { ok: true, value: null });
    await host.report("flushed");
    const { code } = await host.waitForExit();
    assert.equal(code, 0);
  });
});

test("SIGTERM closes through the handshake: the page saves, then the host exits 0", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "close.html", env: NO_WATCHDOG }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    host.proc.kill("SIGTERM");
    assert.deepEqual(await host.report("close-requested"), { first: true });
    assert.equal((await host.report("flushed")).save, true);
    assert.deepEqual(await host.waitForExit(), { code: 0, signal: null });
  });
});

test("a second termination signal during the handshake ends the host at once", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "hang.html", env: NO_WATCHDOG }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    host.proc.kill("SIGHUP");
    await host.report("close-requested");
    host.proc.kill("SIGTERM");
    assert.deepEqual(await host.waitForExit(), { code: null, signal: "SIGTERM" });
  });
});

test("a page that never answers is closed by the watchdog after 6 s", { timeout: TEST_TIMEOUT }, async () => {
  await withFixture({ page: "hang.html" }, async (host, display) => {
    await host.report("ready");
    await eventually(() => windowGeometry(display, "Qwib"));
    const asked = Date.now();
    await closeWindow(display, "Qwib");
    await host.report("close-requested");
    const { code } = await host.waitForExit();
    const took = Date.now() - asked;
    assert.equal(code, 0);
    // The watchdog counts from the request, which came after `asked`: never sooner.
    assert.ok(took >= 6000, `closed after ${took} ms`);
    assert.deepEqual(host.lines(/^\[Qwib\] /), ["[Qwib] close failed: the page did not finish saving in time"]);
  });
});
