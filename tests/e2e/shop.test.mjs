// The shop's popcorn and Reqwib tabs and the summary of time away, in Chromium:
// a new game buys its first popcorn rows, a fixture save does the first Reqwib and
// buys a Reqwib row, every step survives a reload; a save two hours old opens the
// welcome-back window. Time is driven with advanceTime; waits are for page conditions.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { collectKernels, launchBrowser, PATIENCE_MS, savedState, startServer, waitForGame } from './harness.mjs';

let server;

before(async () => {
  server = await startServer();
  mkdirSync('test-results', { recursive: true });
});
after(() => server?.close());

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const snapshot = (page) => advance(page, 0);
const text = (page, selector) => page.locator(selector).innerText();

// A page of a fresh profile, its first load reading `save` (plain JSON) when given.
// The save is put in place before any game code runs, so no exit flush can overwrite it.
async function openGame(browser, save) {
  const page = await browser.context.newPage();
  if (save) {
    await page.addInitScript((json) => {
      if (sessionStorage.getItem('qwib_shop_seeded')) return;
      sessionStorage.setItem('qwib_shop_seeded', '1');
      const state = JSON.parse(json);
      if (state.lastActiveAt === 'TWO_HOURS_AGO') state.lastActiveAt = Date.now() - 2 * 3600 * 1000;
      localStorage.setItem('qwib_save', JSON.stringify(state));
    }, JSON.stringify(save));
  }
  await page.goto(server.url);
  await waitForGame(page);
  return page;
}

async function reload(page) {
  await savedState(page);
  await page.reload();
  await waitForGame(page);
}

