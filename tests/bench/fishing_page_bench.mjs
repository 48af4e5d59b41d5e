// Fishing in Chromium (WebAssembly), on the rig of tests/bench/fishing_rig.h inside its bench module:
// a mid-game angler with the Basic Lure builds the catch pool (the fishing window's chance preview)
// and makes one catch, many times over (p50, p95, p99 per pair after a warm-up).
// The page is served cross-origin isolated, so that its clock reads 5 us rather than 100 us.
//   node tests/bench/fishing_page_bench.mjs [pairs] [--profile]
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { topSelfTime } from './cdp.mjs';
import { goalRow } from './goal.mjs';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const profile = process.argv.includes('--profile');
const pairs = Number(args[0] ?? 5000);
const GOAL_PAIR_US = 100;

const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.route(`${server.url}**`, async (route) => {
    const response = await route.fetch();
    await route.fulfill({
      response,
      headers: { ...response.headers(), 'cross-origin-opener-policy': 'same-origin',
        'cross-origin-embedder-policy': 'require-corp' },
    });
  });
  await page.goto(`${server.url}page/fishing.html`);
  const setUp = await page.evaluate(async () => {
    window.bench = await createQwibFishingBench();
    return { isolated: self.crossOriginIsolated, ...window.bench.setUpFishing() };
  });
  if (setUp.progression === 0) throw new Error('the rig has no progression fish: the lure would do nothing');

  // One wasm call per few hundred pairs: the module tiers up as the game's frames do.
  const runPairs = (n, keep) => page.evaluate(([count, k]) => {
    let landed = 0;
    for (let done = 0; done < count; done += 200) landed += window.bench.benchPoolAndCatch(Math.min(200, count - done), k);
    return landed;
  }, [n, keep]);
  await runPairs(1000, false);  // warm-up
  let cdp = null;
  if (profile) {
    cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  const landed = await runPairs(pairs, true);
  const profiled = cdp ? (await cdp.send('Profiler.stop')).profile : null;
  if (landed !== pairs) throw new Error(`only ${landed} of ${pairs} casts landed a fish`);
  const us = (await page.evaluate(() => window.bench.poolAndCatchSamples())).map((ms) => ms * 1000);

  const at = (xs, q) => {
    const s = xs.slice().sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  };
  const mean = us.reduce((a, b) => a + b, 0) / us.length;
  console.log(`Fishing in Chromium (WebAssembly${setUp.isolated ? ', 5 us clock' : ', 100 us clock'}), ` +
    `mid-game angler with the Basic Lure: ${setUp.candidates} species in the pool, ` +
    `${setUp.progression} progression fish`);
  console.log(`pool plus one catch, us over ${pairs} pairs after 1000: p50 ${at(us, 0.5).toFixed(1)}, ` +
    `p95 ${at(us, 0.95).toFixed(1)}, p99 ${at(us, 0.99).toFixed(1)}, mean ${mean.toFixed(1)}, ` +
    `max ${Math.max(...us).toFixed(0)}`);
  goalRow({ name: 'fishing pool plus one catch with the Basic Lure, p50', value: at(us, 0.5), unit: 'us',
    max: GOAL_PAIR_US });
  goalRow({ name: 'fishing pool plus one catch with the Basic Lure, p95', value: at(us, 0.95), unit: 'us',
    max: GOAL_PAIR_US });
  if (profiled) {
    const { total, top } = topSelfTime(profiled, 20);
    console.log(`CPU profile of the pairs: ${total.toFixed(0)} ms sampled; most self time:`);
    // wasm-function[i] named from the module's symbol map (index:name per line, \XX for the bytes it escapes).
    const mapFile = path.join(root, 'build/web/bench/qwib_fishing_bench.js.symbols');
    const names = new Map(existsSync(mapFile) ? readFileSync(mapFile, 'utf8').split('\n').filter(Boolean)
      .map((line) => [line.slice(0, line.indexOf(':')),
        line.slice(line.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (m, h) => String.fromCharCode(parseInt(h, 16)))])
      : []);
    for (const [name, ms] of top) {
      const shown = name.replace(/wasm-function\[(\d+)\].*/, (m, i) => names.get(i) ?? m);
      console.log(`  ${ms.toFixed(1).padStart(8)} ms  ${shown.slice(0, 140)}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
