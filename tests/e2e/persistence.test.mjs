// Saves on a page served from the game's own host go through the persistence controller: two copies
// (IndexedDB and the localStorage mirror) and one writing tab per origin.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  animationFrames, forceSave, launchBrowser, PATIENCE_MS, pauseClock, stageStorage, startServer, waitForGame,
  writeSettled,
} from './harness.mjs';

let server;

before(async () => { server = await startServer(); });
after(() => server?.close());

const status = (page) => page.evaluate(() => JSON.parse(window.qwibModule.persistenceStatus()));

// The database copy of a key, read straight from IndexedDB (after every transaction issued before).
const dbRecord = (page, key) => page.evaluate((k) => new Promise((resolve, reject) => {
  const open = indexedDB.open('qwib-local-persistence', 1);
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const db = open.result;
    const get = db.transaction('primary-saves', 'readonly').objectStore('primary-saves').get(k);
    get.onsuccess = () => { db.close(); resolve(get.result ?? null); };
    get.onerror = () => { db.close(); reject(get.error); };
  };
}), key);

const playTime = (page) => page.evaluate(() => window.game.playTime);

// Saves and waits until the store has written that save, to the database first, then to the mirror.
// The record also carries the play time saved and the wall-clock time just before the save.
async function saveAndSettle(page) {
  const at = Date.now();
  await page.evaluate(() => window.advanceTime(1000));
  const forced = await forceSave(page);
  await writeSettled(page, forced.writes);
  return { ...(await dbRecord(page, 'qwib_save')), playTime: forced.playTime, at };
}

// The page's own clock runs on between a save and a read after the reload, for as long as a loaded
// machine makes it: the saved play time came back when the page holds at least that much and no more
// than that plus the wall-clock time since (plus any time the test simulated in between).
async function assertPlayTimeFrom(page, saved, message, simulated = 0) {
  const now = await playTime(page);
  const elapsed = (Date.now() - saved.at) / 1000;
  assert.ok(now >= saved.playTime - 0.001 && now <= saved.playTime + simulated + elapsed + 0.5,
    `${message}: saved ${saved.playTime} s, now ${now} s, ${elapsed} s later`);
}

async function freshPage(browser) {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  await waitForGame(page);
  await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
    null, { timeout: PATIENCE_MS });
  return page;
}

