// The economy in Chromium on the late-game state of tests/bench/late_game_state.cpp:
//  - popcorn awards and the multiplier chain per step (from the step's cache and
//    evaluated afresh), timed in the economy bench module on the native bench's rig;
//  - the catch-up at load after eight hours away in the real page (timed-buff shift,
//    offline earnings, the first step after them), read from the profiler's snapshot
//    (Ctrl+B, then Ctrl+Shift+B writes it to the console), with the page's logic tick.
//   node tests/bench/economy_page_bench.mjs [loads]
import path from 'node:path';
import { launchBrowser, stageStorage, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const loads = Number(process.argv[2] ?? 5);
const AWAY_MS = 8 * 3600e3;
const GOAL_MS = 50;

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function moduleFigures(page, url) {
  await page.goto(`${url}page/economy.html`);
  return page.evaluate(async () => {
    const m = await createQwibEconomyBench();
    const med = (f, n) => {
      const runs = [];
      for (let i = 0; i < n; i++) runs.push(f());
      return runs.sort((a, b) => a - b)[Math.floor(n / 2)];
    };
    m.benchPopcornAward(20000);  // warm-up
    m.benchMultiplier(true, 100000);
    m.benchMultiplier(false, 5000);
    m.benchEightHourCatchUp();
    return {
      awardNs: med(() => m.benchPopcornAward(50000), 7),
      cachedNs: med(() => m.benchMultiplier(true, 1000000), 7),
      freshNs: med(() => m.benchMultiplier(false, 20000), 7),
      fakeCatchUpMs: med(() => m.benchEightHourCatchUp(), 5),
    };
  });
}

async function saveTextAt(page, lastActiveAt) {
  return page.evaluate(async (at) => (await createQwibEconomyBench()).lateGameSaveTextAt(at), lastActiveAt);
}

// One load of the real page with the save last active eight hours ago; the snapshot
// taken after a second of ticks.
async function loadOnce(browser, url, text) {
  const page = await browser.context.newPage();
  try {
    const written = new Promise((resolve, reject) => {
      const deadline = setTimeout(() => reject(new Error('the page wrote no profiler snapshot')), 60000);
      page.on('console', (msg) => {
        try {
          const value = JSON.parse(msg.text());
          if (value && value.windowMs === 10000) {
            clearTimeout(deadline);
            resolve(value);
          }
        } catch {
          // not a snapshot
        }
      });
    });
    await stageStorage(page, { qwib_save: text });
    await page.goto(url);
    await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
      { timeout: 60000 });
    await page.keyboard.press('Control+KeyB');
    const from = await page.evaluate(() => window.game.logicFrame);
    await page.waitForFunction((f) => window.game.logicFrame >= f + 60, from, { timeout: 60000 });
    await page.keyboard.press('Control+Shift+KeyB');
    const snapshot = await written;
    if (!snapshot.catchUp || snapshot.catchUp.totalMs === null) throw new Error('the snapshot has no catch-up');
    return snapshot;
  } finally {
    await page.close();
  }
}

const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  const m = await moduleFigures(page, server.url);
  const snapshots = [];
  for (let i = 0; i < loads; i++) {
    const text = await saveTextAt(page, Date.now() - AWAY_MS);
    snapshots.push(await loadOnce(browser, server.url, text));
  }
  const c = (key) => median(snapshots.map((s) => s.catchUp[key]));
  const total = c('totalMs');
  console.log('The economy in Chromium (WebAssembly), late-game state');
  console.log('benchmark                                   time');
  console.log(`popcorn award                         ${m.awardNs.toFixed(0).padStart(8)} ns  (${(1e9 / m.awardNs / 1e6).toFixed(2)} M awards/s)`);
  console.log(`multiplier per step, cached           ${m.cachedNs.toFixed(1).padStart(8)} ns`);
  console.log(`multiplier per step, evaluated        ${m.freshNs.toFixed(0).padStart(8)} ns`);
  console.log(`8-hour catch-up at load, fake page    ${m.fakeCatchUpMs.toFixed(1).padStart(8)} ms  (whole load and first step)`);
  console.log(`8-hour catch-up in the page (median of ${loads} loads, away ${(c('awaySeconds') / 3600).toFixed(2)} h):`);
  console.log(`  timed-buff shift                    ${c('timedBuffShiftMs').toFixed(3).padStart(8)} ms`);
  console.log(`  offline earnings                    ${c('offlineEarningsMs').toFixed(3).padStart(8)} ms`);
  console.log(`  first step after                    ${c('firstTickMs').toFixed(3).padStart(8)} ms`);
  console.log(`  total                               ${total.toFixed(3).padStart(8)} ms (goal: at most ${GOAL_MS} ms) ${total <= GOAL_MS ? 'met' : 'NOT met'}`);
  const logic = median(snapshots.map((s) => s.logic.avg));
  const logicP95 = median(snapshots.map((s) => s.logic.p95));
  console.log(`page logic tick after the load        ${logic.toFixed(3).padStart(8)} ms avg, ${logicP95.toFixed(3)} ms p95`);
} finally {
  await browser.close();
  server.close();
}
