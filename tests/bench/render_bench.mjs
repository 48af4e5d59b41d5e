// The renderer's frame in Chromium, through the render fixture: per scene the time to record a
// frame in wasm, to replay its commands in the page, the whole frame including the browser's
// raster (a one-pixel read forces it), and the canvas commands per frame.
//   node tests/bench/render_bench.mjs [frames]
import path from 'node:path';
import { distDir, launchBrowser, startServer } from '../e2e/harness.mjs';

const frames = Number(process.argv[2] ?? 240);
const scenes = ['meadow', 'nest', 'sunflower-field', 'field-stations', 'castle', 'bridge', 'desert-sandstorm', 'night',
  'fight-floor-1', 'fight-night', 'aquarium-full'];
const fixtureDir = path.resolve(distDir, '../e2e/render');
const server = await startServer({ '/e2e/render': fixtureDir, '/e2e/render/assets': path.join(distDir, 'assets') });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.goto(`${server.url}e2e/render/`);
  await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null, { timeout: 30000 });
  const rows = [];
  for (const scene of scenes) {
    // Draw until every image has arrived, then time.
    for (let i = 0; i < 20; i++) {
      const stats = JSON.parse(await page.evaluate((s) => window.fixture.drawScene(s, false), scene));
      await page.waitForLoadState('networkidle');
      if (stats.imagesLoading === 0 && i > 0) break;
    }
    rows.push(JSON.parse(await page.evaluate(([s, n]) => window.fixture.benchmark(s, n, false), [scene, frames])));
  }
  const rebuild = JSON.parse(await page.evaluate((n) => window.fixture.benchmarkStationRebuild(n), 120));
  console.log(`Render frame in Chromium, 1280 x 720, ${frames} frames a scene (ms per frame)`);
  console.log('scene              record  replay  p95 replay   frame  p95 frame  commands');
  for (const r of rows) {
    console.log(`${r.scene.padEnd(17)} ${r.recordMs.toFixed(3).padStart(7)} ${r.replayMs.toFixed(3).padStart(7)} ` +
      `${r.p95ReplayMs.toFixed(3).padStart(11)} ${r.frameMs.toFixed(3).padStart(7)} ${r.p95FrameMs.toFixed(3).padStart(10)} ` +
      `${r.commandsPerFrame.toFixed(0).padStart(9)}`);
  }
  // field-stations is the late-game field at its widest zoom with every station shown.
  console.log(`Station rebuild after a purchase (${rebuild.stations} stations, p95 of ${rebuild.runs}, ms): ` +
    `list ${rebuild.p95ListMs.toFixed(3)}, frame after it ${rebuild.p95FrameAfterRebuildMs.toFixed(3)}, ` +
    `plain frame ${rebuild.p95PlainFrameMs.toFixed(3)}`);
} finally {
  await browser.close();
  server.close();
}
