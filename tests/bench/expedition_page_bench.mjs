// The expedition's fight in Chromium (WebAssembly), on the rig of tests/bench/expedition_rig.h inside
// its bench module with the real map data: the floor that fills with the most enemies filled again
// with new re-roll nonces (median and max over the fills), and one combat step of the game's
// expedition with the parrot fighting that full floor (p50, p95, p99 after a warm-up).
// The page is served cross-origin isolated, so that its clock reads 5 us rather than 100 us.
//   node tests/bench/expedition_page_bench.mjs [fills] [steps] [--profile]
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { topSelfTime } from './cdp.mjs';
import { goalRow } from './goal.mjs';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const profile = process.argv.includes('--profile');
const fills = Number(args[0] ?? 20);
const steps = Number(args[1] ?? 4000);
const GOAL_FILL_MS = 30;
const GOAL_STEP_P95_MS = 0.25;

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
  await page.goto(`${server.url}page/expedition.html`);
  const setUp = await page.evaluate(async () => {
    window.bench = await createQwibExpeditionBench();
    const text = await (await fetch('/assets/initial-map-data.json')).text();
    const error = window.bench.setUpExpedition(text);
    return { error, isolated: self.crossOriginIsolated, ...(error ? {} : window.bench.expeditionFloors()) };
  });
  if (setUp.error) throw new Error(`the expedition rig: ${setUp.error}`);

  // One wasm call per fill and per few hundred steps: the module tiers up as the game's frames do.
  const fill = await page.evaluate((n) => {
    const m = window.bench;
    for (let i = 0; i < 5; i++) m.benchFloorFill();  // warm-up
    const ms = [];
    for (let i = 0; i < n; i++) ms.push(m.benchFloorFill());
    return { ms, enemies: m.floorEnemyCount() };
  }, fills);
  if (fill.ms.some((ms) => ms < 0)) throw new Error('the floor refused its re-roll');

  const runSteps = (n, keep) => page.evaluate(([count, k]) => {
    const m = window.bench;
    for (let done = 0; done < count; done += 100) m.benchCombatSteps(Math.min(100, count - done), k);
  }, [n, keep]);
  const before = await page.evaluate(() => {
    window.bench.startFight();
    return { living: window.bench.livingEnemyCount() };
  });
  await runSteps(600, false);  // warm-up: the parrot reaches the crowd and the crowd the parrot
  const killsBefore = await page.evaluate(() => window.bench.enemiesDefeated());
  let cdp = null;
  if (profile) {
    cdp = await page.context().newCDPSession(page);
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
    await cdp.send('Profiler.start');
  }
  await runSteps(steps, true);
  const profiled = cdp ? (await cdp.send('Profiler.stop')).profile : null;
  const fight = await page.evaluate(() => {
    const m = window.bench;
    return { samples: m.combatStepSamples(), fighting: m.isFighting(), living: m.livingEnemyCount(),
      kills: m.enemiesDefeated() };
  });
  if (!fight.fighting) throw new Error('the fight stopped (the parrot fell or the gate closed)');

  const at = (xs, q) => {
    const s = xs.slice().sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  };
  console.log(`The expedition in Chromium (WebAssembly${setUp.isolated ? ', 5 us clock' : ', 100 us clock'}), ` +
    `floor ${setUp.floor}, the fullest (enemies by floor 1-9: ${setUp.enemiesByFloor.join(' ')})`);
  console.log(`floor fill (re-roll: cleared, planned, ${fill.enemies} live enemies made), ms over ${fills} fills: ` +
    `median ${at(fill.ms, 0.5).toFixed(2)}, max ${Math.max(...fill.ms).toFixed(2)}`);
  console.log(`combat step (dt 1/60), ms over ${steps} steps after 600: p50 ${at(fight.samples, 0.5).toFixed(4)}, ` +
    `p95 ${at(fight.samples, 0.95).toFixed(4)}, p99 ${at(fight.samples, 0.99).toFixed(4)}, ` +
    `max ${Math.max(...fight.samples).toFixed(3)}; living ${before.living} at the start, ${fight.living} at the end, ` +
    `${fight.kills - killsBefore} kills`);
  goalRow({ name: 'expedition floor fill at its cap, median', value: at(fill.ms, 0.5), max: GOAL_FILL_MS });
  goalRow({ name: 'expedition combat step p95', value: at(fight.samples, 0.95), max: GOAL_STEP_P95_MS });
  if (profiled) {
    const { total, top } = topSelfTime(profiled, 20);
    console.log(`CPU profile of the combat steps: ${total.toFixed(0)} ms sampled; most self time:`);
    // wasm-function[i] named from the module's symbol map (index:name per line, \XX for the bytes it escapes).
    const mapFile = path.join(root, 'build/web/bench/qwib_expedition_bench.js.symbols');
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
