// The companions' share of one update step in Chromium (WebAssembly), on the rig of
// tests/bench/companions_rig.h inside the economy bench module: 16 sparrows on a full
// meadow, Dave's family on a full desert meadow, and both with the echo field's three
// mushrooms on a full echo field; the median of several runs.
//   node tests/bench/companions_page_bench.mjs [runs]
import path from 'node:path';
import { goalRow } from './goal.mjs';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const runs = Number(process.argv[2] ?? 7);
const GOAL_US = 100;  // 0.1 ms
const shares = [['16 sparrows, full meadow', 0], ["Dave's family, full desert", 1], ['both, and three mushrooms', 2]];

const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}page/economy.html`);
  const figures = await page.evaluate(async ([list, n]) => {
    const m = await createQwibEconomyBench();
    const out = {};
    for (const [, share] of list) {
      m.benchCompanionsStep(share, 2000);  // warm-up
      const ns = [];
      for (let i = 0; i < n; i++) ns.push(m.benchCompanionsStep(share, 5000));
      ns.sort((a, b) => a - b);
      out[share] = ns[Math.floor(n / 2)];
    }
    return out;
  }, [shares, runs]);
  console.log('The companions in Chromium (WebAssembly), off-screen on full fields, per update step');
  for (const [name, share] of shares) {
    goalRow({ name: `companions' share of a step, ${name}`, value: figures[share] / 1e3, unit: 'us', max: GOAL_US });
  }
} finally {
  await browser.close();
  server.close();
}
