// The page half of `make bench`: Decimal in WebAssembly inside Chromium, side by
// side with break_infinity.js on the same data in the same run.
//   node tests/bench/page_bench.mjs
import path from 'node:path';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const server = await startServer({
  '/bench': path.join(root, 'build/web/bench'),
  '/page': path.join(root, 'tests/bench/page'),
  '/lib': path.join(root, 'node_modules/break_infinity.js/dist'),
});
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await page.goto(`${server.url}page/decimal.html`);
  await page.waitForFunction(() => window.benchResults, null, { timeout: 900000 });
  const { rows, numberText, floors } = await page.evaluate(() => window.benchResults);
  const ns = (s) => `${s.median.toFixed(1)} (${s.min.toFixed(1)})`.padStart(15);
  console.log('Decimal in Chromium: ns per operation, median (min) of 7 alternating rounds');
  console.log('speedup = peer median / ours median (above 1: ours is faster); goal: the speedup wanted and the');
  console.log('time per operation it would take (peer median / goal), to set beside the plain double loop and the floors below');
  const goals = { add: 5, mul: 5, pow: 3, log10: 2, cmp: 2, toString: 1.5 };
  console.log(`${'op'.padEnd(14)}${'data'.padEnd(7)}${'ours (wasm)'.padStart(15)}${'break_infinity'.padStart(15)}` +
    `${'plain double'.padStart(15)}${'speedup'.padStart(9)}${'goal'.padStart(16)}`);
  for (const r of rows) {
    const goal = goals[r.op] ? `${goals[r.op]}x: ${(r.peer.median / goals[r.op]).toFixed(1)}` : '';
    console.log(`${r.op.padEnd(14)}${r.set.padEnd(7)}${ns(r.ours)}${ns(r.peer)}${ns(r.plain)}` +
      `${(r.peer.median / r.ours.median).toFixed(2).padStart(9)}${goal.padStart(16)}`);
  }
  console.log(`number to text (String rules): ours ${ns(numberText.ours)}, browser String() ${ns(numberText.browser)}, ` +
    `ours / browser ${(numberText.ours.median / numberText.browser.median).toFixed(2)}`);
  for (const op of ['pow', 'log10']) {
    console.log(`${op}'s floor, the mantissa's ${op} alone: ours (C library) ${ns(floors[op].ours)}, ` +
      `browser Math.${op} ${ns(floors[op].browser)}`);
  }
  console.log(`the loops' floor, one double add of two mantissas: ours (WebAssembly) ${ns(floors.add.ours)}, ` +
    `browser ${ns(floors.add.browser)}`);
} finally {
  await browser.close();
  server.close();
}
