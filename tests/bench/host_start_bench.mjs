// The desktop program's start in `make bench`, launch against launch: the host under Xvfb and a
// fresh Chromium process, each from its launch to its first game frame of the same page on the
// same machine. First launches get a fresh profile (the host a fresh home); later launches keep
// the profile of the run before. Three rounds by default, and the host's own start breakdown
// (QWIB_TRACE_STARTUP=1) of its median first launch.
//   node tests/bench/host_start_bench.mjs
// QWIB_HOST picks another host executable; QWIB_BENCH_RUNS another number of rounds.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { startServer } from '../e2e/harness.mjs';
import { Host, removeHostFiles, startXvfb } from '../host/host_harness.mjs';
import { firstFrameProbe, median } from './first_frame_probe.mjs';
import { goalRow } from './goal.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const hostExecutable = path.resolve(process.env.QWIB_HOST ?? path.join(root, 'build/native/qwib'));
const runs = Number(process.env.QWIB_BENCH_RUNS ?? 3);
const DEADLINE = 300000;
// The host's start against Chromium's, launch against launch.
const GOAL_RATIO = 0.8;

// Launch -> first game frame of a Chromium process on `profile`, on the epoch clock both sides
// share. The launch is playwright's, as the e2e harness launches (its connection counts).
async function chromiumRun(url, profile) {
  const launchedAt = Date.now();
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    env: { ...process.env, TMPDIR: profile },
  });
  try {
    const page = context.pages()[0] ?? (await context.newPage());
    await page.addInitScript(firstFrameProbe);
    await page.goto(url);
    await page.waitForFunction(() => window.qwibFirstGameFrameMs !== undefined, null, { timeout: DEADLINE });
    const frameAt = await page.evaluate(() => performance.timeOrigin + window.qwibFirstGameFrameMs);
    return frameAt - launchedAt;
  } finally {
    await context.close();
  }
}

// Launch -> first game frame of the host in `dir` (its home stays there for the next launch).
// It is closed as a logout closes it, so that what it stores is written as on a real exit.
async function hostRun(dir) {
  const xvfb = await startXvfb();
  const host = new Host(hostExecutable, { display: xvfb.display, env: { QWIB_TRACE_STARTUP: '1' }, dir });
  try {
    await host.waitForLine(/first game frame$/, DEADLINE);
    const frame = host.stderr.find((l) => /first game frame$/.test(l.line));
    // The summary lines follow the frame's in the same write.
    await host.waitForLine(/^\[startup\] fonts: /, DEADLINE);
    host.proc.kill('SIGTERM');
    await host.waitForExit(DEADLINE);  // its home holds what a real exit stores before the next launch
    return { ms: frame.at - host.startedAt, trace: host.lines(/^\[startup\]/) };
  } finally {
    await host.stop();
    await xvfb.stop();
  }
}

// Round by round the two alternate, first launches then a later one, so that a change in the
// machine's load falls on both.
const server = await startServer();
const first = { chromium: [], host: [] };
const later = { chromium: [], host: [] };
try {
  for (let i = 0; i < runs; ++i) {
    const profile = mkdtempSync(path.join(tmpdir(), 'qwib-bench-chromium-'));
    const home = mkdtempSync(path.join(tmpdir(), 'qwib-bench-host-'));
    try {
      first.chromium.push(await chromiumRun(server.url, profile));
      first.host.push(await hostRun(home));
      later.chromium.push(await chromiumRun(server.url, profile));
      later.host.push(await hostRun(home));
    } finally {
      rmSync(profile, { recursive: true, force: true });
      await removeHostFiles(home);
    }
  }
} finally {
  server.close();
}

const ms = (v) => `${v.toFixed(0)} ms`;
console.log(`Desktop start: launch -> first game frame, ${runs} rounds (median)`);
for (const [name, set] of [['first launch, fresh profile', first], ['later launch, profile kept', later]]) {
  const hostMs = set.host.map((r) => r.ms);
  console.log(`  ${name}: Chromium ${set.chromium.map(ms).join(', ')}; host under Xvfb ${hostMs.map(ms).join(', ')}`);
  goalRow({ name: `host ${name}`, value: median(hostMs),
    floor: { name: `Chromium ${name}`, value: median(set.chromium) }, maxRatio: GOAL_RATIO });
}
const hostFirst = first.host.map((r) => r.ms);
console.log('The host\'s start breakdown (its median first launch; times since the process started):');
for (const line of first.host.find((r) => r.ms === median(hostFirst)).trace) console.log(`  ${line}`);
