// Popcorn on the meadow in Chromium: a new game's kernels appear, the bird walks
// over them with the keys and the popcorn they pay is kept by the save and a reload.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, saveAndSettle, startServer, waitForGame } from './harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const snapshot = (page) => advance(page, 0);

// Sweeps the whole meadow with the keys, one simulated step at a time: first to its top-left
// corner, then row by row downwards (rows closer than the 70 px pickup reach), until the bird has
// eaten `count` kernels or the sweep is over.
async function sweep(page, count) {
  const hold = async (key, ms) => {
    await page.keyboard.down(key);
    let s;
    for (let t = 0; t < ms; t += 100) {
      s = await advance(page, 100);
      if (s.resources.popcorn >= count) break;
    }
    await page.keyboard.up(key);
    return s;
  };
  let s = await hold('w', 5000);
  if (s.resources.popcorn < count) s = await hold('a', 6000);
  for (let row = 0; row < 12 && s.resources.popcorn < count; row++) {
    s = await hold(row % 2 === 0 ? 'd' : 'a', 9000);
    if (s.resources.popcorn < count) s = await hold('s', 800);
  }
  return s;
}

describe('popcorn on the meadow', () => {
  test('a new game collects kernels with the keys; the save and a reload keep the popcorn', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await waitForGame(page);
    const start = await snapshot(page);
    assert.equal(start.map.id, 0);
    assert.equal(start.resources.popcorn, 0);

    // Kernels appear every 2.4 s (one landing under the bird pays at once).
    await advance(page, 5000);
    mkdirSync('test-results', { recursive: true });
    await page.screenshot({ path: 'test-results/popcorn-meadow.png' });

    const collected = await sweep(page, 2);
    assert.ok(collected.resources.popcorn >= 2, JSON.stringify(collected.resources));

    // The stored save (an encoded text) is what the next start reads.
    const before = await page.evaluate(() => localStorage.getItem('qwib_save'));
    const stored = await saveAndSettle(page);
    assert.ok(stored && stored !== before);
    await page.reload();
    await waitForGame(page);
    const reloaded = await snapshot(page);
    assert.equal(reloaded.resources.popcorn, collected.resources.popcorn);
    await page.close();
  });
});
