// The host with the real page: window "main" at its configured size, showing the
// embedded page. The screenshot stays in test-results/ as an artifact.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { HOST, RESULTS, closeWindow, eventually, windowGeometry, windowScreenshot, withHost } from "./host_harness.mjs";

async function pixel(file, x, y) {
  const { stdout } = await promisify(execFile)("convert", [file, "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"],
                                               { timeout: 15000 });
  return /#[0-9A-F]{6}/i.exec(stdout)[0].toUpperCase();
}

test("main opens at 1280 x 720 showing the game, and a close lets the game save first", { timeout: 90000 }, async () => {
  await withHost(HOST, {}, async (host, display) => {
    const geometry = await eventually(async () => {
      const g = await windowGeometry(display, "Qwib");
      return g && g.mapped ? g : null;
    });
    assert.equal(geometry.width, 1280);
    assert.equal(geometry.height, 720);
    // Give the page a moment to draw before the picture is taken.
    await new Promise((r) => setTimeout(r, 2000));
    const file = path.join(RESULTS, "main-window.png");
    await windowScreenshot(display, "Qwib", file);
    // An empty web view is white and the bare screen black: the page drew the window.
    const centre = await pixel(file, 640, 360);
    assert.notEqual(centre, "#FFFFFF", "the web view shows no page");
    assert.notEqual(centre, "#000000", "no window at the centre");
    assert.equal(host.proc.exitCode, null, host.output());
    // The game saves on the close request and then lets the window go, well before the watchdog.
    const asked = Date.now();
    await closeWindow(display, "Qwib");
    const { code } = await host.waitForExit(5000);
    assert.equal(code, 0, host.output());
    assert.ok(Date.now() - asked < 3000, "closed by the page, not by the watchdog");
  });
});