describe('the shop tree', () => {
  test('a new game collects kernels and buys p_value and p_capacity in tab P; a reload keeps them', async () => {
    const browser = await launchBrowser();
    try {
      const page = await openGame(browser);
      await page.waitForSelector('#upgrade-node-p_value', { timeout: PATIENCE_MS });
      assert.equal(await text(page, '#upgrade-level-p_value'), '1/999');
      assert.equal(await page.locator('#upgrade-node-p_golden_popcorn_value').count(), 0, 'hidden before the desert core');

      // p_value costs 1 at level 1; then kernels pay 2, and p_capacity costs 3.
      let collected = await collectKernels(page, 1);
      assert.ok(collected.resources.popcorn >= 1, JSON.stringify(collected.resources));
      await advance(page, 300);  // the shop's 0.2 s refresh
      assert.match(await page.locator('#upgrade-buy-p_value').getAttribute('class'), /affordable/);
      await page.click('#upgrade-buy-p_value');
      assert.equal(await text(page, '#upgrade-level-p_value'), '2/999');

      // The page's own frames may eat a kernel at any moment, so the price is read within one
      // task: the popcorn before and after the click.
      collected = await collectKernels(page, 3);
      assert.ok(collected.resources.popcorn >= 3, JSON.stringify(collected.resources));
      const paid = await page.evaluate(() => {
        const popcorn = () => JSON.parse(window.render_game_to_text()).resources.popcorn;
        const before = popcorn();
        document.getElementById('upgrade-buy-p_capacity').click();
        return before - popcorn();
      });
      assert.equal(paid, 3);
      assert.equal(await text(page, '#upgrade-level-p_capacity'), '2/40');
      await page.screenshot({ path: 'test-results/shop-tab-p.png' });

      // A forged id on a shop click buys nothing and throws nothing.
      await page.evaluate(() => {
        const b = document.createElement('button');
        b.id = 'forged-buy';
        b.dataset.action = 'upgrade-buy';
        b.dataset.id = 'pr_popcorn_mult';
        document.body.appendChild(b);
        b.click();
        b.remove();
      });

      const saved = await savedState(page);
      assert.equal(saved.upgrades.p_value, 2);
      assert.equal(saved.upgrades.p_capacity, 2);
      assert.equal(saved.upgrades.pr_popcorn_mult, undefined);

      await reload(page);
      await page.waitForSelector('#upgrade-node-p_value', { timeout: PATIENCE_MS });
      assert.equal(await text(page, '#upgrade-level-p_value'), '2/999');
      assert.equal(await text(page, '#upgrade-level-p_capacity'), '2/40');
      // At least what was saved: the exit flush may have stored a kernel eaten since.
      const reloaded = (await snapshot(page)).resources.popcorn;
      assert.ok(reloaded >= saved.resources.popcorn, `${reloaded} < ${saved.resources.popcorn}`);
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });

  test('the first Reqwib in tab PR from a fixture save, then a Reqwib row; a reload keeps both', async () => {
    const browser = await launchBrowser();
    try {
      const page = await openGame(browser, {
        saveVersion: 14,
        resources: { popcorn: 5400, goldenFeathers: 0 },
        upgrades: { p_value: 30, p_capacity: 12, p_speed: 6 },
        playTime: 3600,
        rebirthCount: 0,
      });
      await page.click('#tab-btn-pr');
      await page.waitForSelector('#rebirth-btn.available', { timeout: PATIENCE_MS });
      assert.equal(await text(page, '#reqwib-payout-amount'), '+5');
      assert.equal(await text(page, '#rebirth-btn'), 'REQWIB');
      assert.match(await text(page, '#tab-badge-pr'), /^\+ 5/);
      await page.screenshot({ path: 'test-results/shop-tab-pr.png' });

      await page.click('#rebirth-btn');
      await page.waitForFunction(() => JSON.parse(window.render_game_to_text()).resources.goldenFeathers === 5,
        null, { timeout: PATIENCE_MS });
      const reborn = await savedState(page);
      assert.equal(reborn.rebirthCount, 1);
      assert.equal(reborn.upgrades.p_value, undefined, 'the popcorn rows start over');
      assert.equal(reborn.upgrades.p_capacity, undefined);
      assert.equal((await snapshot(page)).resources.popcorn, 0);
      await page.waitForSelector('#rebirth-btn.unavailable', { timeout: PATIENCE_MS });

      // POPCORN MULT costs 1 golden feather at level 1, then 3: the max button previews both.
      await page.hover('#upgrade-max-pr_popcorn_mult');
      await page.waitForFunction(() => document.getElementById('upgrade-level-pr_popcorn_mult').textContent === '1 >> 3/7',
        null, { timeout: PATIENCE_MS });
      assert.match(await text(page, '#upgrade-buy-pr_popcorn_mult'), /-4/);
      await page.hover('#reqwib-payout-amount');
      assert.equal(await text(page, '#upgrade-level-pr_popcorn_mult'), '1/7');
      await page.click('#upgrade-buy-pr_popcorn_mult');
      assert.equal(await text(page, '#upgrade-level-pr_popcorn_mult'), '2/7');
      assert.equal((await snapshot(page)).resources.goldenFeathers, 4);

      await reload(page);
      const kept = await savedState(page);
      assert.equal(kept.rebirthCount, 1);
      assert.equal(kept.upgrades.pr_popcorn_mult, 2);
      assert.equal((await snapshot(page)).resources.goldenFeathers, 4);
      await page.click('#tab-btn-pr');
      await page.waitForSelector('#upgrade-node-pr_popcorn_mult', { timeout: PATIENCE_MS });
      assert.equal(await text(page, '#upgrade-level-pr_popcorn_mult'), '2/7');
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });
});

describe('time away', () => {
  test('a save last active two hours ago opens the welcome-back summary', async () => {
    const browser = await launchBrowser();
    try {
      const page = await openGame(browser, {
        saveVersion: 14, resources: { popcorn: 12 }, playTime: 600, lastActiveAt: 'TWO_HOURS_AGO',
      });
      await page.waitForSelector('#offline-rewards-window', { timeout: PATIENCE_MS });
      assert.equal(await text(page, '.offline-rewards-title'), 'WELCOME BACK!');
      assert.equal(await text(page, '#offline-rewards-away'), 'You were away for 2h.');
      assert.equal(await page.locator('#offline-rewards-help').getAttribute('data-game-tooltip-desc'),
        'Companions keep working for 8h while you are offline.');
      assert.equal(await text(page, '#offline-rewards-list'), 'No rewards.');
      await page.screenshot({ path: 'test-results/offline-summary.png' });

      await page.click('#offline-rewards-close');
      await page.waitForSelector('#offline-rewards-window', { state: 'detached', timeout: PATIENCE_MS });
      const saved = await savedState(page);
      assert.ok(Date.now() - saved.lastActiveAt < 600000, 'the absence was settled');

      // Back at once: no summary.
      await reload(page);
      await advance(page, 500);
      assert.equal(await page.locator('#offline-rewards-window').count(), 0);
      assert.deepEqual(browser.problems, []);
    } finally {
      await browser.close();
    }
  });
});
