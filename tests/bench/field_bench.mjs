// The sunflower field in the game page, in Chromium at 1280 x 720: a late-game save
// (every station of both trees bought, ten evolutions) on the field at its widest
// zoom, so every base station is shown, against the meadow at its widest zoom in the
// same page. Reports the drawn frame (the game's render plus a one-pixel read that
// forces the raster) and the update step, p95 and median, and the canvas commands of
// one frame (method calls and property sets on every 2D context).
//   node tests/bench/field_bench.mjs [frames] [--profile]
// --profile adds a CPU profile of the field's frames: the functions of most self time.
import { launchBrowser, PATIENCE_MS, startServer } from '../e2e/harness.mjs';
import { installCanvasCommandCounter, lateFieldSave, topSelfTime } from './cdp.mjs';
import { goalRow } from './goal.mjs';

const args = process.argv.slice(2);
const profile = args.includes('--profile');
const frames = Number(args.find((a) => !a.startsWith('--')) ?? 300);
const save = lateFieldSave();

// Out to the widest zoom, over the middle of the canvas.
async function widestZoom(page) {
  const box = await page.locator('#game-canvas').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  for (let i = 0; i < 30; i++) await page.mouse.wheel(0, 400);
  await page.evaluate(() => window.advanceTime(2000));
}

const framesIn = (page, n) => page.evaluate((count) => {
  const game = window.game;
  const ctx = document.getElementById('game-canvas').getContext('2d');
  for (let i = 0; i < 60; i++) game.render();
  const frame = [];
  for (let i = 0; i < count; i++) {
    const t0 = performance.now();
    game.render();
    ctx.getImageData(0, 0, 1, 1);
    frame.push(performance.now() - t0);
  }
  return frame;
}, n);

// Frame and step times, then the commands of one frame.
async function measure(page, n) {
  const frame = await framesIn(page, n);
  await installCanvasCommandCounter(page);
  return page.evaluate((frameTimes) => {
    const game = window.game;
    const at = (v, q) => [...v].sort((a, b) => a - b)[Math.floor(q * (v.length - 1))];
    for (let i = 0; i < 2000; i++) game.update(0.016);
    // Steps in groups of 20: the clock's grain is coarser than one step.
    const step = [];
    for (let i = 0; i < 500; i++) {
      const t0 = performance.now();
      for (let k = 0; k < 20; k++) game.update(0.016);
      step.push((performance.now() - t0) / 20);
    }
    const counts = window.qwibCountCanvasCommands(() => game.render());
    // The median beside the p95: on a shared machine the p95 mostly measures the other load.
    return {
      frameP95: at(frameTimes, 0.95), frameP50: at(frameTimes, 0.5), stepP95: at(step, 0.95), stepP50: at(step, 0.5),
      calls: counts.calls, sets: counts.sets,
    };
  }, frame);
}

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
  await widestZoom(page);
  const meadow = await measure(page, frames);

  await page.evaluate(() => document.getElementById('map-arrow-right')
    .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true })));
  await page.waitForFunction(() => {
    const s = JSON.parse(window.render_game_to_text());
    return s.map.id === 1 && !s.modes.isTransitioning;
  }, null, { timeout: PATIENCE_MS });
  await widestZoom(page);
  const shown = await page.evaluate(() => JSON.parse(window.render_game_to_text()));
  const r = await measure(page, frames);
  let profiled = null;
  if (profile) {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
    await framesIn(page, frames);
    profiled = (await cdp.send('Profiler.stop')).profile;
  }

  console.log(`The late-game sunflower field in Chromium, 1280 x 720, zoom ${shown.camera.zoom}, ` +
    `${shown.sunflowerField.stations.length} stations shown (ms)`);
  for (const [name, m] of [['field', r], ['meadow', meadow]]) {
    console.log(`${name.padEnd(7)} frame p95 ${m.frameP95.toFixed(3)} (median ${m.frameP50.toFixed(3)})   ` +
      `update step p95 ${m.stepP95.toFixed(4)} (median ${m.stepP50.toFixed(4)})   ` +
      `canvas commands ${m.calls + m.sets} (${m.calls} calls, ${m.sets} state sets)`);
  }
  goalRow({ name: 'field frame p95', value: r.frameP95, floor: { name: "meadow's p95", value: meadow.frameP95 },
    maxRatio: 2, max: 4 });
  goalRow({ name: 'field canvas commands a frame', value: r.calls + r.sets, unit: 'commands', max: 400 });
  if (profiled) {
    const { total, top } = topSelfTime(profiled, 20);
    console.log(`CPU profile of the field's frames: ${total.toFixed(0)} ms sampled; most self time:`);
    for (const [name, ms] of top) console.log(`  ${ms.toFixed(1).padStart(8)} ms ${(100 * ms / total).toFixed(1).padStart(5)} %  ${name}`);
  }
} finally {
  await browser.close();
  server.close();
}
