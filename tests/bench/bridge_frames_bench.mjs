// The game page on the bridge in Chromium at 1280 x 720, the bird walking across it: the
// intervals between animation frames, where the page's time went in each interval (the
// game's frame callback, its logic ticks), and from a trace of the run the main thread's
// work per frame (script, style, the canvas's raster: ProxyMain::BeginMainFrame in thread
// time, which a loaded machine disturbs less than the intervals).
//   node tests/bench/bridge_frames_bench.mjs [frames] [--still] [--arrows n] [--trace out.json]
//     [--profile out.cpuprofile]
// --still: the bird stands; --arrows 0 stays on the meadow, 1 goes to the sunflower field (for
// comparison), 2 (the default) to the bridge. QWIB_DIST picks the web build (build/web/dist).
import { writeFileSync } from 'node:fs';
import { launchBrowser, startServer, waitForGame } from '../e2e/harness.mjs';
import { endTrace } from './cdp.mjs';

const args = process.argv.slice(2);
const profileAt = args.indexOf('--profile');
const profileOut = profileAt >= 0 ? args.splice(profileAt, 2)[1] : null;
const traceAt = args.indexOf('--trace');
const traceOut = traceAt >= 0 ? args.splice(traceAt, 2)[1] : null;
const arrowsAt = args.indexOf('--arrows');
const arrows = arrowsAt >= 0 ? Number(args.splice(arrowsAt, 2)[1]) : 2;
const stillAt = args.indexOf('--still');
const still = stillAt >= 0 && args.splice(stillAt, 1).length > 0;
const frames = Number(args[0] ?? 600);
const ROAD_OPEN = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
};

// Before the page's scripts: every animation-frame callback and tick-worker message is timed.
function instrument() {
  const log = { frames: [], ticks: [] };
  window.frameLog = log;
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((timestamp) => {
    const start = performance.now();
    try {
      callback(timestamp);
    } finally {
      if (log.on) log.frames.push([timestamp, start, performance.now() - start]);
    }
  });
  const setter = Object.getOwnPropertyDescriptor(Worker.prototype, 'onmessage').set;
  Object.defineProperty(Worker.prototype, 'onmessage', {
    configurable: true,
    set(handler) {
      setter.call(this, handler && function (event) {
        const start = performance.now();
        try {
          return handler.call(this, event);
        } finally {
          if (log.on) log.ticks.push([start, performance.now() - start]);
        }
      });
    },
  });
}