describe('the persistence controller in Chromium', () => {
  test('progress survives a reload and both copies agree', async () => {
    const browser = await launchBrowser();
    try {
      const page = await freshPage(browser);
      assert.equal((await status(page)).enabled, true);
      await page.evaluate(() => window.advanceTime(5000));
      const record = await saveAndSettle(page);
      assert.ok(record.playTime > 0);
      const mirror = await page.evaluate(() => ({
        text: localStorage.getItem('qwib_save'),
        marker: JSON.parse(localStorage.getItem('qwib_persistence_revision:qwib_save')),
      }));
      assert.ok(record, 'the database copy exists');
      assert.equal(record.payload, mirror.text);
      assert.equal(record.revision, mirror.marker.revision);
      await page.reload();
      await waitForGame(page);
      await assertPlayTimeFrom(page, record, 'the saved play time came back');
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('an unforced save\'s database copy is put by the save worker, and the page puts none itself', async () => {
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      // The page's own puts of the save; the worker's run in its own global and are not seen here.
      await page.addInitScript(() => {
        window.__pagePuts = 0;
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (value, ...rest) {
          if (value && value.key === 'qwib_save') window.__pagePuts += 1;
          return put.call(this, value, ...rest);
        };
        // The wall clock a minute on makes the save due, whatever the page wrote at its start.
        const realNow = Date.now;
        window.__clockOffset = 0;
        Date.now = () => realNow() + window.__clockOffset;
      });
      await page.goto(server.url);
      await waitForGame(page);
      await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      // On a busy machine the worker may miss its deadline; the page then serializes that save
      // itself and puts its copy, and tries a fresh worker a save or two later. The rule holds for
      // every save the worker made.
      let inWorker = false;
      for (let attempt = 0; attempt < 8 && !inWorker; attempt++) {
        const before = await page.evaluate(() => {
          const writes = JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0;
          window.advanceTime(3000);
          window.__clockOffset += 61000;
          window.game.save(false);
          return { writes, puts: window.__pagePuts };
        });
        await page.waitForFunction((w) => (JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0) > w,
          before.writes, { timeout: PATIENCE_MS });
        inWorker = (await page.evaluate(() => JSON.parse(window.qwibModule.saveWriteTimings()))).inWorker === true;
        if (inWorker) assert.equal(await page.evaluate(() => window.__pagePuts), before.puts, 'the page put no copy itself');
      }
      assert.equal(inWorker, true, 'a save was serialized in the worker');
      const record = await dbRecord(page, 'qwib_save');
      const mirror = await page.evaluate(() => ({
        text: localStorage.getItem('qwib_save'),
        marker: JSON.parse(localStorage.getItem('qwib_persistence_revision:qwib_save')),
      }));
      assert.ok(record, 'the database copy exists');
      assert.equal(record.payload, mirror.text, 'the two copies hold the same text');
      assert.equal(record.revision, mirror.marker.revision);
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('a save left by the plain provider loads', async () => {
    const browser = await launchBrowser();
    try {
      const page = await freshPage(browser);
      await page.evaluate(() => window.advanceTime(7000));
      const saved = await saveAndSettle(page);
      const text = saved.payload;
      // What the plain provider leaves: the text alone, no marker and no database copy (staged
      // before the next load: this live page writes its own save when it leaves).
      await stageStorage(page, { qwib_save: text });
      await page.reload();
      await waitForGame(page);
      await assertPlayTimeFrom(page, saved, 'the plain save came back');
      // From then on it is kept twice like any other.
      const kept = await saveAndSettle(page);
      const marker = await page.evaluate(() => JSON.parse(localStorage.getItem('qwib_persistence_revision:qwib_save')));
      assert.equal(kept.payload, await page.evaluate(() => localStorage.getItem('qwib_save')));
      assert.equal(kept.revision, marker.revision);
      await assertPlayTimeFrom(page, saved, 'play went on from it', 1);
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('two pages: the second stores nothing until it takes over, and the first then yields', async () => {
    const browser = await launchBrowser();
    try {
      const first = await freshPage(browser);
      await saveAndSettle(first);
      const second = await freshPage(browser);
      assert.equal((await status(second)).anotherTabActive, true);
      assert.equal((await status(first)).anotherTabActive, false);
      // The first page saved once more as it was hidden: what it holds now is the owner's save.
      const saved = (await saveAndSettle(first)).payload;
      await second.evaluate(() => { window.advanceTime(9000); window.game.save(true); });
      await animationFrames(second, 10);
      assert.equal(await second.evaluate(() => localStorage.getItem('qwib_save')), saved, 'the second page wrote');

      await second.evaluate(() => window.qwibModule.persistenceTakeOver());
      await second.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).takeOver !== null,
        null, { timeout: PATIENCE_MS });
      assert.equal((await status(second)).takeOver, true);
      await first.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).anotherTabActive,
        null, { timeout: PATIENCE_MS });
      assert.equal((await status(first)).runtimeWritesInvalidated, true);
      const beforeLate = await first.evaluate(() => localStorage.getItem('qwib_save'));
      await first.evaluate(() => { window.advanceTime(1000); window.game.save(true); });
      await animationFrames(first, 10);
      assert.equal(await first.evaluate(() => localStorage.getItem('qwib_save')), beforeLate, 'the yielded page wrote');

      // The panel reloads the page that took over; it then writes. The yielded page is closed first:
      // its maintenance (every 20 s, on the real clock) may otherwise take the free lock while the
      // second page reloads, which is the rule, not what this test is about.
      await first.close();
      await second.reload();
      await waitForGame(second);
      await second.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      assert.equal((await status(second)).anotherTabActive, false);
      assert.notEqual((await saveAndSettle(second)).payload, saved);
      await second.close();
    } finally {
      await browser.close();
    }
  });

  test('with localStorage full the save lands in IndexedDB and reloads', async () => {
    const browser = await launchBrowser();
    try {
      const page = await browser.context.newPage();
      await page.addInitScript(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (sessionStorage.getItem('fullQuota') === '1' && this === window.localStorage) {
            throw new DOMException('full', 'QuotaExceededError');
          }
          return setItem.call(this, key, value);
        };
      });
      await page.goto(server.url);
      await waitForGame(page);
      await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      await page.evaluate(() => { sessionStorage.setItem('fullQuota', '1'); window.advanceTime(6000); });
      const at = Date.now();
      const forced = await forceSave(page);
      const saved = { at, playTime: forced.playTime };
      // The write succeeds on the database copy alone.
      await writeSettled(page, forced.writes);
      const record = await dbRecord(page, 'qwib_save');
      assert.ok(record, 'stored in IndexedDB');
      assert.notEqual(await page.evaluate(() => localStorage.getItem('qwib_save')), record.payload,
        'the mirror was refused');
      await page.evaluate(() => sessionStorage.removeItem('fullQuota'));
      await page.reload();
      await waitForGame(page);
      await assertPlayTimeFrom(page, saved, 'the database copy won');
      await page.close();
    } finally {
      await browser.close();
    }
  });

  test('with IndexedDB refused too the status shows quota-exceeded, play goes on, and the background flush writes once space is freed', async () => {
    const browser = await launchBrowser();
    const page = await browser.context.newPage();
    try {
      // The page's clock is the test's: the background flush comes when the test moves time on.
      await page.clock.install();
      await page.addInitScript(() => {
        const refuse = () => { throw new DOMException('full', 'QuotaExceededError'); };
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (window.qwibStorageFull && this === window.localStorage) refuse();
          return setItem.call(this, key, value);
        };
        const put = IDBObjectStore.prototype.put;
        IDBObjectStore.prototype.put = function (...args) {
          if (window.qwibStorageFull) refuse();
          return put.apply(this, args);
        };
      });
      await page.goto(server.url);
      await waitForGame(page);
      await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      const stored = () => page.evaluate(() => localStorage.getItem('qwib_save'));
      const storedPlayTime = async () => {
        const text = await stored();
        return text ? page.evaluate((t) => JSON.parse(window.qwibModule.decodeSaveText(t)).playTime, text) : null;
      };

      await page.evaluate(() => { window.qwibStorageFull = true; window.advanceTime(6000); window.game.save(true); });
      await page.waitForFunction(() => document.getElementById('qwib-save-safety-panel')?.dataset.error === 'quota-exceeded',
        null, { timeout: PATIENCE_MS });
      const refused = await playTime(page);
      assert.ok(!((await storedPlayTime()) >= refused), 'nothing of the refused save was stored');
      await page.evaluate(() => window.advanceTime(3000));
      assert.ok((await playTime(page)) > refused, 'play goes on');

      // Space again: no save is asked for; the background flush of the next minute writes what is pending.
      await page.evaluate(() => { window.qwibStorageFull = false; });
      await page.clock.fastForward(61000);
      await page.waitForFunction((t) => {
        const text = localStorage.getItem('qwib_save');
        return text !== null && JSON.parse(window.qwibModule.decodeSaveText(text)).playTime >= t;
      }, refused, { timeout: PATIENCE_MS });
      await page.waitForFunction(() => document.getElementById('qwib-save-safety-panel')?.hidden,
        null, { timeout: PATIENCE_MS });
      const record = await dbRecord(page, 'qwib_save');
      assert.equal(record.payload, await stored(), 'both copies hold the flushed save');
    } finally {
      await page.close();
      await browser.close();
    }
  });

  test('the page reads back none of the texts it wrote itself, and sees another tab\'s change to one', async () => {
    const browser = await launchBrowser();
    const page = await browser.context.newPage();
    try {
      await page.clock.install();
      await page.addInitScript(() => {
        // The keys the page wrote, and those of them it read again afterwards.
        window.__written = new Set();
        window.__readBack = [];
        const { getItem, setItem } = Storage.prototype;
        Storage.prototype.setItem = function (key, value) {
          if (this === window.localStorage) window.__written.add(key);
          return setItem.call(this, key, value);
        };
        Storage.prototype.getItem = function (key) {
          if (this === window.localStorage && window.__written.has(key)) window.__readBack.push(key);
          return getItem.call(this, key);
        };
        window.__heard = 0;
        window.addEventListener('storage', () => { window.__heard++; });
      });
      await page.goto(server.url);
      await waitForGame(page);
      await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      await pauseClock(page);
      await saveAndSettle(page);
      await page.evaluate(() => { window.__readBack = []; });
      for (let i = 0; i < 2; i++) {
        await page.clock.fastForward(61000);
        await saveAndSettle(page);
      }
      assert.deepEqual(await page.evaluate(() => window.__readBack), [],
        'two rotations and saves read no text back (the backups they copy included)');

      const current = 'qwib_save_last_safe_local_slot_1';
      const other = await browser.context.newPage();
      await other.goto(`${server.url}assets/fonts.css`);
      await other.evaluate((k) => localStorage.setItem(k, JSON.stringify({ capturedAt: 1, state: { playTime: 4242 } })),
        current);
      await page.waitForFunction(() => window.__heard > 0, null, { timeout: PATIENCE_MS });
      await page.clock.fastForward(61000);
      await saveAndSettle(page);
      const previous = await page.evaluate(() => JSON.parse(localStorage.getItem('qwib_save_last_safe_1_local_slot_1')));
      assert.equal(previous.state.playTime, 4242, 'the rotation moved the text the other tab wrote');
      await other.close();
    } finally {
      await page.close();
      await browser.close();
    }
  });

  test('the safe backups rotate by copies inside the browser, and a refused copy ends the rotation with no kept state lost', async () => {
    const browser = await launchBrowser();
    const page = await browser.context.newPage();
    try {
      // The rotation is due a minute after the last one, on the page's clock.
      await page.clock.install();
      await page.addInitScript(() => {
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (this === window.localStorage && key === window.qwibRefusedKey) throw new DOMException('refused', 'UnknownError');
          return setItem.call(this, key, value);
        };
      });
      await page.goto(server.url);
      await waitForGame(page);
      await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation === 'ready',
        null, { timeout: PATIENCE_MS });
      const keys = ['qwib_save_last_safe_local_slot_1', 'qwib_save_last_safe_1_local_slot_1',
        'qwib_save_last_safe_2_local_slot_1'];
      const backups = () => page.evaluate((ks) => ks.map((k) => {
        const text = localStorage.getItem(k);
        return text === null ? null : JSON.parse(text).state.playTime;
      }), keys);
      // From here the page moves only when the test moves it: its own frames and timers wait, so it
      // neither plays on nor saves by itself between these saves. Whatever it wrote by itself so far
      // (its first save, one of play a loaded machine ran on the real clock) is behind the first.
      await pauseClock(page);
      await saveAndSettle(page);
      const saves = [];
      const newest = [];
      for (let i = 0; i < 3; i++) {
        await page.clock.fastForward(61000);
        saves.push((await saveAndSettle(page)).playTime);
        // The rotation falls to the first save of the new minute: this one, or one the page made by
        // itself as the clock moved on, a little older where the tick worker ran between the two.
        newest.push((await backups())[0]);
        assert.ok(newest[i] <= saves[i] && (i === 0 || newest[i] > newest[i - 1]), `rotation ${i}: ${newest}`);
      }
      assert.deepEqual(await backups(), [newest[2], newest[1], newest[0]], 'newest first, one save apart');

      await page.evaluate((k) => { window.qwibRefusedKey = k; }, keys[1]);
      await page.clock.fastForward(61000);
      const fourth = await saveAndSettle(page);
      assert.ok(fourth.playTime > saves[2]);
      assert.deepEqual(await backups(), [newest[2], newest[1], newest[1]],
        'the rotation stopped at the refused copy: the newest backup was not overwritten');
    } finally {
      await page.close();
      await browser.close();
    }
  });
});
