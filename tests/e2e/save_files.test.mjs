// Save files in Chromium: imports through the game's real file input (hostile files refused with the
// current save untouched, an accepted one downloading the backup first and reading the new save back, a
// refused store write reported), and the export of the current save as a browser download.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, saveAndSettle, startServer, waitForGame } from './harness.mjs';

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

const INVALID = 'This file is not a valid Qwib save or exceeds the 2 MiB limit.';
const filesState = (page) => page.evaluate(() => window.qwibSaveFiles.state());

async function gamePage() {
  const page = await browser.context.newPage();
  await page.addInitScript(() => {
    // A switch the tests flip: every write of the save's two copies is refused as a full quota.
    const setItem = Storage.prototype.setItem;
    Storage.prototype.setItem = function (key, value) {
      if (window.qwibRefuseSaves && key === 'qwib_save') {
        throw new DOMException('full', 'QuotaExceededError');
      }
      return setItem.call(this, key, value);
    };
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (window.qwibRefuseSaves) throw new DOMException('full', 'QuotaExceededError');
      return put.apply(this, args);
    };
  });
  page.on('dialog', (dialog) => dialog.accept());
  await page.goto(server.url);
  await waitForGame(page);
  await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation !== 'preparing',
    null, { timeout: PATIENCE_MS });
  await page.evaluate(() => window.advanceTime(3000));
  await saveAndSettle(page);
  return page;
}

// Picks the file in the game's input and waits for the import to settle.
async function importFile(page, name, content) {
  const settled = (await filesState(page)).importsSettled;
  await page.setInputFiles('#save-import-input', {
    name, mimeType: 'application/octet-stream', buffer: Buffer.isBuffer(content) ? content : Buffer.from(content),
  });
  await page.waitForFunction((n) => window.qwibSaveFiles.state().importsSettled > n, settled,
    { timeout: PATIENCE_MS });
  const state = await filesState(page);
  const input = await page.evaluate(() => document.getElementById('save-import-input').files.length);
  assert.equal(input, 0, 'the input was cleared');
  return state;
}

// The current save with some fields changed, in the byte form.
const currentSaveWith = (page, fields) => page.evaluate((f) => {
  const state = JSON.parse(window.qwibModule.decodeSaveText(localStorage.getItem('qwib_save')));
  return window.qwibModule.encodeSaveText(JSON.stringify({ ...state, ...f }));
}, fields);

describe('save files', () => {
  test('hostile files are refused as invalid and the current save stays as it was', async () => {
    const page = await gamePage();
    const storedPlayTime = () => page.evaluate(() => JSON.parse(
      window.qwibModule.decodeSaveText(localStorage.getItem('qwib_save'))).playTime);
    const playTime = await storedPlayTime();
    const deep = '{"a":'.repeat(600) + '1' + '}'.repeat(600);
    const hostile = [
      ['over the limit', Buffer.alloc(2097153, 0x20)],
      ['no save', '{"hello":"world","list":[1,2,3]}'],
      ['deep nesting', deep],
      ['a newer format', await currentSaveWith(page, { saveVersion: 999 })],
      ['base64 of junk', await page.evaluate(() => window.qwibModule.encodeSaveText('hello, not a save'))],
      ['empty', ''],
    ];
    for (const [name, content] of hostile) {
      const state = await importFile(page, `${name.replace(/\W/g, '_')}.qwib`, content);
      assert.deepEqual(state.lastImport, { ok: false, reason: 'invalid' }, name);
      assert.equal(state.messages.at(-1), INVALID, name);
      // The game keeps its state (it plays on meanwhile) and the stored save is still its own.
      assert.ok((await page.evaluate(() => window.game.playTime)) >= playTime, name);
      assert.ok((await storedPlayTime()) >= playTime, `${name}: the stored save was replaced`);
    }
    await page.close();
  });

  test('an accepted import downloads the backup first and the new save survives a reload', async () => {
    const page = await gamePage();
    const oldPlayTime = await page.evaluate(() => window.game.playTime);
    const file = await currentSaveWith(page, { playTime: 7200, resources: { popcorn: [1], twigs: { a: 1 } } });
    const download = page.waitForEvent('download', { timeout: PATIENCE_MS });
    const state = await importFile(page, 'mine.qwib', file);
    assert.deepEqual(state.lastImport, { ok: true, reason: '' }, JSON.stringify(state));
    assert.equal(state.messages.at(-1), 'Save imported!');
    const backup = await download;
    assert.match(backup.suggestedFilename(), /^qwib_save_before_import_\d+\.qwib$/);
    const backupText = readFileSync(await backup.path(), 'utf8');
    const backupState = JSON.parse(await page.evaluate((t) => window.qwibModule.decodeSaveText(t), backupText));
    assert.ok(backupState.playTime >= oldPlayTime && backupState.playTime < 7200,
      'the backup holds the save before the import');
    assert.ok((await page.evaluate(() => window.game.playTime)) >= 7200);
    await page.reload();
    await waitForGame(page);
    assert.ok((await page.evaluate(() => window.game.playTime)) >= 7200, 'the import survived the reload');
    await page.close();
  });

  test('a refused store write answers local-persistence-failed after the backup', async () => {
    const page = await gamePage();
    const file = await currentSaveWith(page, { playTime: 9000 });
    const download = page.waitForEvent('download', { timeout: PATIENCE_MS });
    await page.evaluate(() => { window.qwibRefuseSaves = true; });
    const state = await importFile(page, 'mine.qwib', file);
    assert.deepEqual(state.lastImport, { ok: false, reason: 'local-persistence-failed' });
    assert.equal(state.messages.at(-1),
      'The import could not be confirmed in local storage. Your previous save backup was downloaded.');
    assert.match((await download).suggestedFilename(), /^qwib_save_before_import_\d+\.qwib$/);
    // The game saved on its own before the switch; what is stored is never the refused import.
    const stored = await page.evaluate(() => JSON.parse(
      window.qwibModule.decodeSaveText(localStorage.getItem('qwib_save'))).playTime);
    assert.ok(stored < 9000, `the stored save is the import (${stored})`);
    await page.evaluate(() => { window.qwibRefuseSaves = false; });
    await page.close();
  });

  test('exporting the current save downloads it and shows no notice', async () => {
    const page = await gamePage();
    const download = page.waitForEvent('download', { timeout: PATIENCE_MS });
    await page.evaluate(() => window.qwibSaveFiles.exportCurrentSave());
    const file = await download;
    assert.match(file.suggestedFilename(), /^qwib_save_\d+\.qwib$/);
    const text = readFileSync(await file.path(), 'utf8');
    const state = JSON.parse(await page.evaluate((t) => window.qwibModule.decodeSaveText(t), text));
    assert.ok(state.playTime > 0);
    assert.equal(await page.evaluate(() => document.querySelector('.save-export-notice')), null);
    await page.close();
  });
});
