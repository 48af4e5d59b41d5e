// A cold start of the page in `make bench`: a fresh Chromium profile per run, navigation to the
// first game frame, next to a blank page that fetches and instantiates the same .wasm (its floor,
// measured run by run in the same browser build); and what the page fetched before that frame:
// bytes (uncompressed) and sound files. Also the .wasm's own size.
//   node tests/bench/cold_start_bench.mjs [runs]
import { statSync } from 'node:fs';
import path from 'node:path';
import { distDir, launchBrowser, startServer } from '../e2e/harness.mjs';
import { firstFrameProbe, median } from './first_frame_probe.mjs';
import { goalRow } from './goal.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const runs = Number(process.argv[2] ?? 5);
const DEADLINE = 300000;
const MB = 1e6;

// Navigation -> first game frame, and every fetch the page started before that frame was on screen.
async function gameRun(url) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.addInitScript(firstFrameProbe);
    await page.goto(url);
    await page.waitForFunction(() => window.qwibFirstGameFrameMs !== undefined, null, { timeout: DEADLINE });
    return await page.evaluate(() => {
      const shownAt = window.qwibFirstFrameShownAt;
      const before = performance.getEntriesByType('resource').filter((e) => e.startTime < shownAt);
      const [document] = performance.getEntriesByType('navigation');
      return {
        ms: window.qwibFirstGameFrameMs,
        bytes: document.decodedBodySize + before.reduce((sum, e) => sum + e.decodedBodySize, 0),
        requests: before.length + 1,
        sounds: before.filter((e) => /\/sounds\//.test(e.name)).map((e) => new URL(e.name).pathname),
      };
    });
  } finally {
    await browser.close();
  }
}

async function blankRun(url) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.qwibInstantiatedMs !== undefined, null, { timeout: DEADLINE });
    return await page.evaluate(() => window.qwibInstantiatedMs);
  } finally {
    await browser.close();
  }
}

// The two alternate run by run, so that a change in the machine's load falls on both.
const server = await startServer({ '/floor': path.join(root, 'tests/bench/page') });
const game = [];
const blank = [];
try {
  for (let i = 0; i < runs; ++i) {
    game.push(await gameRun(server.url));
    blank.push(await blankRun(`${server.url}floor/wasm_only.html`));
  }
} finally {
  server.close();
}

const ms = (v) => `${v.toFixed(0)} ms`;
const gameMs = game.map((r) => r.ms);
console.log(`Cold start in Chromium, a fresh profile each run, ${runs} runs each (median)`);
console.log(`  the game, navigation -> first game frame: ${gameMs.map(ms).join(', ')}`);
console.log(`  a blank page, navigation -> the same .wasm instantiated: ${blank.map(ms).join(', ')}`);
const fetched = median(game.map((r) => r.bytes));
const sounds = game.flatMap((r) => r.sounds);
console.log(`  fetched before the first frame: ${game.map((r) => `${(r.bytes / MB).toFixed(2)} MB in ${r.requests}`).join(', ')}` +
  (sounds.length ? `; sound files: ${[...new Set(sounds)].join(', ')}` : ''));
goalRow({ name: 'navigation to first frame', value: median(gameMs),
  floor: { name: 'blank page instantiating the same .wasm', value: median(blank) }, maxRatio: 1.5 });
goalRow({ name: 'fetched before the first frame', value: fetched / MB, unit: 'MB', max: 3 });
goalRow({ name: 'sound files fetched before the first frame (all runs)', value: sounds.length, unit: 'files', max: 0 });
goalRow({ name: '.wasm size', value: statSync(path.join(distDir, 'assets/qwib.wasm')).size / MB, unit: 'MB', max: 2.5 });
