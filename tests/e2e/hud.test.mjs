// The HUD in Chromium: the badges of a new and a late-game save, the utility bar
// with fast travel, focus and keys on the badges, the shop footer's links, and
// screenshots at 1280 x 720 and on an emulated phone (844 x 390).
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { LATE_GAME_SAVE, launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const results = path.join(root, 'test-results', 'hud');
mkdirSync(results, { recursive: true });

// The late-game save with the two ore badges switched on.
const LATE_GAME = { ...LATE_GAME_SAVE, settings: { currencyBadgeModes: { goldore: 'on', bruteore: 'on' } } };

let server;
let desktop;
let phone;

before(async () => {
  server = await startServer();
  desktop = await launchBrowser({ device: { viewport: { width: 1280, height: 720 } } });
  phone = await launchBrowser({
    device: { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
  });
});
after(async () => {
  await desktop?.close();
  await phone?.close();
  server?.close();
});

async function openGame(browser, save) {
  const page = await browser.context.newPage();
  if (save) await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await waitForGame(page);
  // Past the 90 ms floor and a heartbeat: the HUD shows the loaded state.
  await page.evaluate(() => window.advanceTime(1500));
  return page;
}

const hud = (page) => page.evaluate(() => {
  const shown = (el) => el && getComputedStyle(el).display !== 'none';
  const badges = [...document.querySelectorAll('.currency-badge')].filter(shown).map((b) => b.id.slice(6));
  return {
    badges,
    popcorn: document.getElementById('val-popcorn')?.textContent,
    bar: document.getElementById('hud-utility-bar')?.dataset.hasVisibleButtons,
    buttons: [...document.querySelectorAll('.hud-utility-btn')].filter(shown).map((b) => b.id),
    footer: [...document.querySelectorAll('#shop-footer-actions a')].map((a) => [a.id, a.rel, a.target]),
    tabs: [...document.querySelectorAll('.tab-btn')].filter(shown).map((b) => b.dataset.tab),
  };
});

async function shoot(page, name) {
  await page.evaluate(() => window.advanceTime(600));  // the fades and unlock animations end
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.screenshot({ path: path.join(results, name) });
}

describe('the HUD', () => {
  test('a new save shows popcorn and feathers, the tab bar and the footer', async () => {
    const page = await openGame(desktop);
    const h = await hud(page);
    assert.deepEqual(h.badges, ['popcorn', 'feathers']);
    assert.equal(h.popcorn, '0');
    assert.deepEqual(h.tabs, ['P', 'PR']);
    assert.deepEqual(h.footer, [['shop-footer-community-btn', 'noopener noreferrer', '_blank'],
      ['shop-footer-store-btn', 'noopener noreferrer', '_blank']]);
    await shoot(page, 'hud-new-1280x720.png');
    await page.close();
  });

  test('a late-game save shows its badges, the mine group and fast travel', async () => {
    const page = await openGame(desktop, LATE_GAME);
    const h = await hud(page);
    assert.deepEqual(h.badges, ['popcorn', 'goldenpopcorn', 'echopopcorn', 'feathers', 'seeds', 'twigs', 'moneta',
      'bruteore', 'goldore']);
    assert.equal(h.bar, 'true');
    assert.ok(h.buttons.includes('hud-fast-travel-btn'));
    await shoot(page, 'hud-late-1280x720.png');

    await page.click('#hud-fast-travel-btn');
    await page.waitForFunction(() => document.getElementById('fast-travel-panel').classList.contains('open'), null,
      { timeout: PATIENCE_MS });
    await page.evaluate(() => window.advanceTime(300));
    assert.equal(await page.evaluate(() => document.getElementById('hud-fast-travel-btn').classList.contains('is-active')),
      true);
    await page.close();
  });

  test('badges take the focus with a visible ring; Enter and Space switch views', async () => {
    const page = await openGame(desktop, LATE_GAME);
    const focused = await page.evaluate(() => {
      const badge = document.getElementById('badge-moneta');
      badge.focus();
      const style = getComputedStyle(badge);
      return { active: document.activeElement.id, outline: style.outlineStyle, width: style.outlineWidth };
    });
    assert.deepEqual(focused, { active: 'badge-moneta', outline: 'solid', width: '3px' });
    await page.keyboard.press('Enter');
    await page.evaluate(() => window.advanceTime(200));
    assert.equal(await page.evaluate(() => document.getElementById('badge-moneta').dataset.currencyView), 'fishcaught');
    assert.match(await page.evaluate(() => document.getElementById('rate-moneta').textContent), /\/h$/);
    await page.keyboard.press(' ');
    await page.evaluate(() => window.advanceTime(200));
    assert.equal(await page.evaluate(() => document.getElementById('badge-moneta').dataset.currencyView), 'moneta');

    const button = await page.evaluate(() => {
      const b = document.getElementById('hud-fast-travel-btn');
      b.focus();
      return { active: document.activeElement.id, outline: getComputedStyle(b).outlineStyle };
    });
    assert.deepEqual(button, { active: 'hud-fast-travel-btn', outline: 'solid' });
    await shoot(page, 'hud-focus-1280x720.png');
    await page.close();
  });

  test('a footer link opens a new tab without an opener', async () => {
    const page = await openGame(desktop);
    // The store address is served by nobody: the new tab is seen as it starts.
    const popupPromise = desktop.context.waitForEvent('page', { timeout: PATIENCE_MS });
    await page.evaluate(() => {
      const a = document.getElementById('shop-footer-store-btn');
      a.href = 'about:blank#store';
      a.click();
    });
    const popup = await popupPromise;
    await popup.waitForLoadState('domcontentloaded', { timeout: PATIENCE_MS }).catch(() => {});
    assert.equal(await popup.evaluate(() => window.opener), null);
    await popup.close();
    await page.close();
  });

  test('the HUD on an emulated phone', async () => {
    for (const [name, save] of [['new', null], ['late', LATE_GAME]]) {
      const page = await openGame(phone, save);
      const h = await hud(page);
      assert.ok(h.badges.includes('popcorn'));
      const fits = await page.evaluate(() => {
        const area = document.getElementById('game-area').getBoundingClientRect();
        return [...document.querySelectorAll('.currency-badge, .hud-utility-btn')]
          .filter((e) => getComputedStyle(e).display !== 'none')
          .every((e) => {
            const r = e.getBoundingClientRect();
            return r.left >= area.left && r.right <= area.right + 1 && r.top >= area.top && r.bottom <= area.bottom + 1;
          });
      });
      assert.equal(fits, true, `${name}: every badge and button inside the game area`);
      await shoot(page, `hud-${name}-844x390.png`);
      await page.close();
    }
  });
});
