// The first visit of each map through its arrow, in Chromium at 1280 x 720 with the
// field bench's late-game save (every station bought), after the page's first gesture:
// the longest main-thread task
// from the press until the slide has ended and 30 more frames were drawn, read from a
// trace of the renderer's main thread. Each route starts in a fresh page on the meadow,
// so every map on it is visited for the first time in that page.
//   node tests/bench/first_visit_bench.mjs [rounds] [--profile]
// --profile prints the functions of most self time over each route's visits.
import { launchBrowser, PATIENCE_MS, startServer } from '../e2e/harness.mjs';
import { endTrace, lateFieldSave, topSelfTime } from './cdp.mjs';
import { goalRow } from './goal.mjs';

const args = process.argv.slice(2);
const profile = args.includes('--profile');
const rounds = Number(args.find((a) => !a.startsWith('--')) ?? 3);
const save = lateFieldSave({
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasUnlockedDesertMap: true,
  desertMapTutorialStage: 'complete',
});
// From the meadow: arrow, the map it leads to, its name.
const routes = [
  [['map-arrow-right', 1, 'sunflower field'], ['map-arrow-right', 2, 'bridge'], ['map-arrow-right', 3, 'castle']],
  [['map-arrow-left', 4, 'nest']],
  [['map-arrow-up', 9, 'desert meadow']],
];

const server = await startServer();
const browser = await launchBrowser();
const longest = new Map();  // map name -> longest task of each round, ms
try {
  for (let round = 0; round < rounds; round++) {
    for (const route of routes) {
      const page = await browser.context.newPage();
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.addInitScript((json) => localStorage.setItem('qwib_save', json), JSON.stringify(save));
      await page.goto(server.url);
      await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
        { timeout: PATIENCE_MS });
      const frames = (n) => page.evaluate((count) => new Promise((done) => {
        let seen = 0;
        const frame = () => (++seen >= count ? done() : requestAnimationFrame(frame));
        requestAnimationFrame(frame);
      }), n);
      await frames(60);  // the meadow's images decoded, its caches built
      // The page's first gesture builds its audio graph in that gesture's task (browsers allow sound
      // only from one): a cost of the first gesture, not of a visit, so it is paid before the visits.
      await page.evaluate(() => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Shift', code: 'ShiftLeft' })));
      await frames(10);
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Tracing.start', {
        transferMode: 'ReturnAsStream',
        traceConfig: { includedCategories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel'] },
      });
      if (profile) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
        await cdp.send('Profiler.start');
      }
      for (const [arrow, map, name] of route) {
        await page.evaluate((label) => console.timeStamp(`visit-start ${label}`), name);
        const pressed = await page.evaluate((id) => {
          const el = document.getElementById(id);
          if (!el) return false;
          el.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
          return true;
        }, arrow);
        if (!pressed) throw new Error(`no ${arrow} on map ${await page.evaluate(() => window.game.currentMap)}`);
        await page.waitForFunction((id) => window.game.currentMap === id &&
          !document.getElementById('map-transition-snapshot'), map, { timeout: PATIENCE_MS, polling: 'raf' });
        await frames(30);
        await page.evaluate((label) => console.timeStamp(`visit-end ${label}`), name);
      }
      if (profile) {
        const { total, top } = topSelfTime((await cdp.send('Profiler.stop')).profile, 15);
        console.log(`CPU profile of the visits to ${route.map((r) => r[2]).join(', ')}: ${total.toFixed(0)} ms sampled`);
        for (const [fn, ms] of top) console.log(`  ${ms.toFixed(1).padStart(8)} ms ${(100 * ms / total).toFixed(1).padStart(5)} %  ${fn}`);
      }
      const events = JSON.parse(await endTrace(cdp)).traceEvents;
      const stamp = (text) => events.find((e) => e.name === 'TimeStamp' && e.args?.data?.message === text);
      for (const [, , name] of route) {
        const start = stamp(`visit-start ${name}`), end = stamp(`visit-end ${name}`);
        // Top-level tasks of the thread that ran the page's script, inside the visit.
        const tasks = events.filter((e) => e.pid === start.pid && e.tid === start.tid && e.ph === 'X' &&
          e.name === 'RunTask' && e.ts >= start.ts && e.ts <= end.ts);
        const ms = Math.max(0, ...tasks.map((e) => e.dur / 1000));
        longest.set(name, [...(longest.get(name) ?? []), ms]);
      }
      await page.close();
    }
  }
} finally {
  await browser.close();
  server.close();
}
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
console.log(`The longest main-thread task of a map's first visit through its arrow, Chromium, 1280 x 720, ` +
  `late-game save, median of ${rounds} rounds (ms; each round's figure in brackets)`);
const castle = median(longest.get('castle'));
for (const [name, runs] of longest) {
  console.log(`${name.padEnd(16)} ${median(runs).toFixed(1).padStart(7)}   [${runs.map((v) => v.toFixed(1)).join(', ')}]`);
}
for (const [name, runs] of longest) {
  const value = median(runs);
  if (name === 'castle') goalRow({ name: 'first visit, castle', value, max: 50 });
  else goalRow({ name: `first visit, ${name}`, value, floor: { name: "castle's", value: castle }, maxRatio: 2, max: 50 });
}