const pct = (sorted, p) => sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
const sum = (a) => a.reduce((s, v) => s + v, 0);

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.addInitScript(instrument);
  await page.addInitScript((s) => localStorage.setItem('qwib_save', JSON.stringify(s)), ROAD_OPEN);
  await page.goto(server.url);
  await waitForGame(page);
  for (let i = 0; i < arrows; i++) {
    await page.evaluate(() => document.getElementById('map-arrow-right').dispatchEvent(
      new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true })));
    await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
      { timeout: 30000 });
  }
  const mapId = JSON.parse(await page.evaluate(() => window.render_game_to_text())).map.id;
  if (mapId !== arrows) throw new Error(`on map ${mapId}, not ${arrows}`);
  // Settle: images decoded, first-visit caches built.
  await page.evaluate(() => new Promise((r) => { let n = 0; const f = () => (++n < 60 ? requestAnimationFrame(f) : r()); requestAnimationFrame(f); }));

  const cdp = await page.context().newCDPSession(page);
  const categories = traceOut
    ? ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'disabled-by-default-devtools.timeline.frame',
      'v8', 'v8.gc', 'blink', 'cc', 'viz', 'benchmark', 'disabled-by-default-v8.gc', 'toplevel']
    : ['cc'];
  await cdp.send('Tracing.start', { transferMode: 'ReturnAsStream', traceConfig: { includedCategories: categories } });
  if (profileOut) {
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', { interval: 200 });
    await cdp.send('Profiler.start');
  }
  await page.evaluate(() => { window.frameLog.frames.length = 0; window.frameLog.ticks.length = 0; window.frameLog.on = true; });
  // The bird walks across the map and back, turning near each end.
  let key = null;
  for (;;) {
    const [count, x, w] = await page.evaluate(() => {
      const text = JSON.parse(window.render_game_to_text());
      return [window.frameLog.frames.length, text.player.x, text.map.worldWidth];
    });
    if (count > frames) break;
    if (!still) {
      let next = key ?? 'd';
      if (key === 'd' && x > w - 150) next = 'a';
      if (key === 'a' && x < 150) next = 'd';
      if (next !== key) {
        if (key) await page.keyboard.up(key);
        await page.keyboard.down(next);
        key = next;
      }
    }
    // Steer again once the page has drawn a few more frames.
    await page.waitForFunction((n) => window.frameLog.frames.length >= n, count + 6, { timeout: 60000 });
  }
  if (key) await page.keyboard.up(key);
  const log = await page.evaluate(() => { window.frameLog.on = false; return window.frameLog; });
  if (profileOut) {
    const { profile } = await cdp.send('Profiler.stop');
    writeFileSync(profileOut, JSON.stringify(profile));
  }
  const trace = await endTrace(cdp);
  if (traceOut) writeFileSync(traceOut, trace);
  const events = JSON.parse(trace).traceEvents;
  const rendererMain = events.find((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain');
  const work = events.filter((e) => e.pid === rendererMain?.pid && e.tid === rendererMain?.tid && e.ph === 'X' &&
    e.name === 'ProxyMain::BeginMainFrame' && e.tdur !== undefined).map((e) => e.tdur / 1000).sort((a, b) => a - b);

  // One row per interval between two frames: its length, the frame callback that ends it,
  // and the logic ticks that ran inside it.
  const rows = [];
  let t = 0;
  for (let i = 1; i < log.frames.length; i++) {
    const [stamp, start, ms] = log.frames[i];
    const [prevStamp, prevStart, prevMs] = log.frames[i - 1];
    if (stamp === prevStamp) continue;
    let ticks = 0;
    while (t < log.ticks.length && log.ticks[t][0] < start) {
      if (log.ticks[t][0] >= prevStart + prevMs) ticks += log.ticks[t][1];
      t++;
    }
    rows.push({ interval: stamp - prevStamp, frame: ms, ticks });
  }
  const intervals = rows.map((r) => r.interval).sort((a, b) => a - b);
  const slow = rows.filter((r) => r.interval > 20);
  const fast = rows.filter((r) => r.interval <= 20);
  const mean = (list, key) => (list.length ? sum(list.map((r) => r[key])) / list.length : 0);
  console.log(`Map ${mapId} in Chromium, 1280 x 720, ${rows.length} frame intervals (ms)`);
  console.log(`interval  p50 ${pct(intervals, 0.5).toFixed(1)}  p95 ${pct(intervals, 0.95).toFixed(1)}  ` +
    `p99 ${pct(intervals, 0.99).toFixed(1)}  max ${intervals[intervals.length - 1].toFixed(1)}  ` +
    `over 20 ms: ${slow.length} of ${rows.length}`);
  console.log(`game frame callback  mean ${mean(rows, 'frame').toFixed(2)}  on slow intervals ${mean(slow, 'frame').toFixed(2)}` +
    `  on the others ${mean(fast, 'frame').toFixed(2)}`);
  console.log(`logic ticks in an interval  mean ${mean(rows, 'ticks').toFixed(2)}  on slow intervals ${mean(slow, 'ticks').toFixed(2)}` +
    `  on the others ${mean(fast, 'ticks').toFixed(2)}`);
  if (work.length) {
    console.log(`main thread's work per frame (thread time)  mean ${(sum(work) / work.length).toFixed(2)}  ` +
      `p50 ${pct(work, 0.5).toFixed(2)}  p95 ${pct(work, 0.95).toFixed(2)}  ` +
      `over a 60 Hz frame: ${work.filter((v) => v > 1000 / 60).length} of ${work.length}`);
  }
} finally {
  await browser.close();
  server.close();
}
