// The HUD of a new and a late-game save, and a stacked set of windows with a confirmation, in the
// host's web view (WebKitGTK under Xvfb), in the default face and in Chinese: the texts stay inside
// their boxes as in Chromium, and the pictures stay in test-results/host/ to be looked at.
import { test } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { GAME_HOST, RESULTS, TEST_TIMEOUT, windowScreenshot, withHost } from "./host_harness.mjs";
import { LATE_GAME_SAVE } from "../e2e/harness.mjs";

const CASES = [
  { name: "new", windows: false },
  { name: "late", save: LATE_GAME_SAVE, windows: true },
  { name: "late-chinese", save: LATE_GAME_SAVE, language: "zh", windows: true },
];

for (const c of CASES) {
  test(`the frame in the host: ${c.name}`, { timeout: TEST_TIMEOUT }, async () => {
    const query = new URLSearchParams({ probe: "frame" });
    if (c.save) query.set("save", JSON.stringify(c.save));
    if (c.language) query.set("language", c.language);
    if (c.windows) query.set("windows", "1");
    await withHost(GAME_HOST, { page: `index.html?${query}` }, async (host, display) => {
      const frame = await host.report("frame");
      await windowScreenshot(display, "Qwib", path.join(RESULTS, `frame-${c.name}.png`));
      assert.deepEqual(frame.planted, { clipped: true, overlap: true, cover: true }, "the measure sees planted faults");
      assert.equal(frame.popcorn === "0", !c.save, `popcorn shows ${frame.popcorn}`);
      assert.ok(frame.hud.count >= 3, JSON.stringify(frame.hud));
      assert.deepEqual(frame.hud.bad, []);
      if (c.windows) {
        assert.ok(frame.windows.count >= 3, JSON.stringify(frame.windows));
        assert.deepEqual(frame.windows.bad, []);
      }
    });
  });
}
