// What a player sees after progress that comes without a reload, in Chromium: a map arrow's lock
// label follows its lock (the first Reqwib, an import), and the currency badges after an import
// count none of what it brought as income and read in the imported number format. Time is driven
// with advanceTime; waits are for page conditions.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  mkdirSync('test-results', { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Plays `body` on a page whose first load reads `save` (plain JSON), or a new game without one (the
// tests share one profile: what an earlier one stored is wiped). The page is closed however the body
// ends: a tab left open would be the one that writes the saves.
async function play(save, body) {
  const page = await browser.context.newPage();
  try {
    // The intro has been seen: its box would hold the input these plays need.
    await stageStorage(page, { qwib_seen_tutorial: 'true', ...(save ? { qwib_save: save } : {}) });
    page.on('dialog', (dialog) => dialog.accept());
    await page.goto(server.url);
    await waitForGame(page);
    await body(page);
  } finally {
    await page.close();
  }
}

// Runs `ms` of game time, then reads the texts of `ids` in the same task.
const advanceAndRead = (page, ms, ids) => page.evaluate(([t, list]) => {
  window.advanceTime(t);
  return list.map((id) => document.getElementById(id)?.textContent);
}, [ms, ids]);

const arrowLabel = async (page) => (await advanceAndRead(page, 300, ['map-arrow-right']))[0];
const mapId = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()).map.id);

// Presses an arrow as a pointer does and waits until its transition has ended.
async function pressArrow(page, id) {
  await page.evaluate((arrowId) => document.getElementById(arrowId).dispatchEvent(
    new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true })), id);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
    { timeout: PATIENCE_MS });
}

// The current save with the changes `change` answers for it, imported through the game's file input as
// a player picks a file; waits until the import has settled and answers its result.
async function importWith(page, change) {
  await page.waitForFunction(() => JSON.parse(window.qwibModule.persistenceStatus()).preparation !== 'preparing',
    null, { timeout: PATIENCE_MS });
  const current = await savedState(page);
  const file = await page.evaluate((state) => window.qwibModule.encodeSaveText(JSON.stringify(state)),
    { ...current, ...change(current) });
  const settled = await page.evaluate(() => window.qwibSaveFiles.state().importsSettled);
  await page.setInputFiles('#save-import-input', { name: 'mine.qwib', mimeType: 'application/octet-stream',
    buffer: Buffer.from(file) });
  await page.waitForFunction((n) => window.qwibSaveFiles.state().importsSettled > n, settled,
    { timeout: PATIENCE_MS });
  return page.evaluate(() => window.qwibSaveFiles.state().lastImport);
}

// The first Reqwib through the shop's tab, as a player does it.
async function reqwib(page) {
  await page.click('#tab-btn-pr');
  await page.waitForSelector('#rebirth-btn.available', { timeout: PATIENCE_MS });
  await page.click('#rebirth-btn');
  await page.waitForFunction(() => JSON.parse(window.render_game_to_text()).resources.goldenFeathers > 0, null,
    { timeout: PATIENCE_MS });
}

const BEFORE_THE_FIRST_REQWIB = {
  saveVersion: 14,
  resources: { popcorn: 5400, goldenFeathers: 0 },
  upgrades: { p_value: 30, p_capacity: 12, p_speed: 6 },
  playTime: 3600,
  rebirthCount: 0,
};

describe('progress without a reload', () => {
  test('the meadow\'s right arrow opens with the first Reqwib', () => play(BEFORE_THE_FIRST_REQWIB, async (page) => {
    assert.equal(await arrowLabel(page), 'REQUIRES 1 REQWIB>>');
    await reqwib(page);
    assert.equal(await arrowLabel(page), 'Sunflower Field>>');
    assert.deepEqual(await page.evaluate(() => [...document.getElementById('map-arrow-right').classList].sort()),
      ['map-arrow', 'new-unlock']);
    await page.screenshot({ path: 'test-results/arrow-after-reqwib.png' });
    await pressArrow(page, 'map-arrow-right');
    assert.equal(await mapId(page), 1);
  }));

  test('an import that unlocks the bridge opens the field\'s right arrow', () => play(
    { saveVersion: 14, resources: { popcorn: 0 }, rebirthCount: 1 }, async (page) => {
      await pressArrow(page, 'map-arrow-right');
      assert.equal(await mapId(page), 1);
      assert.equal(await arrowLabel(page), 'REQUIRES EVOLUTION>>');

      assert.deepEqual(await importWith(page, () => ({ hasUnlockedEvolve: true })), { ok: true, reason: '' });
      assert.equal(await mapId(page), 1);
      assert.equal(await arrowLabel(page), 'Bridge>>');
      await page.screenshot({ path: 'test-results/arrow-after-import.png' });
      await pressArrow(page, 'map-arrow-right');
      assert.equal(await mapId(page), 2);
    }));

  test('after an import the badges show no income from it, in scientific notation', () => play(null, async (page) => {
    assert.deepEqual(await advanceAndRead(page, 3000, ['val-popcorn', 'rate-popcorn', 'map-arrow-right']),
      ['0', '0/s', 'REQUIRES 1 REQWIB>>'], 'a new game');

    const result = await importWith(page, (state) => ({
      resources: { ...state.resources, popcorn: 6.15752e9 },
      settings: { ...state.settings, useScientific: true, currencyRateDisplay: 'minute' },
    }));
    assert.deepEqual(result, { ok: true, reason: '' });
    // Rates are sampled every 0.1 s of game time: the import's jump would show at once, and for minutes.
    for (const ms of [100, 1000, 5000]) {
      assert.deepEqual(await advanceAndRead(page, ms, ['val-popcorn', 'rate-popcorn']), ['6.158e+9', '0/m'],
        `${ms} ms after the import`);
    }
    await page.screenshot({ path: 'test-results/badge-after-import.png' });

    // Income after it counts, in the same format: the Reqwib's golden feathers (millions, so that even
    // spread over the rate's whole window they read in exponent form).
    await reqwib(page);
    const [feathers] = await advanceAndRead(page, 300, ['rate-feathers']);
    assert.match(feathers, /^\+[1-9]\.\d{3}e\+\d+\/m$/);
    await page.screenshot({ path: 'test-results/badge-rate-scientific.png' });
  }));
});
