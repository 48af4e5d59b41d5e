// The HUD's cost per frame in Chromium: the meadow with a late-game save, one
// frame being one advanceTime step of 1/60 s followed by a forced style and
// layout pass (a layout read), with the HUD shown and a stream of float texts
// (three a frame) against the HUD hidden and no float texts, and each alone. Rounds alternate
// so that a busy machine slows both sides alike.
//   node tests/bench/hud_frame_bench.mjs [frames per round] [rounds]
import { LATE_GAME_SAVE as LATE_GAME, launchBrowser, stageStorage, startServer } from '../e2e/harness.mjs';

const frames = Number(process.argv[2] ?? 300);
const rounds = Number(process.argv[3] ?? 6);

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await stageStorage(page, { qwib_save: LATE_GAME });
  await page.goto(server.url);
  await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
    { timeout: 60000 });
  await page.evaluate(() => window.advanceTime(2000));
  const round = ([hudOn, floats], n) => page.evaluate(([shown, stream, count]) => {
    const hud = ['currency-hud', 'hud-utility-bar', 'ui-panel'].map((id) => document.getElementById(id)).filter(Boolean);
    for (const el of hud) el.style.display = shown ? '' : 'none';
    const probe = document.getElementById('game-area');
    const times = [];
    for (let i = 0; i < count; i++) {
      const t0 = performance.now();
      if (stream) window.qwibModule.debugWindowFixture('float', '3');
      window.advanceTime(1000 / 60);
      void probe.offsetWidth;  // style and layout of what the frame changed
      times.push(performance.now() - t0);
    }
    times.sort((a, b) => a - b);
    return { mean: times.reduce((s, t) => s + t, 0) / count, p95: times[Math.floor(count * 0.95)] };
  }, [hudOn, floats, n]);
  const sides = [
    { name: 'HUD + float texts', setup: [true, true], runs: [] },
    { name: 'HUD only', setup: [true, false], runs: [] },
    { name: 'float texts only', setup: [false, true], runs: [] },
    { name: 'HUD off', setup: [false, false], runs: [] },
  ];
  for (const side of sides) await round(side.setup, 120);  // warm-up of every path
  for (let r = 0; r < rounds; r++) {
    for (const side of sides) side.runs.push(await round(side.setup, frames));
  }
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  for (const side of sides) {
    side.mean = median(side.runs.map((r) => r.mean));
    side.p95 = median(side.runs.map((r) => r.p95));
  }
  console.log(`HUD frame cost in Chromium, meadow, late-game save, 1280 x 720, ${rounds} rounds of ${frames} frames`);
  console.log('side                mean ms   p95 ms   (median over rounds)');
  for (const r of sides) console.log(`${r.name.padEnd(18)} ${r.mean.toFixed(3).padStart(8)} ${r.p95.toFixed(3).padStart(8)}`);
  const extra = sides[0].mean - sides[3].mean;
  console.log(`extra per frame: ${extra.toFixed(3)} ms (goal: at most 0.5 ms) ${extra <= 0.5 ? 'met' : 'NOT met'}`);
} finally {
  await browser.close();
  server.close();
}
