// The sparrow flock in Chromium: it eats the meadow's kernels while the bird is on the castle
// (its XP rises), key 1 opens its window, whose mitosis button doubles the flock and whose feed-rate
// field takes only 1 to 100; a meadow with 16 sparrows is drawn; the companion windows, at their
// fullest, fit the game area below the currency badges at 1280 x 720 and on phones.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  LATE_GAME_SAVE, launchBrowser, PATIENCE_MS, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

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

const FLOCK_SAVE = {
  saveVersion: 14,
  resources: { popcorn: 5000000, sunflowerSeeds: 1000 },
  evolutionCount: 1,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  // Enough for the first mitosis (10 000 XP) from the start.
  sparrow: { unlocked: true, level: 1, xp: 20000 },
  sparrowSeedFeedRatePercent: 25,
  sunflowerUpgrades: { d_sparrow_mitosis: 1, d_seed_feeder: 1 },
};

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// The sparrow's total XP: the XP inside its level and that of every level below it.
function totalValue(state) {
  let total = state.sparrow.xp;
  for (let level = 1; level < state.sparrow.level; level += 1) total += 40 * level;
  return total;
}


describe('the sparrow flock', () => {
  test('eats meadow kernels while the bird is on the castle; key 1 opens the window, mitosis works', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await stageStorage(page, { qwib_save: FLOCK_SAVE });
    await page.goto(server.url);
    await waitForGame(page);
    for (let i = 0; i < 3; i += 1) await pressArrow(page, 'map-arrow-right');
    assert.equal((await snapshot(page)).map.id, 3);

    const before = totalValue(await savedState(page));
    // A simulated minute on the castle: the meadow keeps spawning and the flock keeps eating.
    for (let i = 0; i < 12; i += 1) await advance(page, 5000);
    const after = await savedState(page);
    assert.equal((await snapshot(page)).map.id, 3);
    assert.ok(totalValue(after) > before, `sparrow XP ${before} -> ${totalValue(after)}`);

    // Tab opens the companions drop-down with the sparrow's option.
    await page.keyboard.press('Tab');
    await page.waitForSelector('#companions-menu-panel.open [data-companion="sparrow"]', { timeout: PATIENCE_MS });
    await page.keyboard.press('Tab');

    // Key 1 opens the window; its action button is a mitosis (the flock holds over 10 000 XP).
    await page.keyboard.press('Digit1');
    await page.waitForSelector('#sparrow-menu-container #sparrow-action-btn:not([disabled])', { timeout: PATIENCE_MS });
    mkdirSync('test-results', { recursive: true });
    await page.screenshot({ path: 'test-results/sparrow-window.png' });
    assert.equal(after.sparrowCount, 1);
    await page.click('#sparrow-action-btn');
    const doubled = await savedState(page);
    assert.equal(doubled.sparrowCount, 2);
    // Level and XP start again (the flock may have eaten a kernel or two since).
    assert.ok(totalValue(doubled) < 100, JSON.stringify(doubled.sparrow));

    // The feed-rate field: text, 0 and 101 leave the stored 25 %, 42 is taken.
    const setRate = (value) => page.evaluate((v) => {
      const field = document.getElementById('sparrow-feed-rate-input');
      field.value = v;
      field.dispatchEvent(new Event('change', { bubbles: true }));
      return document.getElementById('sparrow-feed-rate-input').value;
    }, value);
    for (const bad of ['abc', '0', '101']) {
      assert.equal(await setRate(bad), '25', bad);
    }
    await setRate('42');
    assert.equal((await savedState(page)).sparrowSeedFeedRatePercent, 42);

    // Escape closes the window first.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('sparrow-menu-container'), null, { timeout: PATIENCE_MS });
    assert.equal(await page.$('#settings-modal'), null);
    await page.close();
  });

  test('a meadow with 16 sparrows draws them all', async () => {
    const page = await browser.context.newPage();
    await page.setViewportSize({ width: 1280, height: 800 });
    await stageStorage(page, { qwib_save: { ...FLOCK_SAVE, sparrowCount: 16 } });
    await page.addInitScript(() => {
      const drawn = { frames: 0, sparrows: 0, last: 0 };
      const proto = CanvasRenderingContext2D.prototype;
      const drawImage = proto.drawImage;
      proto.drawImage = function (img, ...args) {
        if (img instanceof HTMLImageElement && img.src.endsWith('/sparrow.png')) drawn.sparrows += 1;
        return drawImage.call(this, img, ...args);
      };
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (cb) => raf((t) => {
        drawn.last = drawn.sparrows;
        drawn.sparrows = 0;
        drawn.frames += 1;
        cb(t);
      });
      window.qwibSparrowDraws = drawn;
    });
    await page.goto(server.url);
    await waitForGame(page);
    // Kernels to eat, and the flock spread over the meadow.
    await advance(page, 20000);
    await page.waitForFunction(() => window.qwibSparrowDraws.last >= 16, null, { timeout: PATIENCE_MS });
    mkdirSync('test-results', { recursive: true });
    await page.screenshot({ path: 'test-results/sparrow-meadow-16.png' });
    await page.close();
  });
});

