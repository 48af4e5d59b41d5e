// The desktop program's start in `make bench`: launch -> first game frame of the host under
// Xvfb (a fresh home each run), next to Chromium's navigation -> first game frame of the same
// page on the same machine (a fresh profile each run), three runs each, and the host's own start breakdown
// (QWIB_TRACE_STARTUP=1) of its median run.
//   node tests/bench/host_start_bench.mjs
// QWIB_HOST picks another host executable; QWIB_BENCH_RUNS another number of runs.
import path from 'node:path';
import { launchBrowser, startServer } from '../e2e/harness.mjs';
import { Host, startXvfb } from '../host/host_harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const hostExecutable = path.resolve(process.env.QWIB_HOST ?? path.join(root, 'build/native/qwib'));
const runs = Number(process.env.QWIB_BENCH_RUNS ?? 3);
const DEADLINE = 300000;

// The first game frame as src/webview/startup_probe.cpp reads it in the host: the loading
// overlay starts fading once the world is built and the loop has asked for its first frame;
// the frame after the next one is on screen.
function probe() {
  let seen = false;
  const observer = new MutationObserver(() => {
    const screen = document.getElementById('loading-screen');
    if (seen || !screen || !screen.classList.contains('fade-out')) return;
    seen = true;
    observer.disconnect();
    requestAnimationFrame(() => requestAnimationFrame(() => { window.qwibFirstGameFrameMs = performance.now(); }));
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['class'] });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (v) => `${v.toFixed(0)} ms`;

async function chromiumRun(url) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.addInitScript(probe);
    await page.goto(url);
    await page.waitForFunction(() => window.qwibFirstGameFrameMs !== undefined, null, { timeout: DEADLINE });
    return await page.evaluate(() => window.qwibFirstGameFrameMs);
  } finally {
    await browser.close();
  }
}

async function hostRun() {
  const xvfb = await startXvfb();
  const host = new Host(hostExecutable, { display: xvfb.display, env: { QWIB_TRACE_STARTUP: '1' } });
  try {
    await host.waitForLine(/first game frame$/, DEADLINE);
    const frame = host.stderr.find((l) => /first game frame$/.test(l.line));
    // The summary lines follow the frame's in the same write.
    await host.waitForLine(/^\[startup\] fonts: /, DEADLINE);
    return { ms: frame.at - host.startedAt, trace: host.lines(/^\[startup\]/) };
  } finally {
    await host.stop();
    await xvfb.stop();
    await host.removeFiles();
  }
}

// The two alternate run by run, so that a change in the machine's load falls on both.
const server = await startServer();
const chromium = [];
const host = [];
try {
  for (let i = 0; i < runs; ++i) {
    chromium.push(await chromiumRun(server.url));
    host.push(await hostRun());
  }
} finally {
  server.close();
}

const hostMs = host.map((r) => r.ms);
const chromiumMedian = median(chromium);
const hostMedian = median(hostMs);
console.log(`Desktop start: first game frame, ${runs} runs each (median)`);
console.log(`  Chromium, navigation -> first game frame: ${chromium.map(ms).join(', ')} (median ${ms(chromiumMedian)})`);
console.log(`  host under Xvfb, launch -> first game frame: ${hostMs.map(ms).join(', ')} (median ${ms(hostMedian)})`);
console.log(`  host / Chromium: ${(hostMedian / chromiumMedian).toFixed(2)}`);
console.log('The host\'s start breakdown (its median run; times since the process started):');
for (const line of host.find((r) => r.ms === hostMedian).trace) console.log(`  ${line}`);
