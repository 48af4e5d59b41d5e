// The page half of the game step and save benchmarks, in WebAssembly inside
// Chromium: one update step and one logic tick of the game on a new state and on
// the late-game state of tests/bench/late_game_state.cpp (reported per step), and
// the normalise + encode round of that state's save (reported per run).
//   node tests/bench/game_step_page_bench.mjs
import path from 'node:path';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');

// The late-game save text and the save round's timings, from the bench module.
async function saveBench(page, url) {
  await page.goto(`${url}page/state.html`);
  return page.evaluate(async () => {
    const module = await createQwibStateBench();
    module.benchNormaliseEncode();  // warm-up
    const runs = [];
    for (let i = 0; i < 10; i++) runs.push(module.benchNormaliseEncode());
    const mean = (key) => runs.reduce((sum, r) => sum + r[key], 0) / runs.length;
    return { text: module.lateGameSaveText(), loadMs: mean('loadMs'), encodeMs: mean('encodeMs'),
      textBytes: runs[0].textBytes };
  });
}

async function measure(page) {
  return page.evaluate(() => {
    const game = window.game;
    for (let i = 0; i < 2000; i++) game.update(0.016);  // warm up
    const steps = 20000;
    let t0 = performance.now();
    for (let i = 0; i < steps; i++) game.update(0.016);
    const stepNs = ((performance.now() - t0) * 1e6) / steps;
    // advanceTime(1000) runs 60 ticks of one 0.016 s step each, then draws once.
    const calls = 50;
    const before = game.logicFrame;
    t0 = performance.now();
    for (let i = 0; i < calls; i++) window.advanceTime(1000);
    const ticks = calls * 60;
    return { stepNs, tickNs: ((performance.now() - t0) * 1e6) / ticks, stepsPerTick: (game.logicFrame - before) / ticks };
  });
}

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
    { timeout: 30000 });
}

const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const save = await saveBench(page, server.url);
  await openGame(page, server.url);
  const fresh = await measure(page);
  await page.evaluate((text) => localStorage.setItem('qwib_save', text), save.text);
  await page.reload();
  await openGame(page, server.url);
  const late = await measure(page);
  console.log('The game step in Chromium (WebAssembly), ns per step; a 60 Hz tick is one step');
  console.log('state        update step   tick (incl. autosave share)   steps/tick');
  for (const [name, r] of [['new state', fresh], ['late game', late]]) {
    console.log(`${name.padEnd(12)} ${r.stepNs.toFixed(0).padStart(11)}   ${r.tickNs.toFixed(0).padStart(27)}   ${r.stepsPerTick.toFixed(2).padStart(10)}`);
  }
  console.log(`The late-game save (${(save.textBytes / 1024).toFixed(0)} KiB of save text) in Chromium, ms per run`);
  console.log(`load + normalise ${save.loadMs.toFixed(1)}   encode ${save.encodeMs.toFixed(1)}   both ${(save.loadMs + save.encodeMs).toFixed(1)}`);
} finally {
  await browser.close();
  server.close();
}
