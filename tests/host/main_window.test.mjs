// The host with the real page: window "main" at its configured size, showing the
// embedded page. The screenshot stays in test-results/ as an artifact.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { DEADLINE, HOST, RESULTS, TEST_TIMEOUT, closeWindow, eventually, windowGeometry, windowScreenshot, withHost } from "./host_harness.mjs";

// The picture's colours on a coarse grid of samples (nearest pixels, no blending).
async function samples(file) {
  const { stdout } = await promisify(execFile)("convert", [file, "-sample", "32x18!", "-depth", "8", "txt:-"],
                                               { timeout: DEADLINE / 2 });
  return [...stdout.matchAll(/#([0-9A-F]{6})\b/gi)].map((m) => m[1].toUpperCase());
}

const LOADING_BACKGROUND = "1D1A2B";
const luminance = (hex) => {
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(hex.slice(i, i + 2), 16));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};

// What only the drawn world gives: the loading screen gone, many colours (the blank
// view, the loading screen and the failure overlay have a handful each), and mostly
// light ones (the loading screen and the failure overlay are dark all over).
function showsTheGame(colours) {
  const sorted = colours.map(luminance).sort((a, b) => a - b);
  return colours.filter((c) => c === LOADING_BACKGROUND).length < colours.length / 10 &&
         new Set(colours).size >= 12 && sorted[Math.floor(sorted.length / 2)] > 60;
}

test("main opens at 1280 x 720 showing the game, and a close lets the game save first", { timeout: TEST_TIMEOUT }, async () => {
  // The watchdog put out of reach: on a busy machine the page may need more than its 6 s to save.
  await withHost(HOST, { env: { QWIB_CLOSE_WATCHDOG_MS: "600000" } }, async (host, display) => {
    const geometry = await eventually(async () => {
      const g = await windowGeometry(display, "Qwib");
      return g && g.mapped ? g : null;
    });
    assert.equal(geometry.width, 1280);
    assert.equal(geometry.height, 720);
    // The page loads at the machine's pace: the picture is taken again until it shows the world.
    const file = path.join(RESULTS, "main-window.png");
    let last = [];
    try {
      await eventually(async () => {
        await windowScreenshot(display, "Qwib", file);
        last = await samples(file);
        return showsTheGame(last);
      }, 2 * DEADLINE, 500);
    } catch (e) {
      assert.fail(`the window never showed the game (last samples: ${[...new Set(last)].slice(0, 12).join(" ")})`);
    }
    assert.equal(host.proc.exitCode, null, host.output());
    // The game saves on the close request and then lets the window go itself: the
    // watchdog would have left its failure entry.
    await closeWindow(display, "Qwib");
    const { code } = await host.waitForExit();
    assert.equal(code, 0, host.output());
    assert.deepEqual(host.lines(/^\[Qwib\] close failed/), [], "closed by the watchdog, not by the page");
  });
});
