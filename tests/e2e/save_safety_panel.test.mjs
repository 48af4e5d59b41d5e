// The save-safety panel in Chromium: a hand-made unreadable save opens the read-only recovery view (and is
// copied once however often the page loads), its original downloads and starting afresh keeps it; a
// refused write shows the not-saved view until a write succeeds. Screenshots go to test-results/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const results = path.join(root, 'test-results', 'save-safety');
mkdirSync(results, { recursive: true });

let server;

before(async () => { server = await startServer(); });
after(() => server?.close());

const UNREADABLE = '{"resources": {';

const panel = (page) => page.evaluate(() => {
  const el = document.getElementById('qwib-save-safety-panel');
  if (!el) return null;
  const win = el.querySelector('.save-safety-window');
  const box = win ? win.getBoundingClientRect() : { width: 0, height: 0, top: 0, bottom: 0 };
  return {
    hidden: el.hidden,
    view: el.dataset.view ?? '',
    error: el.dataset.error ?? '',
    role: el.getAttribute('role'),
    text: el.textContent,
    buttons: [...el.querySelectorAll('button')].map((b) => b.textContent),
    onScreen: box.width > 0 && box.height > 0 && box.top >= 0 && box.bottom <= innerHeight,
    font: win ? getComputedStyle(win).fontFamily : '',
  };
});

const shownView = (page, view) => page.waitForFunction((v) => {
  const el = document.getElementById('qwib-save-safety-panel');
  return el && !el.hidden && el.dataset.view === v;
}, view, { timeout: PATIENCE_MS });

describe('the save-safety panel', () => {
  test('an unreadable save opens the recovery view and is copied once over many loads', async () => {
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      // Staged before the page's own scripts run, on every load, as a damaged profile holds it.
      await page.addInitScript((text) => localStorage.setItem('qwib_save', text), UNREADABLE);
      for (let load = 0; load < 3; load++) {
        if (load === 0) await page.goto(server.url);
        else await page.reload();
        await waitForGame(page);
        await shownView(page, 'recovery');
        const shown = await panel(page);
        assert.equal(shown.role, 'dialog');
        assert.match(shown.text, /SAVE RECOVERY/);
        assert.match(shown.text, /The save could not be read\. The game is read-only to prevent an overwrite\./);
        assert.deepEqual(shown.buttons, ['X', 'DOWNLOAD ORIGINAL', 'START NEW SAVE']);
        assert.ok(shown.onScreen, JSON.stringify(shown));
        assert.match(shown.font, /Pixel Operator Mono/);
        if (load === 0) await page.screenshot({ path: path.join(results, 'recovery.png') });
        await page.evaluate(() => window.game.save(true));
        const stored = await page.evaluate(() => ({
          save: localStorage.getItem('qwib_save'),
          copies: Object.keys(localStorage).filter((k) => k.startsWith('qwib_save_unreadable_recovery_'))
            .map((k) => JSON.parse(localStorage.getItem(k)).raw),
        }));
        assert.equal(stored.save, UNREADABLE, 'the unreadable save was overwritten');
        assert.deepEqual(stored.copies, [UNREADABLE], `load ${load + 1}`);
      }
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('the original downloads, and starting afresh keeps it and ends the recovery', async () => {
    const browser = await launchBrowser();
    try {
      // A same-origin blank page stages the save before the game page is opened at all.
      const stage = await browser.context.newPage();
      await stage.goto(`${server.url}assets/fonts.css`);
      await stage.evaluate((text) => { localStorage.clear(); localStorage.setItem('qwib_save', text); }, UNREADABLE);
      await stage.close();
      const page = await browser.context.newPage();
      page.on('dialog', (dialog) => dialog.accept());
      await page.goto(server.url);
      await waitForGame(page);
      await shownView(page, 'recovery');

      const original = page.waitForEvent('download', { timeout: PATIENCE_MS });
      await page.click('#save-safety-download');
      const file = await original;
      assert.match(file.suggestedFilename(), /^qwib_save_unreadable_\d+\.qwib$/);
      assert.equal(readFileSync(await file.path(), 'utf8'), UNREADABLE);

      const kept = page.waitForEvent('download', { timeout: PATIENCE_MS });
      await page.click('#save-safety-primary');
      assert.match((await kept).suggestedFilename(), /^qwib_save_before_new_save_\d+\.qwib$/);
      await page.waitForFunction(() => document.getElementById('qwib-save-safety-panel').hidden, null,
        { timeout: PATIENCE_MS });
      await page.waitForFunction((t) => {
        const s = localStorage.getItem('qwib_save');
        return s !== null && s !== t;
      }, UNREADABLE, { timeout: PATIENCE_MS });
      await page.reload();
      await waitForGame(page);
      assert.equal((await panel(page)).hidden, true, 'the next page loads the new save');
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('a refused write shows the not-saved view until a write succeeds', async () => {
    const browser = await launchBrowser();
    try {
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
      await page.goto(server.url);
      await waitForGame(page);
      assert.equal((await panel(page)).hidden, true);
      await page.evaluate(() => { window.qwibRefuseSaves = true; window.game.save(true); });
      await shownView(page, 'not-saved');
      const shown = await panel(page);
      assert.equal(shown.role, 'status');
      assert.equal(shown.error, 'quota-exceeded');
      assert.match(shown.text, /PROGRESS NOT SAVED/);
      assert.deepEqual(shown.buttons, ['DOWNLOAD BACKUP', 'RETRY SAVE']);
      await page.screenshot({ path: path.join(results, 'not-saved.png') });
      await page.evaluate(() => { window.qwibRefuseSaves = false; });
      await page.click('#save-safety-primary');
      await page.waitForFunction(() => document.getElementById('qwib-save-safety-panel').hidden, null,
        { timeout: PATIENCE_MS });
      await page.close();
    } finally {
      await browser.close();
    }
  });
});
