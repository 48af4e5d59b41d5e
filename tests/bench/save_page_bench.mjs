// The page half of the save benchmark: unforced saves of the late-game state of
// tests/bench/late_game_state.cpp in the game page in Chromium, per main-thread slice
// (the state recorded and posted to the worker; the worker's reply read; the commit with
// the safe backups and the store's write call) and the worker's own time, beside a forced
// save serialized on the main thread. Each save is the page's own: the game's save call,
// the page's clock moved on a minute first so the write is due and its backup rotates.
// Beside the slices: the time spent inside the browser's storage calls (localStorage and
// IndexedDB) over the whole save, the mirror's write after the commit included.
// The goal rows time the save's main-thread tasks from outside (a Chromium trace, IndexedDB
// callbacks included) against one bare localStorage.setItem of the same text in the same page.
//   node tests/bench/save_page_bench.mjs [samples] [--profile FILE.cpuprofile]
// With --profile, one more unforced save is profiled and its top functions (self time) printed.
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from '../e2e/harness.mjs';
import { goalRow } from './goal.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const args = process.argv.slice(2);
const profileAt = args.indexOf('--profile');
const profileFile = profileAt >= 0 ? args.splice(profileAt, 2)[1] : null;
const samples = Number(args[0] ?? 9);

async function lateGameSaveText(page, url) {
  await page.goto(`${url}page/state.html`);
  return page.evaluate(async () => (await createQwibStateBench()).lateGameSaveText());
}

// The game's save call, with the wall clock a minute on; answers that write's timings once the
// manager counts it written (the store's mirror included).
async function oneSave(page, force) {
  const before = await page.evaluate((force) => {
    const before = JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0;
    window.__benchClockOffset += 61000;
    window.__benchStorageMs = 0;
    window.game.save(force);
    return before;
  }, force);
  // Polled by frames: the poll adds no task of its own beside the save's.
  await page.waitForFunction((w) => (JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0) > w, before,
    { timeout: PATIENCE_MS, polling: 'raf' });
  return page.evaluate(() => ({ ...JSON.parse(window.qwibModule.saveWriteTimings()),
    browserStorageMs: window.__benchStorageMs }));
}

// p95 by nearest rank: with fewer than 20 samples it is the largest.
const stats = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const p95 = sorted[Math.min(sorted.length - 1, Math.ceil(sorted.length * 0.95) - 1)];
  return { median: sorted[Math.floor(sorted.length / 2)], p95 };
};
const median = (values) => stats(values).median;

// The main thread's tasks while `act` runs, from a Chromium trace: every top-level task of the
// renderer's main thread but the animation frames (the game's own drawing), in ms.
async function mainThreadTasks(page, act) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on('Tracing.dataCollected', ({ value }) => events.push(...value));
  const complete = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.start', {
    transferMode: 'ReportEvents',
    traceConfig: { includedCategories: ['toplevel', 'devtools.timeline', 'disabled-by-default-devtools.timeline'] },
  });
  const result = await act();
  await cdp.send('Tracing.end');
  await complete;
  await cdp.detach();
  const mainThread = events.find((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
  const onMain = events.filter((e) => mainThread && e.pid === mainThread.pid && e.tid === mainThread.tid);
  const tasks = onMain.filter((e) => e.name === 'RunTask' && e.ph === 'X').sort((a, b) => a.ts - b.ts);
  const frames = onMain.filter((e) => e.name === 'FireAnimationFrame');
  const isFrame = (t) => frames.some((f) => f.ts >= t.ts && f.ts <= t.ts + t.dur);
  const durations = tasks.filter((t) => !isFrame(t)).map((t) => t.dur / 1000);
  return { result, longest: Math.max(0, ...durations), total: durations.reduce((a, b) => a + b, 0) };
}

// The floor: one bare setItem of the save text under a key of its own, in this page.
function bareSetItem(page, text) {
  return page.evaluate((text) => {
    const runs = [];
    for (let i = 0; i < 5; i++) {
      const at = performance.now();
      localStorage.setItem('qwib_bench_floor', text);
      runs.push(performance.now() - at);
      localStorage.removeItem('qwib_bench_floor');
    }
    return runs.sort((a, b) => a - b)[2];
  }, text);
}

// One unforced save under the CPU profiler: the functions by self time.
async function profileSave(page, file) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await oneSave(page, false);
  const { profile } = await cdp.send('Profiler.stop');
  await cdp.detach();
  writeFileSync(file, JSON.stringify(profile));
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  profile.samples.forEach((id, i) => {
    const frame = byId.get(id).callFrame;
    const name = `${frame.functionName || '(anonymous)'} ${path.basename(frame.url || '')}`.trim();
    self.set(name, (self.get(name) ?? 0) + (profile.timeDeltas[i] ?? 0) / 1000);
  });
  const busy = [...self].filter(([name]) => !/^\((idle|program|garbage collector)\)/.test(name));
  const total = busy.reduce((a, [, ms]) => a + ms, 0);
  console.log(`CPU profile of one unforced save (${file}), top functions by self time, ${total.toFixed(1)} ms busy:`);
  for (const [name, ms] of busy.sort((a, b) => b[1] - a[1]).slice(0, 12))
    console.log(`  ${ms.toFixed(2).padStart(8)} ms ${(100 * ms / total).toFixed(1).padStart(5)} %  ${name}`);
  for (const name of ['(garbage collector)', '(program)'])
    if (self.has(name)) console.log(`  ${self.get(name).toFixed(2).padStart(8)} ms          ${name}`);
}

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
  for (let i = 0; i < samples; i++) {
    const traced = await mainThreadTasks(page, () => oneSave(page, false));
    unforced.push({ ...traced.result, longestTaskMs: traced.longest, tasksMs: traced.total });
  }
  const floors = [];
  for (let i = 0; i < 3; i++) floors.push(await bareSetItem(page, text));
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
  row('main thread in the save manager', mainThread, unforced);
  row('worker: audit, JSON and save text', 'workerMs', unforced);
  row('post to reply', 'roundTripMs', unforced);
  row('browser storage calls, mirror included', 'browserStorageMs', unforced);
  row('longest main-thread task (trace)', 'longestTaskMs', unforced);
  row('main-thread tasks in all (trace)', 'tasksMs', unforced);
  console.log('Forced (main thread only), 3 saves:');
  row('main thread: serialize', 'snapshotMs', forced);
  row('main thread: commit (backups, store write)', 'commitMs', forced);
  const floor = { name: 'one bare localStorage.setItem of the save text', value: median(floors) };
  goalRow({ name: 'save: longest main-thread task (median)', value: median(unforced.map((t) => t.longestTaskMs)),
    floor, maxRatio: 1.5 });
  goalRow({ name: 'save: main-thread time in all (median)', value: median(unforced.map((t) => t.tasksMs)),
    floor, maxRatio: 4 });
  if (profileFile) await profileSave(page, profileFile);
  await page.close();
} finally {
  await browser.close();
  server.close();
}
