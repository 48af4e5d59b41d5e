// The page half of the save benchmark: one unforced save of the late-game state of
// tests/bench/late_game_state.cpp in the game page in Chromium, per main-thread slice
// (the state recorded and posted to the worker; the worker's reply read; the commit with
// the safe backups and the store's write call) and the worker's own time, beside a forced
// save serialized on the main thread. Each save is the page's own: the game's save call,
// the page's clock moved on a minute first so the write is due and its backup rotates.
// Beside the slices: the time spent inside the browser's storage calls (localStorage and
// IndexedDB) over the whole save, the mirror's write after the commit included.
//   node tests/bench/save_page_bench.mjs [samples]
import path from 'node:path';
import { launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const samples = Number(process.argv[2] ?? 9);

async function lateGameSaveText(page, url) {
  await page.goto(`${url}page/state.html`);
  return page.evaluate(async () => (await createQwibStateBench()).lateGameSaveText());
}

// The game's save call, with the wall clock a minute on; answers that write's timings.
async function oneSave(page, force) {
  return page.evaluate(async ({ force, patience }) => {
    const timings = () => JSON.parse(window.qwibModule.saveWriteTimings());
    const before = timings()?.writes ?? 0;
    window.__benchClockOffset += 61000;
    window.__benchStorageMs = 0;
    window.game.save(force);
    const end = performance.now() + patience;
    for (;;) {
      const t = timings();
      if (t && t.writes > before) return { ...t, browserStorageMs: window.__benchStorageMs };
      if (performance.now() > end) throw new Error('the save was not written in time');
      await new Promise((r) => setTimeout(r, 5));
    }
  }, { force, patience: PATIENCE_MS });
}

// p95 by nearest rank: with fewer than 20 samples it is the largest.
const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
  return { median: sorted[Math.floor(sorted.length / 2)], p95 };
};

const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
});
const browser = await launchBrowser();
try {
  const page = await browser.context.newPage();
  const text = await lateGameSaveText(page, server.url);
  await page.addInitScript(() => {
    const timed = (proto, name) => {
      const call = proto[name];
      proto[name] = function (...args) {
        const at = performance.now();
        try {
          return call.apply(this, args);
        } finally {
          window.__benchStorageMs += performance.now() - at;
        }
      };
    };
    window.__benchStorageMs = 0;
    for (const name of ['getItem', 'setItem', 'removeItem']) timed(Storage.prototype, name);
    timed(IDBObjectStore.prototype, 'put');
    const realNow = Date.now;
    window.__benchClockOffset = 0;
    Date.now = () => realNow() + window.__benchClockOffset;
  });
  await stageStorage(page, { qwib_save: text });
  await page.goto(server.url);
  await waitForGame(page);
  await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
    null, { timeout: PATIENCE_MS });
  await oneSave(page, false);  // warm-up: the first write also seeds the safe backups
  const unforced = [];
  for (let i = 0; i < samples; i++) unforced.push(await oneSave(page, false));
  const forced = [];
  for (let i = 0; i < 3; i++) forced.push(await oneSave(page, true));
  if (!unforced.every((t) => t.inWorker)) throw new Error('an unforced save did not go through the worker');

  const row = (name, key, runs) => {
    const s = stats(runs.map((t) => (typeof key === 'function' ? key(t) : t[key])));
    console.log(`${name.padEnd(44)}${s.median.toFixed(2).padStart(9)}${s.p95.toFixed(2).padStart(9)}`);
  };
  const mainThread = (t) => t.snapshotMs + t.replyMs + t.commitMs;
  console.log(`One save of the late-game state (${(text.length / 1024).toFixed(0)} KiB of save text) in Chromium, ms`);
  console.log(`${'slice'.padEnd(44)}${'median'.padStart(9)}${'p95'.padStart(9)}   (${samples} unforced saves)`);
  row('main thread: record and post the state', 'snapshotMs', unforced);
  row('main thread: read the worker\'s reply', 'replyMs', unforced);
  row('main thread: commit (backups, store write)', 'commitMs', unforced);
  row('  of which the store\'s write call', 'storageMs', unforced);
  row('main thread in all (goal: at most 4)', mainThread, unforced);
  row('worker: audit, JSON and save text', 'workerMs', unforced);
  row('post to reply', 'roundTripMs', unforced);
  row('browser storage calls, mirror included', 'browserStorageMs', unforced);
  console.log('Forced (main thread only), 3 saves:');
  row('main thread: serialize', 'snapshotMs', forced);
  row('main thread: commit (backups, store write)', 'commitMs', forced);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
