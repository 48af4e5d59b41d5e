// Saves that must never be refused while they can be read, in Chromium: the hostile saves of
// tests/fixtures/hostile_saves stored and imported, a browser whose save database does not open, a tab
// that takes over soon after the first one closes, and a second tab starting while the first writes.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, saveAndSettle, stageStorage, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const fixtures = path.join(root, 'tests', 'fixtures', 'hostile_saves');
const results = path.join(root, 'test-results', 'save-faults');
mkdirSync(results, { recursive: true });

const INVALID = 'This file is not a valid Qwib save or exceeds the 2 MiB limit.';
const MIRROR_ONLY = 'The browser would not open its save database, so saves go to browser storage alone. '
  + 'Download a backup from time to time.';
const LEASE = 'qwib_save_active_tab_local';

let server;

before(async () => { server = await startServer(); });
after(() => server?.close());

// The fixture cases (their README says what each asks), with their texts.
const fixtureText = (file) => readFileSync(path.join(fixtures, file), 'utf8').replace(/[\r\n]+$/, '');
const padded = (text, bytes) => text.replace('"notes":""', `"notes":"${'x'.repeat(bytes - text.length)}"`);
const cases = JSON.parse(fixtureText('cases.json')).map((c) => {
  const text = fixtureText(c.file);
  return { ...c, text: c.padTo ? padded(text, c.padTo) : text };
});

const memberAt = (value, dotted) => dotted.split('.').reduce((v, k) => (v == null ? undefined : v[k]), value);

// Before the page's scripts: the save database refuses to open (a tiny quota), or never answers.
function breakSaveDatabase(page, how) {
  return page.addInitScript((mode) => {
    IDBFactory.prototype.open = function () {
      const request = { error: new DOMException('no room for the database', 'QuotaExceededError') };
      if (mode === 'fails') setTimeout(() => request.onerror?.(), 0);
      return request;
    };
  }, how);
}

const panelView = (page) => page.evaluate(() => {
  const el = document.getElementById('qwib-save-safety-panel');
  return el && !el.hidden ? el.dataset.view : '';
});

const shownView = (page, view) => page.waitForFunction((v) => {
  const el = document.getElementById('qwib-save-safety-panel');
  return el && !el.hidden && el.dataset.view === v;
}, view, { timeout: PATIENCE_MS });

