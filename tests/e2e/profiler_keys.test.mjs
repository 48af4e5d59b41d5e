// The profiler's keys in Chromium: Ctrl+B toggles once per press (a held key does
// nothing more), and Ctrl+Shift+B while it is on writes the snapshot to the console
// and leaves it on.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, startServer, waitForGame } from './harness.mjs';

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

test('Ctrl+B, a held Ctrl+B and Ctrl+Shift+B', async () => {
  const page = await browser.context.newPage();
  // The snapshots the page writes to the console, kept in the page.
  await page.addInitScript(() => {
    window.qwibSnapshots = [];
    const log = console.log.bind(console);
    console.log = (...args) => {
      try {
        const value = JSON.parse(args[0]);
        if (value && value.windowMs === 10000) window.qwibSnapshots.push(value);
      } catch {
        // not a snapshot
      }
      log(...args);
    };
  });
  await page.goto(server.url);
  await waitForGame(page);
  const snapshots = () => page.evaluate(() => window.qwibSnapshots);
  const takeSnapshot = async (count) => {
    await page.keyboard.press('Control+Shift+KeyB');
    await page.waitForFunction((n) => window.qwibSnapshots.length >= n, count, { timeout: PATIENCE_MS });
    assert.equal((await snapshots()).length, count);
  };

  // Held: the first keydown turns it on, the repeats do nothing.
  await page.keyboard.down('Control');
  await page.keyboard.down('KeyB');
  await page.keyboard.down('KeyB');
  await page.keyboard.down('KeyB');
  await page.keyboard.up('KeyB');
  await page.keyboard.up('Control');
  await takeSnapshot(1);  // it is on: Ctrl+Shift+B writes a snapshot ...
  await takeSnapshot(2);  // ... and leaves it on
  const [, second] = await snapshots();
  assert.equal(typeof second.save.workerEnabled, 'boolean');
  assert.equal(typeof second.save.storageMs, 'number');

  // Off; then Ctrl+Shift+B only turns it on (no snapshot), and the next one writes.
  await page.keyboard.press('Control+KeyB');
  await page.keyboard.press('Control+Shift+KeyB');
  assert.equal((await snapshots()).length, 2);
  await takeSnapshot(3);
  await page.close();
});
