// The sunflower field in the game page, in Chromium at 1280 x 720: a late-game save
// (every station of both trees bought, ten evolutions) on the field at its widest
// zoom, so every base station is shown. Reports the drawn frame (the game's render
// plus a one-pixel read that forces the raster) and the update step, p95 and median.
//   node tests/bench/field_bench.mjs [frames]
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, PATIENCE_MS, startServer } from '../e2e/harness.mjs';

const frames = Number(process.argv[2] ?? 300);
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const ids = [...readFileSync(path.join(root, 'assets/field/stations.def'), 'utf8')
  .matchAll(/^STATION\(\s*\w+,\s*(\w+),/gm)].map((m) => m[1]);
const save = {
  saveVersion: 14,
  resources: { popcorn: 1e40, goldenFeathers: 1e25, sunflowerSeeds: 1e45, monetariaMoneta: 1e12 },
  playTime: 3.6e6,
  rebirthCount: 400,
  evolutionCount: 10,
  goldenCascadeBestReqwib: 1e20,
  sunflowerUpgrades: Object.fromEntries(ids.map((id) => [id, 1])),
  hasSeenDesertMapIntro: true,
  hasSeenSeedTab: true,
  hasSatOnSunflowerMachine: true,
};

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.addInitScript((json) => {
    if (sessionStorage.getItem('qwib_bench_seeded')) return;
    sessionStorage.setItem('qwib_bench_seeded', '1');
    localStorage.setItem('qwib_save', json);
  }, JSON.stringify(save));
  await page.goto(server.url);
  await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
    { timeout: PATIENCE_MS });
  await page.evaluate(() => document.getElementById('map-arrow-right')
    .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true })));
  await page.waitForFunction(() => {
    const s = JSON.parse(window.render_game_to_text());
    return s.map.id === 1 && !s.modes.isTransitioning;
  }, null, { timeout: PATIENCE_MS });
  // Out to the widest zoom, over the middle of the canvas.
  const box = await page.locator('#game-canvas').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 30; i++) await page.mouse.wheel(0, 400);
  await page.evaluate(() => window.advanceTime(2000));
  const shown = await page.evaluate(() => JSON.parse(window.render_game_to_text()));
  const r = await page.evaluate((n) => {
    const game = window.game;
    const canvas = document.getElementById('game-canvas');
    const ctx = canvas.getContext('2d');
    const at = (v, q) => [...v].sort((a, b) => a - b)[Math.floor(q * (v.length - 1))];
    for (let i = 0; i < 60; i++) game.render();
    const frame = [];
    for (let i = 0; i < n; i++) {
      const t0 = performance.now();
      game.render();
      ctx.getImageData(0, 0, 1, 1);
      frame.push(performance.now() - t0);
    }
    for (let i = 0; i < 2000; i++) game.update(0.016);
    // Steps in groups of 20: the clock's grain is coarser than one step.
    const step = [];
    for (let i = 0; i < 500; i++) {
      const t0 = performance.now();
      for (let k = 0; k < 20; k++) game.update(0.016);
      step.push((performance.now() - t0) / 20);
    }
    // The median beside the p95: on a shared machine the p95 mostly measures the other load.
    return { frameP95: at(frame, 0.95), frameP50: at(frame, 0.5), stepP95: at(step, 0.95), stepP50: at(step, 0.5) };
  }, frames);
  console.log(`The late-game sunflower field in Chromium, 1280 x 720, zoom ${shown.camera.zoom}, ` +
    `${shown.sunflowerField.stations.length} stations shown (ms)`);
  console.log(`frame p95 ${r.frameP95.toFixed(3)} (median ${r.frameP50.toFixed(3)})   ` +
    `update step p95 ${r.stepP95.toFixed(4)} (median ${r.stepP50.toFixed(4)})`);
} finally {
  await browser.close();
  server.close();
}