const ready = (page) => page.waitForFunction(
  () => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready', null, { timeout: PATIENCE_MS });

async function gamePage(browser, c = {}, stored = undefined) {
  const page = await browser.context.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  if (c.indexedDb) await breakSaveDatabase(page, c.indexedDb);
  if (stored !== undefined) await stageStorage(page, { qwib_save: stored });
  await page.goto(server.url);
  await waitForGame(page);
  await ready(page);
  return page;
}

const EARNED_IN_PLAY = new Set(['resources.popcorn', 'totalPopcornCollected']);

// The save written next, decoded; it must hold what the case lists and the file's play time.
async function assertPlays(page, c, how) {
  const state = await page.evaluate((t) => JSON.parse(window.qwibModule.decodeSaveText(t)), await saveAndSettle(page));
  assert.ok(state.playTime >= 5400 && state.playTime < 5400 + 600, `${c.name} (${how}): play time ${state.playTime}`);
  for (const [dotted, expected] of Object.entries(c.plays)) {
    const actual = memberAt(state, dotted);
    // The page plays on its live clock until that save, and the bird's pickups add popcorn.
    if (EARNED_IN_PLAY.has(dotted)) assert.ok(actual >= expected, `${c.name} (${how}): ${dotted} ${actual}`);
    else assert.deepEqual(actual, expected, `${c.name} (${how}): ${dotted}`);
  }
}

async function importFile(page, content) {
  const settled = (await page.evaluate(() => window.qwibSaveFiles.state())).importsSettled;
  await page.setInputFiles('#save-import-input', {
    name: 'hostile.qwib', mimeType: 'application/octet-stream', buffer: Buffer.from(content),
  });
  await page.waitForFunction((n) => window.qwibSaveFiles.state().importsSettled > n, settled, { timeout: PATIENCE_MS });
  return page.evaluate(() => window.qwibSaveFiles.state());
}

describe('saves that can be read are never refused', () => {
  for (const c of cases) {
    test(`stored: ${c.name}`, async () => {
      const browser = await launchBrowser();
      try {
        const page = await gamePage(browser, c, c.text);
        if (c.refused) {
          await shownView(page, 'recovery');
          await page.evaluate(() => window.game.save(true));
          assert.equal(await page.evaluate(() => localStorage.getItem('qwib_save')), c.text, 'the stored save was kept');
        } else {
          if (c.indexedDb) {
            await shownView(page, 'mirror-only');
            assert.match(await page.evaluate(() => document.getElementById('qwib-save-safety-panel').textContent),
              new RegExp(MIRROR_ONLY.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')));
            await page.screenshot({ path: path.join(results, 'mirror-only.png') });
          } else {
            assert.equal(await panelView(page), '', c.name);
          }
          await assertPlays(page, c, 'stored');
        }
        await page.close();
      } finally {
        await browser.close();
      }
    });

    test(`imported: ${c.name}`, async () => {
      const browser = await launchBrowser();
      try {
        const page = await gamePage(browser, c);
        await saveAndSettle(page);
        let downloads = 0;
        page.on('download', () => { downloads += 1; });
        const state = await importFile(page, c.text);
        if (c.refused) {
          assert.deepEqual(state.lastImport, { ok: false, reason: 'invalid' });
          assert.equal(state.messages.at(-1), INVALID);
          assert.equal(downloads, 0, 'no backup for a refused file');
          const stored = await page.evaluate(() => JSON.parse(window.qwibModule.decodeSaveText(localStorage.getItem('qwib_save'))));
          assert.ok(!('notes' in stored) && stored.playTime < 5400, 'the stored save is the refused file');
        } else {
          assert.deepEqual(state.lastImport, { ok: true, reason: '' }, JSON.stringify(state));
          await assertPlays(page, c, 'imported');
        }
        await page.close();
      } finally {
        await browser.close();
      }
    });
  }
});

describe('two tabs', () => {
  test('a tab behind another takes over at its next maintenance once the first closes', async () => {
    const browser = await launchBrowser();
    try {
      const first = await gamePage(browser);
      await saveAndSettle(first);
      const second = await browser.context.newPage();
      // The second tab's clock is the test's: one maintenance runs when the test says, long before the
      // first tab's lease would have expired.
      await second.clock.install();
      await second.goto(server.url);
      await waitForGame(second);
      await ready(second);
      await shownView(second, 'other-tab');

      await first.close();
      // The closed page's writer lock is freed when its page is gone.
      await second.waitForFunction(() => navigator.locks.query().then((q) => q.held.length === 0), null,
        { timeout: PATIENCE_MS });
      // Its pagehide gives the lease up at once. A page a loaded machine ends before that leaves its
      // lease to run out (90 s of the second tab's clock after its last renewal), and the
      // maintenance takes over then: the loop below moves the clock on until the page reloads.
      const leaseLeft = await second.evaluate((key) => localStorage.getItem(key) !== null, LEASE);
      const reloaded = second.waitForEvent('framenavigated', { timeout: PATIENCE_MS });
      let navigated = false;
      reloaded.then(() => { navigated = true; }, () => {});
      await second.clock.runFor(21000);
      // On a busy machine the maintenance's own asynchronous steps may settle after that run and wait
      // on the page's clock again: move it on a second at a time until the page reloads.
      for (let i = 0; i < (leaseLeft ? 300 : 60) && !navigated; i++) {
        try {
          await second.clock.runFor(1000);
        } catch {
          break;  // the page is navigating away
        }
      }
      await reloaded;
      await waitForGame(second);
      await ready(second);
      assert.equal(JSON.parse(await second.evaluate(() => window.qwibModule.persistenceStatus())).anotherTabActive,
        false);
      assert.equal(await panelView(second), '');
      await second.close();
    } finally {
      await browser.close();
    }
  });

  test('a second tab whose save database answers too late is told another tab is open', async () => {
    const browser = await launchBrowser();
    try {
      const first = await gamePage(browser);
      const second = await browser.context.newPage();
      await breakSaveDatabase(second, 'silent');
      // The first tab writes its first save while the second starts.
      await first.evaluate(() => window.game.save(true));
      await second.goto(server.url);
      await waitForGame(second);
      await ready(second);
      await second.waitForFunction(() => {
        const el = document.getElementById('qwib-save-safety-panel');
        return el && !el.hidden && el.dataset.view;
      }, null, { timeout: PATIENCE_MS });
      assert.equal(await panelView(second), 'other-tab');
      assert.match(await second.evaluate(() => document.getElementById('qwib-save-safety-panel').textContent),
        /ALREADY OPEN/);
      await second.close();
      await first.close();
    } finally {
      await browser.close();
    }
  });
});
