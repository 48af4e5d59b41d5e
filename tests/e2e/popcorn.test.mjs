// Popcorn on the meadow in Chromium: a new game's kernels appear, the bird walks
// over them with the keys and the popcorn they pay is kept by the save and a reload.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, startServer, waitForGame } from './harness.mjs';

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

// Holds the keys that lead from the bird toward the kernel, one simulated step at a time.
async function walkTo(page, kernelId) {
  for (let i = 0; i < 400; i++) {
    const s = await snapshot(page);
    const kernel = s.popcorn.kernels.find((k) => k.id === kernelId);
    if (!kernel) return s;
    const dx = kernel.x - s.player.x;
    const dy = kernel.y - s.player.y;
    const keys = { d: dx > 8, a: dx < -8, s: dy > 8, w: dy < -8 };
    for (const [key, held] of Object.entries(keys)) {
      if (held) await page.keyboard.down(key);
      else await page.keyboard.up(key);
    }
    await advance(page, 50);
  }
  for (const key of ['w', 'a', 's', 'd']) await page.keyboard.up(key);
  return snapshot(page);
}

describe('popcorn on the meadow', () => {
  test('a new game collects kernels with the keys; the save and a reload keep the popcorn', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await waitForGame(page);
    const start = await snapshot(page);
    assert.equal(start.map.id, 0);
    assert.equal(start.resources.popcorn, 0);
    assert.equal(start.popcorn.maxOnMap, 2);

    // A new game holds two kernels; the second appears 4.8 s in (one may land under the bird and pay at once).
    const spawned = await advance(page, 5000);
    assert.ok(spawned.popcorn.onMap + spawned.resources.popcorn >= 2, JSON.stringify(spawned.popcorn));
    assert.ok(spawned.popcorn.onMap <= 2);
    mkdirSync('test-results', { recursive: true });
    await page.screenshot({ path: 'test-results/popcorn-meadow.png' });

    // Walk to the kernels one after the other (one behind scenery may stay out of reach).
    let collected = spawned;
    for (let i = 0; i < 4 && collected.resources.popcorn < 2; i++) {
      const next = collected.popcorn.kernels[0];
      if (!next) collected = await advance(page, 2500);
      else collected = await walkTo(page, next.id);
    }
    for (const key of ['w', 'a', 's', 'd']) await page.keyboard.up(key);
    assert.ok(collected.resources.popcorn >= 1, JSON.stringify(collected.resources));
    assert.equal(collected.popcorn.totalCollected, collected.resources.popcorn);

    // The stored save (an encoded text) is what the next start reads.
    const before = await page.evaluate(() => localStorage.getItem('qwib_save'));
    const stored = await page.evaluate(() => {
      window.game.save(true);
      return localStorage.getItem('qwib_save');
    });
    assert.ok(stored && stored !== before);
    await page.reload();
    await waitForGame(page);
    const reloaded = await snapshot(page);
    assert.equal(reloaded.resources.popcorn, collected.resources.popcorn);
    assert.equal(reloaded.popcorn.totalCollected, collected.resources.popcorn);
    await page.close();
  });
});
