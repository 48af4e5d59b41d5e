// Eight birds of the room in turned (tinted) hats against the same eight bareheaded, through the
// render fixture in Chromium at 1280 x 720: the hats' share of a drawn frame (record, replay and the
// raster a one-pixel read forces). The scenes alternate in rounds, so a busy machine slows both alike.
//   node tests/bench/hats_frame_bench.mjs [frames]
import path from 'node:path';
import { distDir, launchBrowser, PATIENCE_MS, startServer } from '../e2e/harness.mjs';
import { goalRow } from './goal.mjs';

const frames = Number(process.argv[2] ?? 240);
const ROUNDS = 5;
const GOAL_EXTRA_MS = 0.2;
const fixtureDir = path.resolve(distDir, '../e2e/render');
const server = await startServer({ '/e2e/render': fixtureDir, '/e2e/render/assets': path.join(distDir, 'assets') });
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.goto(`${server.url}e2e/render/`);
  await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null,
    { timeout: PATIENCE_MS });
  const scenes = ['birds-8-hatted', 'birds-8-bare'];
  for (const scene of scenes) {
    await page.waitForFunction((s) => JSON.parse(window.fixture.drawScene(s, false)).imagesLoading === 0, scene,
      { timeout: PATIENCE_MS, polling: 100 });
  }
  const rows = { 'birds-8-hatted': [], 'birds-8-bare': [] };
  for (let r = 0; r < ROUNDS; r++) {
    for (const scene of scenes) {
      rows[scene].push(JSON.parse(await page.evaluate(([s, n]) => window.fixture.benchmark(s, n, false), [scene, frames])));
    }
  }
  // The median round of each scene, by its mean frame.
  const median = (list) => [...list].sort((a, b) => a.frameMs - b.frameMs)[Math.floor(list.length / 2)];
  const hatted = median(rows['birds-8-hatted']);
  const bare = median(rows['birds-8-bare']);
  console.log(`Eight birds in tinted hats, ${frames} frames x ${ROUNDS} rounds (ms per frame, median round)`);
  for (const r of [hatted, bare]) {
    console.log(`  ${r.scene.padEnd(15)} frame ${r.frameMs.toFixed(3)}  p95 ${r.p95FrameMs.toFixed(3)}  ` +
      `record ${r.recordMs.toFixed(3)}  replay ${r.replayMs.toFixed(3)}  commands ${r.commandsPerFrame.toFixed(0)}`);
  }
  goalRow({ name: 'frame with 8 hatted, tinted birds, more than none', value: hatted.frameMs - bare.frameMs,
    max: GOAL_EXTRA_MS });
} finally {
  await browser.close();
  server.close();
}
