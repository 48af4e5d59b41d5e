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
  await page.waitForFunction(() => window.benchResults, null, { timeout: 300000 });
  const results = await page.evaluate(() => window.benchResults);
  console.log('Decimal in Chromium (ns per operation; ratio = ours / break_infinity.js)');
  console.log('op       qwib (wasm)   break_infinity.js   ratio');
  for (const [op, r] of Object.entries(results)) {
    console.log(`${op.padEnd(8)} ${r.qwib.toFixed(2).padStart(11)}   ${r.breakInfinity.toFixed(2).padStart(17)}   ${(r.qwib / r.breakInfinity).toFixed(2).padStart(5)}`);
  }
} finally {
  await browser.close();
  server.close();
}
