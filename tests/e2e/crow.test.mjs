// The qwibsmith crow in Chromium, from a save whose mine is open and whose crow is ready for its
// first reqwib: key 5 opens the crow's window, its REQWIB button asks first and then resets the
// crow to level 1 keeping its training, and a reload keeps the reqwib.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

const SHOTS = 'test-results/crow';
let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  mkdirSync(SHOTS, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const crowSave = {
  saveVersion: 14,
  evolutionCount: 2,
  floorOneMineEntranceOpened: true,
  hasSeenQwibsmithIntro: true,
  hasSeenMineTutorial: true,
  sunflowerUpgrades: { d_mine_work_perch: 1 },
  mine: { crowLevel: 4, crowXp: 25, highestArea: 1, journeyVersion: 1 },
};

describe('the qwibsmith crow', () => {
  test('key 5 opens the crow window and a reqwib survives a reload', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 720 });
    await stageStorage(page, { qwib_save: crowSave });
    await page.goto(server.url);
    await waitForGame(page);

    await page.keyboard.press('5');
    const win = page.locator('#crow-menu-container');
    await win.waitFor({ state: 'visible', timeout: PATIENCE_MS });
    assert.equal(await page.locator('#crow-menu-level').textContent(), 'LV 4');
    assert.match(await win.textContent(), /0\/8/);
    await page.screenshot({ path: `${SHOTS}/crow-window-1280.png` });

    await page.locator('#crow-reqwib-btn').click();
    const confirm = page.locator('#crow-reqwib-confirmation');
    await confirm.waitFor({ state: 'visible', timeout: PATIENCE_MS });
    assert.match(await confirm.textContent(), /from level 4 to 1/);
    await page.locator('#crow-reqwib-confirmation-confirm').click();
    await confirm.waitFor({ state: 'detached', timeout: PATIENCE_MS });
    assert.equal(await page.locator('#crow-menu-level').textContent(), 'LV 1');
    assert.match(await win.textContent(), /1\/8/);

    const saved = await savedState(page);
    assert.equal(saved.mine.crowReqwibCount, 1);
    assert.equal(saved.mine.crowLevel, 1);
    assert.equal(saved.mine.crowTrainingLevel, 4);

    await page.reload();
    await waitForGame(page);
    const again = await savedState(page);
    assert.equal(again.mine.crowReqwibCount, 1);
    assert.equal(again.mine.crowTrainingLevel, 4);
    await page.keyboard.press('5');
    await win.waitFor({ state: 'visible', timeout: PATIENCE_MS });
    assert.match(await win.textContent(), /1\/8/);
    // The second row asks for level 5 and two giants: the button stays off.
    assert.equal(await page.locator('#crow-reqwib-btn').isDisabled(), true);
    await page.setViewportSize({ width: 390, height: 844 });
    await page.screenshot({ path: `${SHOTS}/crow-window-phone.png` });
    await page.close();
  });
});
