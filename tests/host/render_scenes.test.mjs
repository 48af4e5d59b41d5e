// The renderer's scenes in the host's web view (WebKitGTK, which has no canvas
// filter and takes the software path) against the same scenes in Chromium (the
// sunflower field with every station among them): both pictures stay in test-results/host/ for review, and they must agree.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import path from "node:path";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { DEADLINE, RENDER_HOST, RESULTS, TEST_TIMEOUT, eventually, windowGeometry, windowScreenshot, withHost } from "./host_harness.mjs";
import { PATIENCE_MS, distDir, drawUntilLoaded, launchBrowser, startServer } from "../e2e/harness.mjs";

const fixtureDir = path.resolve(distDir, "../e2e/render");
// The player's beany turned to hue 200 alone on a plain floor: the turned copy is made from the hat
// sheet's pixels read back in the page, which the host's web view must give as Chromium does.
const TINTED_HAT = "hat-pose:beany:0:1:200";
const TINTED_HAT_BOX = "80x80+620+318";  // around the hat on the bird at (640, 400)
const scenes = ["meadow", "castle", "bridge", "desert-sandstorm", "night", "field-stations", "fight-floor-1",
                "fight-night", "bridge-reeling", "aquarium-shiny", "nest", "workshop", "mine-ores",
                "mine-boss-clock", "mine-collapse", "mine-hand", "hats", TINTED_HAT];
let server;
let browser;

before(async () => {
  server = await startServer({ "/e2e/render": fixtureDir, "/e2e/render/assets": path.join(distDir, "assets") });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function chromiumScene(scene, file) {
  const page = await browser.newPage();
  try {
    await page.setViewportSize({ width: 1280, height: 720 });
    await page.goto(`${server.url}e2e/render/`);
    await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null,
                               { timeout: PATIENCE_MS });
    await drawUntilLoaded(page, scene);
    // As many frames as the host's page draws once its images are in: the cards' fades settle.
    await page.evaluate((s) => { for (let i = 0; i < 60; i++) window.fixture.drawScene(s, false); }, scene);
    await page.locator("#scene").screenshot({ path: file });
  } finally {
    await page.close();
  }
}

// Pixels whose colours differ by more than the fuzz, as a share of the picture (or of the box
// "WxH+X+Y" cut from both).
async function differingShare(a, b, fuzz, box = null) {
  if (box) {
    for (const file of [a, b]) {
      await promisify(execFile)("convert", [file, "-crop", box, "+repage", file.replace(/\.png$/, "-box.png")],
                                { timeout: DEADLINE / 2 });
    }
    a = a.replace(/\.png$/, "-box.png");
    b = b.replace(/\.png$/, "-box.png");
  }
  let text;
  try {
    text = (await promisify(execFile)("compare", ["-metric", "AE", "-fuzz", fuzz, a, b, "null:"],
                                      { timeout: DEADLINE / 2 })).stderr;
  } catch (error) {
    if (error.code !== 1) throw error;  // 1: the pictures differ, which is measured here
    text = error.stderr;
  }
  const [w, h] = box ? box.split("+")[0].split("x").map(Number) : [1280, 720];
  return Number.parseFloat(text) / (w * h);
}

for (const scene of scenes) {
  test(`the ${scene} scene looks the same in the host and in Chromium`, { timeout: TEST_TIMEOUT }, async () => {
    const file = scene.replaceAll(":", "-");
    const hostFile = path.join(RESULTS, `render-${file}-host.png`);
    const chromiumFile = path.join(RESULTS, `render-${file}-chromium.png`);
    await withHost(RENDER_HOST, { page: `index.html#${scene}` }, async (host, display) => {
      const stats = await host.report("drawn", DEADLINE);
      assert.equal(stats.error, undefined, JSON.stringify(stats));
      assert.equal(stats.imagesLoading, 0);
      // The workshop and the birds' play room have no map objects: their canvas commands show they drew.
      if (["workshop", "hats", TINTED_HAT].includes(scene)) assert.ok(stats.commands > 20, JSON.stringify(stats));
      else assert.ok(stats.objectsDrawn > 0);
      await eventually(async () => (await windowGeometry(display, "Qwib"))?.mapped);
      await windowScreenshot(display, "Qwib", hostFile);
    });
    await chromiumScene(scene, chromiumFile);
    // The field's small card texts, drawn at a zoom of 0.6, are smoothed by each engine in its
    // own way (their strokes differ by up to a third in colour); everything else matches closely.
    const share = await differingShare(hostFile, chromiumFile, scene === "field-stations" ? "40%" : "12%");
    assert.ok(share < 0.005, `${(share * 100).toFixed(2)} % of the pixels differ`);
    if (scene === TINTED_HAT) {
      // The turned hat and the head under it: a missing or untinted hat would stand out here.
      const boxShare = await differingShare(hostFile, chromiumFile, "12%", TINTED_HAT_BOX);
      assert.ok(boxShare < 0.01, `${(boxShare * 100).toFixed(2)} % of the hat's box differ`);
    }
  });
}