// A phone as its browser reports itself: touch, a small viewport and a phone's user agent.
const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const phone = (width, height) => ({
  viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 2, userAgent: PHONE_AGENT,
});

// Every badge's currency held and every card of both windows shown: the tallest they get.
const FULL_WINDOWS_SAVE = {
  ...LATE_GAME_SAVE,
  sparrow: { unlocked: true, level: 60, xp: 100, maxLevelReached: 60 },
  sparrowCount: 16,
  sparrowPrestigeCount: 3,
  sunflowerUpgrades: {
    ...LATE_GAME_SAVE.sunflowerUpgrades, d_seed_feeder: 1, d_sparrow_drain_power: 1, d_sparrow_mitosis: 1,
    d_unlock_desert_tree: 1, d_desert_collared_dove: 1,
  },
  nest: { tier: 1 },
  collaredDove: {
    reqwibProgressionVersion: 3, reqwibCount: 30, unspentReqwibPoints: 0, level: 40, xp: 0,
    instincts: { scavenger: 10, sweep: 10, gilded: 9 },
  },
};

// The window's box, the game area's and those of the shown currency badges, in page pixels.
const boxes = (page, id) => page.evaluate((windowId) => {
  const box = (el) => {
    const r = el.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const badges = [...document.querySelectorAll('.currency-badge')]
    .filter((b) => b.getClientRects().length > 0 && getComputedStyle(b).visibility !== 'hidden')
    .map((b) => ({ id: b.id, ...box(b) }));
  return { window: box(document.getElementById(windowId)), area: box(document.getElementById('game-area')), badges };
}, id);

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

describe('the companion windows fit the game area', () => {
  const screens = [
    ['1280 x 720', { viewport: { width: 1280, height: 720 } }],
    ['phone landscape', phone(844, 390)],
    ['phone portrait', phone(390, 844)],
  ];
  const windows = [['sparrow', 'Digit1', 'sparrow-menu-container'], ['dave', 'Digit4', 'collared-dove-menu-container']];
  for (const [screen, device] of screens) {
    test(`${screen}: below the currency badges, inside the game area`, async () => {
      const phoneBrowser = await launchBrowser({ device });
      try {
        const page = await phoneBrowser.context.newPage();
        await stageStorage(page, { qwib_save: FULL_WINDOWS_SAVE });
        await page.goto(server.url);
        await waitForGame(page);
        await page.evaluate(() => window.advanceTime(1500));  // the HUD shows the loaded state
        for (const [name, key, id] of windows) {
          await page.keyboard.press(key);
          await page.waitForSelector(`#${id}`, { timeout: PATIENCE_MS });
          await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
          const b = await boxes(page, id);
          assert.ok(b.badges.length >= 3, `${screen}: ${b.badges.length} badges shown`);
          for (const badge of b.badges) {
            assert.ok(!overlaps(b.window, badge), `${screen}, ${name}: the window ${JSON.stringify(b.window)} covers ${badge.id} ${JSON.stringify(badge)}`);
          }
          assert.ok(b.window.left >= b.area.left && b.window.right <= b.area.right + 0.5, `${screen}, ${name}: ${JSON.stringify(b)}`);
          assert.ok(b.window.top >= b.area.top && b.window.bottom <= b.area.bottom + 0.5, `${screen}, ${name}: ${JSON.stringify(b)}`);
          if (screen === '1280 x 720') {
            mkdirSync('test-results', { recursive: true });
            await page.screenshot({ path: `test-results/${name}-window-1280x720.png` });
          }
          await page.keyboard.press(key);
          await page.waitForFunction((w) => !document.getElementById(w), id, { timeout: PATIENCE_MS });
        }
      } finally {
        await phoneBrowser.close();
      }
    });
  }
});
