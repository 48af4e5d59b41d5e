// The parrot forge played in Chromium from a prepared save: opened from the parrot menu's FORGE
// button, a legendary upgrade paid in gold ore, a gold-short refusal that changes nothing, and a
// fusion of three rare artifacts into one epic, each checked in the stored save. Screenshots of the
// four tabs go to test-results/parrot-forge/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, PATIENCE_MS, pauseClock, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

const SHOTS = 'test-results/parrot-forge';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

const FORGE_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  floorOneMineEntranceOpened: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 2, totalEnemiesDefeated: 40,
    sacrifice: { skillPointsSacrificed: 5000, commonMilestoneProgressVersion: 3 } },
  parrot: {
    skills: { hp: 1000, damage: 1000, lifeRegen: 0 },
    equipmentUpgrades: { beak: { rarity: 'legendary', level: 1 }, armor: { rarity: 'legendary', level: 1 },
      aura: { rarity: 'common', level: 1 } },
    artifactInventory: [
      { instanceId: 'aura1', name: 'Spirit Aura', count: 60 },
      { instanceId: 'rareaura', name: 'Rare Spirit Aura', count: 200 },
      { instanceId: 'r1', name: 'Wooden Flute' },
      { instanceId: 'r2', name: 'Spirit Vest' },
      { instanceId: 'r3', name: 'Spirit Feather' },
    ],
  },
  mine: { goldOre: 8, highestArea: 1 },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const click = (page, selector) => page.evaluate((s) => {
  const element = document.querySelector(s);
  if (!element) throw new Error(`no ${s}`);
  element.click();
}, selector);

const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) '
  + 'Chrome/120.0.0.0 Mobile Safari/537.36';

// Staged, loaded and paused, with the forge opened from the parrot menu's gear tab.
async function openForge(own) {
  const page = await own.newPage();
  await page.clock.install();
  await stageStorage(page, { qwib_save: FORGE_SAVE });
  await page.goto(server.url);
  await waitForGame(page);
  await pauseClock(page);
  await page.keyboard.press('3');
  await page.waitForSelector('#parrot-menu-container', { state: 'attached', timeout: PATIENCE_MS });
  await page.evaluate(() => document.getElementById('parrot-menu-tab-gear').click());
  for (let i = 0; i < 50 && !(await page.$('#parrot-gear-forge-btn:not([disabled])')); i++) await advance(page, 100);
  await click(page, '#parrot-gear-forge-btn');
  await page.waitForSelector('#parrot-forge-window [data-action="forge-upgrade"]', { timeout: PATIENCE_MS });
  return page;
}

describe('the parrot forge', () => {
  test('upgrades in gold ore, refuses a short one unchanged and fuses three rares', async () => {
    const own = await launchBrowser({ device: { viewport: { width: 1280, height: 720 } } });
    try {
      const page = await openForge(own);
      await page.screenshot({ path: `${SHOTS}/equipment.png` });

      // Legendary I -> II for 8 gold ore.
      await click(page, '#parrot-forge-window [data-action="forge-upgrade"][data-slot="beak"]');
      let state = await savedState(page);
      assert.equal(state.parrot.equipmentUpgrades.beak.level, 2);
      assert.equal(state.mine.goldOre, 0);

      // The armor's step is short of gold: refused, nothing spent or raised.
      await click(page, '#parrot-forge-window [data-action="forge-upgrade"][data-slot="armor"]');
      assert.ok(await page.evaluate(() => document.body.innerText.includes('NOT ENOUGH GOLD ORE')));
      const refused = await savedState(page);
      assert.equal(refused.parrot.equipmentUpgrades.armor.level, 1);
      assert.equal(refused.mine.goldOre, 0);
      assert.deepEqual(refused.parrot.artifactInventory, state.parrot.artifactInventory);
      await page.screenshot({ path: `${SHOTS}/gold-short.png` });

      // Three rares in the fusion slots, then fused for 200 rare aura into one epic.
      await click(page, '#parrot-forge-window [data-action="forge-tab"][data-tab="fusion"]');
      for (const id of ['r1', 'r2', 'r3']) {
        await click(page, `#parrot-forge-window [data-action="forge-item"][data-item-id="${id}"]`);
      }
      await page.screenshot({ path: `${SHOTS}/fusion-slots.png` });
      await click(page, '#parrot-forge-window [data-action="forge-fuse"]');
      state = await savedState(page);
      const names = state.parrot.artifactInventory.map((item) => item.instanceId);
      for (const id of ['r1', 'r2', 'r3', 'rareaura']) assert.ok(!names.includes(id), `${id} is spent`);
      assert.equal(state.parrot.artifactInventory.length, 2);  // the common aura and the new epic
      assert.ok(await page.evaluate(() => document.body.innerText.includes('FORGED')));
      await page.screenshot({ path: `${SHOTS}/fused.png` });

      for (const tab of ['infusion', 'auto']) {
        await click(page, `#parrot-forge-window [data-action="forge-tab"][data-tab="${tab}"]`);
        await page.screenshot({ path: `${SHOTS}/${tab}.png` });
      }
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('fits a phone screen', async () => {
    const own = await launchBrowser({ device: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true,
      deviceScaleFactor: 2, userAgent: PHONE_AGENT } });
    try {
      const page = await openForge(own);
      assert.ok(await page.evaluate(() => document.body.classList.contains('is-mobile')), 'the phone layout');
      for (const tab of ['body', 'fusion']) {
        await click(page, `#parrot-forge-window [data-action="forge-tab"][data-tab="${tab}"]`);
        const box = await page.$eval('#parrot-forge-window', (w) => {
          const r = w.getBoundingClientRect();
          return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
        });
        assert.ok(box.left >= -0.5 && box.right <= 390.5, `${tab}: the window fits across ${JSON.stringify(box)}`);
        await page.screenshot({ path: `${SHOTS}/phone-${tab}.png` });
      }
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
