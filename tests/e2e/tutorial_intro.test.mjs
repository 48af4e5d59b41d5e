// The intro in Chromium, as a new player meets it: WELCOME to LET'S GO! by clicks and
// keys, the completion stored in the save and the slot flag, and a reload that shows
// no box. A screenshot per screen goes to test-results/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { collectKernels, launchBrowser, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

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
const boxTitle = (page) => page.evaluate(() => document.getElementById('tutorial-title')?.textContent ?? null);

async function waitForTitle(page, title) {
  await page.waitForFunction((t) => document.getElementById('tutorial-title')?.textContent === t, title);
}

async function shot(page, n, name) {
  mkdirSync('test-results', { recursive: true });
  await page.screenshot({ path: `test-results/tutorial-intro-${n}-${name}.png` });
}

describe('the intro tutorial', () => {
  test('a new game plays WELCOME to LET\'S GO! by keys and clicks; a reload shows none', async () => {
    const page = await browser.context.newPage();
    await stageStorage(page, {});
    await page.goto(server.url);
    await waitForGame(page);
    await waitForTitle(page, 'WELCOME!');
    await shot(page, 1, 'welcome');

    await page.click('#tutorial-next-btn');
    await waitForTitle(page, 'CONTROLS');
    assert.match(await page.textContent('#tutorial-body'), /Q - OBJECTIVES/);
    await shot(page, 2, 'controls');

    // Holding C moves on to the task; the task has no button and waits for a kernel.
    await page.keyboard.down('c');
    await advance(page, 100);
    await page.keyboard.up('c');
    await waitForTitle(page, 'TASK');
    assert.equal(await page.isVisible('#tutorial-next-btn'), false);
    await shot(page, 3, 'task');
    // C also steps the movement mode (keys, cursor, click): round to the keys for the walk to a kernel.
    for (let i = 0; i < 3 && (await advance(page, 0)).modes.movementMode !== 'wasd'; i++) {
      const mode = (await advance(page, 0)).modes.movementMode;
      await page.keyboard.press('c');
      await page.waitForFunction((m) => JSON.parse(window.render_game_to_text()).modes.movementMode !== m, mode);
    }
    assert.equal((await advance(page, 0)).modes.movementMode, 'wasd');

    await advance(page, 5000);
    await collectKernels(page, 1);
    await advance(page, 50);
    await waitForTitle(page, 'YUM!');
    await shot(page, 4, 'yum');

    await page.click('#tutorial-next-btn');
    await waitForTitle(page, 'SHOP');
    await page.waitForFunction(() => document.getElementById('upgrade-node-p_value')?.classList.contains('tutorial-highlight'));
    await shot(page, 5, 'shop');

    await page.click('#tutorial-next-btn');
    await waitForTitle(page, 'REQWIB');
    await page.waitForFunction(() => document.getElementById('reqwib-panel')?.classList.contains('tutorial-highlight-prestige'));
    await shot(page, 6, 'reqwib');

    await page.click('#tutorial-next-btn');
    await waitForTitle(page, 'READY!');
    assert.equal(await page.textContent('#tutorial-next-btn'), "LET'S GO!");
    await shot(page, 7, 'ready');

    await page.click('#tutorial-next-btn');
    await page.waitForFunction(() => !document.getElementById('tutorial-overlay'));
    await shot(page, 8, 'done');
    assert.equal(await page.evaluate(() => localStorage.getItem('qwib_seen_tutorial')), 'true');
    const saved = await savedState(page);
    assert.equal(saved.hasCompletedIntroTutorial, true);

    await page.reload();
    await waitForGame(page);
    await advance(page, 500);
    assert.equal(await boxTitle(page), null);
    assert.equal(await page.evaluate(() => !!document.getElementById('tutorial-overlay')), false);
    await page.close();
  });
});
