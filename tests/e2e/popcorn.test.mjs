// Popcorn on the meadow in Chromium: a new game's kernels appear, the bird walks
// over them with the keys and the popcorn they pay is kept by the save and a reload.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { collectKernels, launchBrowser, saveAndSettle, startServer, waitForGame } from './harness.mjs';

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

    const collected = await collectKernels(page, 2);
    assert.ok(collected.resources.popcorn >= 2, JSON.stringify(collected.resources));

    // The stored save (an encoded text) is what the next start reads.
    const before = await page.evaluate(() => localStorage.getItem('qwib_save'));
    const stored = await saveAndSettle(page);
    assert.ok(stored && stored !== before);
    const saved = JSON.parse(await page.evaluate((t) => window.qwibModule.decodeSaveText(t), stored));
    assert.ok(saved.resources.popcorn >= collected.resources.popcorn);
    await page.reload();
    await waitForGame(page);
    // At least what was saved: the exit flush may have stored a kernel eaten since.
    const reloaded = await snapshot(page);
    assert.ok(reloaded.resources.popcorn >= saved.resources.popcorn, JSON.stringify(reloaded.resources));
    await page.close();
  });
});
