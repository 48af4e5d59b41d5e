// The nest and the seagull fleet in Chromium (WebAssembly), on the rigs of tests/bench/nest_rig.h
// inside their bench module: one nest step (the red panda's, then the `Nest` step) with a full forest
// of 30 wild trees, 28 quadruple boxes and the panda helping, and one update of a three-gull fleet
// with every gull at its catch cap (p50, p95, p99 after a warm-up).
// The page is served cross-origin isolated, so that its clock reads 5 us rather than 100 us.
//   node tests/bench/nest_page_bench.mjs [steps] [updates]
import path from 'node:path';
import { goalRow } from './goal.mjs';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const steps = Number(args[0] ?? 4000);
const updates = Number(args[1] ?? 40);
const GOAL_STEP_MS = 0.3;
const GOAL_FLEET_MS = 5;
const CATCH_CAP = 32;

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
  await page.goto(`${server.url}page/nest.html`);
  const setUp = await page.evaluate(async () => {
    window.bench = await createQwibNestBench();
    return { isolated: self.crossOriginIsolated, ...window.bench.setUpNest() };
  });
  if (setUp.wildTrees !== 30 || setUp.quadrupleBoxes !== 28) {
    throw new Error(`the rig's nest is not full: ${setUp.wildTrees} trees, ${setUp.quadrupleBoxes} quadruple boxes`);
  }

  // One wasm call per few hundred steps: the module tiers up as the game's frames do.
  const runSteps = (n, keep) => page.evaluate(([count, k]) => {
    let trees = 0;
    for (let done = 0; done < count; done += 200) trees = window.bench.benchNestSteps(Math.min(200, count - done), k);
    return trees;
  }, [n, keep]);
  await runSteps(1000, false);  // warm-up
  const trees = await runSteps(steps, true);
  const stepMs = await page.evaluate(() => window.bench.nestStepSamples());

  const runUpdates = (n, keep) => page.evaluate(([count, k]) => window.bench.benchFleetUpdates(count, k), [n, keep]);
  await runUpdates(5, false);
  const capped = await runUpdates(updates, true);
  if (capped !== setUp.gulls) throw new Error(`${capped} of ${setUp.gulls} gulls reached the catch cap`);
  const fleetMs = await page.evaluate(() => window.bench.fleetUpdateSamples());

  const at = (xs, q) => {
    const s = xs.slice().sort((a, b) => a - b);
    return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
  };
  const row = (xs, digits) => `p50 ${at(xs, 0.5).toFixed(digits)}, p95 ${at(xs, 0.95).toFixed(digits)}, ` +
    `p99 ${at(xs, 0.99).toFixed(digits)}, max ${Math.max(...xs).toFixed(digits)}`;
  console.log(`The nest in Chromium (WebAssembly${setUp.isolated ? ', 5 us clock' : ', 100 us clock'}): ` +
    `${setUp.wildTrees} wild trees (${trees} after the run), ${setUp.quadrupleBoxes} quadruple boxes, the red ` +
    `panda helping; a fleet of ${setUp.gulls} gulls, ${CATCH_CAP} catches each per update`);
  console.log(`nest step, ms over ${steps} steps after 1000: ${row(stepMs, 3)}`);
  console.log(`fleet update at the catch cap, ms over ${updates} updates after 5: ${row(fleetMs, 2)}`);
  goalRow({ name: 'nest step with a full forest, 28 quadruple boxes and the panda, p95', value: at(stepMs, 0.95),
    max: GOAL_STEP_MS });
  goalRow({ name: 'seagull fleet update at its catch cap, p50', value: at(fleetMs, 0.5), max: GOAL_FLEET_MS });
} finally {
  await browser.close();
  server.close();
}
