// The Objectives window played in Chromium from a prepared save: key Q opens OBJECTIVES and every
// tab shows; a pinned quest's card joins the HUD; floor-1 kills move the card's count in place; the
// page clock crossing UTC midnight brings new dailies; a reload keeps the pin. The game moves only by
// advanceTime and the page's clock. Screenshots go to test-results/quests/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  forceSave, launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

const SHOTS = 'test-results/quests';
const DAY = 24 * 60 * 60 * 1000;
const NOON = 20000 * DAY + DAY / 2;
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

const SAVE = {
  saveVersion: 14, evolutionCount: 5, rebirthCount: 3, hasUnlockedEvolve: true,
  sunflowerUpgrades: { d_unlock_desert_tree: 1, d_desert_quest_merchant: 1 },
  expedition: { unlocked: true, highestFloorReached: 4, questStats: { killsByFloor: { 1: 10 } } },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
async function shot(page, name) {
  await page.clock.runFor(20);
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

async function openGame(own, save) {
  const page = await own.context.newPage();
  await page.clock.install({ time: NOON });
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url + '?seed=11');
  await waitForGame(page);
  return page;
}

describe('the Objectives window played through', () => {
  test('Q, the tabs, a pinned card patched in place, a new day, a reload', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, SAVE);
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.keyboard.press('q');
      await page.waitForSelector('#quest-merchant-window');
      assert.match(await page.textContent('#quest-merchant-window-header'), /OBJECTIVES/);
      await shot(page, 'goals-1280');

      await page.click('#quest-merchant-window [data-tab="quests"]');
      await page.waitForSelector('#quest-merchant-window [data-action="qm-pin"]');
      await shot(page, 'quests-active-1280');
      for (const sub of ['index', 'bonuses', 'active']) {
        await page.click(`#quest-merchant-window [data-subtab="${sub}"]`);
        await page.waitForSelector(`#quest-merchant-window [data-subtab="${sub}"].is-active`);
        await shot(page, `quests-${sub}-1280`);
      }
      const dailiesBefore = (await savedState(page)).expedition.questMerchant.dailyQuestIds;
      assert.equal(dailiesBefore.length, 3);

      // Pin the first main quest: its card joins the HUD.
      const pin = '#quest-merchant-window [data-action="qm-pin"][data-quest="main_floor1_first_incursion"]';
      await page.click(pin);
      await page.waitForSelector('#pinned-expedition-quest-tracker .pinned-quest-card');
      await advance(page, 1100);
      await shot(page, 'hud-pinned-card');

      // The open window syncs every second and patches its counts: the same node stays.
      const cardId = await page.getAttribute(
        '#quest-merchant-window .quest-merchant-card[data-quest="main_floor1_first_incursion"]', 'id');
      assert.equal(await page.textContent(`#${cardId}-progress`), '10 / 150');
      await page.evaluate((id) => { window.__questProgress = document.getElementById(`${id}-progress`); }, cardId);
      await advance(page, 2100);
      assert.ok(await page.evaluate((id) => window.__questProgress === document.getElementById(`${id}-progress`), cardId));

      // The page clock passes UTC midnight: the next sync brings the new day.
      await page.clock.setSystemTime(NOON + DAY / 2 + 1000);
      await advance(page, 1100);
      await page.clock.runFor(1100);
      await advance(page, 1100);
      const after = (await savedState(page)).expedition.questMerchant;
      assert.equal(after.dailyCycle, 20001);
      assert.ok(after.pinnedQuestIds.includes('main_floor1_first_incursion'));
      assert.notDeepEqual(after.dailyQuestIds, [], 'new dailies');

      // Phone size, then a reload keeps the pin.
      await page.setViewportSize({ width: 390, height: 844 });
      await shot(page, 'quests-phone');
      await forceSave(page);
      await page.reload();
      await waitForGame(page);
      const reloaded = (await savedState(page)).expedition.questMerchant;
      assert.deepEqual(reloaded.pinnedQuestIds, ['main_floor1_first_incursion']);
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.waitForSelector('#pinned-expedition-quest-tracker .pinned-quest-card');
    } finally {
      await own.close();
    }
  });

  test('an orders save: the pending order pays with its float, one swap, a second refused', async () => {
    const order = (id, questId, slot, cycle, completedAt) => ({
      id, questId, cycle, slot, revision: 2, rulesVersion: 2, issuedAt: NOON - 1000, eligibleFloors: [1],
      target: 35, baseline: 0, completedAt,
      reward: { skillPoints: 40, floor: 1, auras: [{ id: 'spirit_trash', amount: 2 }] },
    });
    const save = structuredClone(SAVE);
    save.expedition.questMerchant = {
      rewardRulesVersion: 2, dailyRulesVersion: 2, unlockedAt: 1, dailySeed: 77, dailyCycle: 20000,
      lastRefreshAt: 20000 * DAY, nextRefreshAt: 20001 * DAY,
      dailyQuestIds: ['daily_floor1_clearance', 'daily_hunt_cobra', 'daily_floor2_predator_control'],
      flockOrders: {
        daily_floor1_clearance: order('77:20000:0', 'daily_floor1_clearance', 0, 20000, 0),
        daily_hunt_cobra: order('77:20000:1', 'daily_hunt_cobra', 1, 20000, 0),
        daily_floor2_predator_control: order('77:20000:2', 'daily_floor2_predator_control', 2, 20000, 0),
      },
      flockOrderHistory: [order('77:19999:0', 'daily_floor1_clearance', 0, 19999, 5)],
    };
    const own = await launchBrowser();
    try {
      const page = await openGame(own, save);
      await page.setViewportSize({ width: 1280, height: 720 });
      await advance(page, 1100);
      await page.waitForFunction(() => [...document.querySelectorAll('.float-text')]
        .some((e) => e.textContent.includes('+40 SP') && e.textContent.includes('Auras')));
      const paid = (await savedState(page)).expedition.questMerchant;
      assert.equal(paid.flockOrderHistory[0].rewarded, true);

      await page.keyboard.press('q');
      await page.click('#quest-merchant-window [data-tab="quests"]');
      const swap = '#quest-merchant-window [data-action="qm-swap"]';
      await page.waitForSelector(swap);
      await shot(page, 'orders-1280');
      const swapped = await page.getAttribute(swap, 'data-quest');
      await page.click(swap);
      await page.waitForSelector(swap, { state: 'detached' });
      const after = (await savedState(page)).expedition.questMerchant;
      assert.equal(after.flockOrders[swapped], undefined);
      assert.equal(after.flockRerolledCycle, 20000);
      assert.equal(Object.values(after.flockOrders).filter((o) => o.rerolled).length, 1);
    } finally {
      await own.close();
    }
  });

  test('floor-1 kills move the pinned card in place and complete two quests; their bonuses show', async () => {
    // 130 floor-1 kills of First Incursion's 150, and a Garden Cleanup daily at 33 of 35 (its baseline
    // 97): twenty kills on floor 1 finish both. The parrot fells floor 1's enemies in a blow or two.
    const save = structuredClone(SAVE);
    save.hasEnteredDungeon = true;
    save.hasMetMonsterInExpedition = true;
    save.hasSeenExpeditionFloor1Tutorial = true;
    save.parrot = { skills: { hp: 1000000, damage: 200000, lifeRegen: 0 } };
    save.expedition = {
      saveVersion: 3, unlocked: true, highestFloorReached: 4, questStats: { killsByFloor: { 1: 130 } },
      questMerchant: {
        rewardRulesVersion: 2, dailyRulesVersion: 1, unlockedAt: 1, dailySeed: 77, dailyCycle: 20000,
        lastRefreshAt: 20000 * DAY, nextRefreshAt: 20001 * DAY,
        dailyQuestIds: ['daily_floor1_clearance', 'daily_hunt_cobra', 'daily_floor2_predator_control'],
        dailyBaselineStats: { killsByFloor: { 1: 97 } },
        pinnedQuestIds: ['main_floor1_first_incursion', 'daily_floor1_clearance'],
      },
    };
    const own = await launchBrowser();
    try {
      const page = await openGame(own, save);
      await page.setViewportSize({ width: 1280, height: 720 });
      await advance(page, 1100);
      const card = '#pinned-expedition-quest-tracker .pinned-quest-card[data-quest="main_floor1_first_incursion"]';
      await page.waitForSelector(card);
      assert.equal(await page.textContent(`${card} .pinned-quest-card-count`), '130 / 150');

      // To the hub, its portal's wheel, key 1, and the AUTO button.
      await pressArrow(page, 'map-arrow-left');
      await pressArrow(page, 'map-arrow-left');
      await pauseClock(page);
      assert.equal((await advance(page, 100)).map.id, 5);
      for (let i = 0; i < 20 && !(await advance(page, 16)).expedition.floorWheel.open; i++) {
        const at = await page.evaluate(() => {
          const { camera } = JSON.parse(window.render_game_to_text());
          const r = document.getElementById('game-canvas').getBoundingClientRect();
          const scale = Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1;
          return { x: r.left + (620 - camera.x) * camera.zoom * scale, y: r.top + (400 - camera.y) * camera.zoom * scale };
        });
        await page.mouse.click(at.x, at.y);
        await page.clock.runFor(600);
      }
      await page.keyboard.press('1');
      await page.waitForSelector('#expedition-transition-overlay', { timeout: PATIENCE_MS });
      await page.clock.runFor(3600);
      await page.waitForFunction(() => !document.getElementById('expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      await page.waitForFunction(() => {
        const b = document.getElementById('parrot-auto-btn');
        return b && getComputedStyle(b).display !== 'none';
      }, null, { timeout: PATIENCE_MS, polling: 100 });
      await page.clock.runFor(300);
      await page.click('#parrot-auto-btn');

      // The Objectives window open on its quests while the bird goes down the floor's way: the
      // quest's count is patched where it stands.
      await page.keyboard.press('q');
      await page.waitForSelector('#quest-merchant-window');
      await page.click('#quest-merchant-window [data-tab="quests"]');
      const questCard = '#quest-merchant-window .quest-merchant-card[data-quest="main_floor1_first_incursion"]';
      await page.waitForSelector(questCard);
      const cardId = await page.getAttribute(questCard, 'id');
      assert.equal(await page.textContent(`#${cardId}-progress`), '130 / 150');
      // Each look notes whether the count's node is the one of the last look with a new text (a
      // patch in place); a completion may lay the list out anew, and the next look follows the new node.
      const look = (id) => page.evaluate((pid) => {
        const node = document.getElementById(`${pid}-progress`);
        const patched = node !== null && node === window.__questCount && node.textContent !== window.__questText;
        window.__questCount = node;
        window.__questText = node?.textContent;
        return patched ? node.textContent : null;
      }, id);
      await look(cardId);
      const way = [[1570, 780], [1570, 1120], [420, 1500], [420, 1800], [1570, 2100], [1570, 2500],
        [420, 2900], [420, 3250], [1000, 3540]];
      const held = new Set();
      const hold = async (keys) => {
        for (const key of [...held]) if (!keys.has(key)) { await page.keyboard.up(key); held.delete(key); }
        for (const key of keys) if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
      };
      let s = await advance(page, 0);
      const between = new Set();
      let rose = false;  // a pinned card's gain rising from it
      try {
        for (const [tx, ty] of way) {
          for (let i = 0; i < 300 && Math.hypot(tx - s.player.x, ty - s.player.y) > 40; i++) {
            const keys = new Set();
            if (Math.abs(tx - s.player.x) > 12) keys.add(tx > s.player.x ? 'd' : 'a');
            if (Math.abs(ty - s.player.y) > 12) keys.add(ty > s.player.y ? 's' : 'w');
            await hold(keys);
            s = await advance(page, 100);
            const count = await look(cardId);
            if (count) between.add(count);
            rose ||= await page.evaluate(() => [...document.querySelectorAll('.pinned-quest-float')]
              .some((e) => /^\+\d+$/.test(e.textContent)));
            if (!(await page.$(card))) break;  // done: its pin went
          }
          if (!(await page.$(card))) break;
        }
      } finally {
        await hold(new Set());
      }
      await advance(page, 1100);
      await forceSave(page);
      assert.ok((await savedState(page)).expedition.questStats.killsByFloor['1'] >= 150, 'twenty floor-1 kills');
      const done = (await savedState(page)).expedition.questMerchant;
      assert.ok(done.completedQuestIds.includes('main_floor1_first_incursion'), JSON.stringify(done.completedQuestIds));
      assert.ok(done.dailyCompletedQuestIds.includes('daily_floor1_clearance'), JSON.stringify(done.dailyCompletedQuestIds));
      assert.ok(between.size > 0, 'the count moved on in the same node');
      assert.ok(rose, 'a gain rose from a pinned card');
      assert.equal(await page.$(card), null, 'a done quest leaves the HUD');

      // The bonuses tab lists what they pay: the expedition's damage and the popcorn gain.
      await page.click('#quest-merchant-window [data-subtab="bonuses"]');
      await page.waitForSelector('#quest-merchant-window [data-subtab="bonuses"].is-active');
      const bonuses = await page.textContent('#quest-merchant-window');
      assert.match(bonuses, /Expedition DMG \+10%/);
      assert.match(bonuses, /Popcorn \+1%/);
      await shot(page, 'quests-bonuses-after-floor-1');
    } finally {
      await own.close();
    }
  });
});
