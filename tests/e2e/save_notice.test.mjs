// What the page does with a save it cannot read or write: the player sees a notice
// over the game, the unreadable text is copied once however often the page loads,
// and a failed write is reported until a write succeeds.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from './harness.mjs';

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

const notice = (page) => page.evaluate(() => {
  const el = document.getElementById('save-status-notice');
  if (!el) return null;
  const box = el.getBoundingClientRect();
  const style = getComputedStyle(el);
  return {
    problem: el.dataset.problem,
    text: el.textContent,
    onScreen: box.width > 0 && box.height > 0 && box.bottom <= innerHeight && box.top >= 0,
    position: style.position,
    font: style.fontFamily,
  };
});

describe('the save notice', () => {
  test('an unreadable stored save shows the notice and is copied once over many loads', async () => {
    const page = await browser.context.newPage();
    // Before every load: the same unreadable save, as a damaged browser profile holds it.
    await page.addInitScript(() => localStorage.setItem('qwib_save', '{"resources": {'));
    for (let load = 0; load < 4; load++) {
      if (load === 0) await page.goto(server.url);
      else await page.reload();
      await waitForGame(page);
      await page.waitForFunction(() => document.getElementById('save-status-notice'), null, { timeout: PATIENCE_MS });
      const shown = await notice(page);
      assert.equal(shown.problem, 'unreadable');
      assert.equal(shown.text, 'Progress is not being saved: the stored save could not be read.');
      assert.equal(shown.position, 'fixed');
      assert.ok(shown.onScreen, JSON.stringify(shown));
      assert.match(shown.font, /Tiny5/);
      await page.evaluate(() => window.game.save(true));
      const stored = await page.evaluate(() => ({
        save: localStorage.getItem('qwib_save'),
        copies: Object.keys(localStorage).filter((k) => k.startsWith('qwib_save_unreadable_recovery_'))
          .map((k) => JSON.parse(localStorage.getItem(k)).raw),
      }));
      assert.equal(stored.save, '{"resources": {', 'the unreadable save was overwritten');
      assert.deepEqual(stored.copies, ['{"resources": {'], `load ${load + 1}`);
    }
    await page.close();
  });

  test('a refused write shows the notice until a write succeeds', async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === 'qwib_save' && window.qwibRefuseSaves) throw new DOMException('full', 'QuotaExceededError');
        return setItem.call(this, key, value);
      };
      // The save's second copy: refused alike, so the write fails as a whole.
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.qwibRefuseSaves) throw new DOMException('full', 'QuotaExceededError');
        return put.apply(this, args);
      };
    });
    // The profile of the test before holds an unreadable save: start from none.
    await stageStorage(page);
    await page.goto(server.url);
    await waitForGame(page);
    assert.equal(await notice(page), null);
    await page.evaluate(() => { window.qwibRefuseSaves = true; window.game.save(true); });
    await page.waitForFunction(() => document.getElementById('save-status-notice'), null, { timeout: PATIENCE_MS });
    const shown = await notice(page);
    assert.equal(shown.problem, 'write-failed');
    assert.equal(shown.text, 'Saving failed: your latest progress is not stored.');
    await page.evaluate(() => { window.qwibRefuseSaves = false; window.game.save(true); });
    await page.waitForFunction(() => !document.getElementById('save-status-notice'), null, { timeout: PATIENCE_MS });
    await page.close();
  });
});
