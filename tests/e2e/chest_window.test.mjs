// The chest window's buttons wear the windows' shared look and keep to their rows: on a desktop
// screen and on phones, in the chest view and in the result view, no two buttons' boxes meet and
// every button lies inside the window. Screenshots go to test-results/chest-window/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, stageStorage, startServer, waitForGame } from './harness.mjs';

const SHOTS = 'test-results/chest-window';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// Chests of every rarity, so that each rarity button carries a count.
const CHEST_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 2, totalEnemiesDefeated: 40,
    equipmentChests: { common: 1200, uncommon: 30, rare: 12, epic: 4, legendary: 1 } },
  parrot: { skills: { hp: 1000, damage: 1000, lifeRegen: 0 } },
};

const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) '
  + 'Chrome/120.0.0.0 Mobile Safari/537.36';
const phone = (width, height) => ({
  viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 2, userAgent: PHONE_AGENT,
});
const SCREENS = [
  ['desktop', { viewport: { width: 1280, height: 720 } }],
  ['phone-portrait', phone(390, 844)],
  ['phone-landscape', phone(844, 390)],
];

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// The window's visible buttons: their boxes, whether they wear the shared look and how they are placed.
function buttonsOf(page) {
  return page.$$eval('#chest-opening-window button', (all) => all
    .filter((b) => getComputedStyle(b).display !== 'none')
    .map((b) => {
      const r = b.getBoundingClientRect();
      return { label: b.dataset.action + ' "' + b.textContent.trim() + '"', shared: b.classList.contains('qwib-btn'),
        position: getComputedStyle(b).position, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    }));
}

function assertTidy(buttons, box, where) {
  assert.ok(buttons.length >= 3, `${where}: ${JSON.stringify(buttons)}`);
  for (const b of buttons) {
    assert.ok(b.shared, `${where}: ${b.label} wears the shared look`);
    assert.equal(b.position, 'static', `${where}: ${b.label} flows in its row`);
    assert.ok(b.right - b.left >= 24 && b.bottom - b.top >= 20, `${where}: ${b.label} has a size`);
    assert.ok(b.left >= box.left - 0.5 && b.right <= box.right + 0.5 && b.top >= box.top - 0.5
      && b.bottom <= box.bottom + 0.5, `${where}: ${b.label} lies inside the window ${JSON.stringify([b, box])}`);
  }
  for (let i = 0; i < buttons.length; i++) {
    for (let j = i + 1; j < buttons.length; j++) {
      const a = buttons[i], b = buttons[j];
      const overlap = Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5
        && Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
      assert.ok(!overlap, `${where}: ${a.label} and ${b.label} overlap ${JSON.stringify([a, b])}`);
    }
  }
}

const windowBox = (page) => page.$eval('#chest-opening-window', (w) => {
  const r = w.getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
});

describe("the chest window's buttons", () => {
  for (const [name, device] of SCREENS) {
    test(`keep apart and inside the window (${name})`, async () => {
      const own = await launchBrowser({ device });
      try {
        const page = await own.newPage();
        await page.clock.install();
        await stageStorage(page, { qwib_save: CHEST_SAVE });
        await page.goto(server.url);
        await waitForGame(page);
        await pauseClock(page);
        // The parrot menu's gear tab, and its chest button (by the page's own click delegation:
        // on a phone the menu may reach past the screen's edge).
        await page.keyboard.press('3');
        await page.waitForSelector('#parrot-menu-container', { state: 'attached', timeout: PATIENCE_MS });
        await page.evaluate(() => document.getElementById('parrot-menu-tab-gear').click());
        for (let i = 0; i < 50 && !(await page.$('#parrot-gear-chest-btn')); i++) await advance(page, 100);
        await page.evaluate(() => document.getElementById('parrot-gear-chest-btn').click());
        await page.waitForSelector('#chest-opening-window [data-action="chest-open-full"]', { timeout: PATIENCE_MS });
        if (name !== 'desktop') {
          assert.ok(await page.evaluate(() => document.body.classList.contains('is-mobile')), 'the phone layout');
        }

        // The chest view: the group, the five rarities, the three open buttons, the two filters.
        assertTidy(await buttonsOf(page), await windowBox(page), `${name}, chests`);
        await page.screenshot({ path: `${SHOTS}/${name}-chests.png` });

        // One common chest opened: its card with "open next" and "done".
        await page.evaluate(() => document.querySelector('#chest-opening-window [data-action="chest-open-1"]').click());
        await page.clock.runFor(1500);  // the shake, then the reveal
        await page.waitForSelector('#chest-opening-window [data-action="chest-next"]', { timeout: PATIENCE_MS });
        await page.waitForSelector('#chest-opening-window [data-action="chest-done"]', { timeout: PATIENCE_MS });
        assertTidy(await buttonsOf(page), await windowBox(page), `${name}, result`);
        await page.screenshot({ path: `${SHOTS}/${name}-result.png` });
        assert.deepEqual(own.problems, []);
      } finally {
        await own.close();
      }
    });
  }
});
