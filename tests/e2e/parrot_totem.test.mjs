// The parrot totem played in Chromium from a save whose parrot has three Reqwibs: floor 1 from the
// wheel, the totem planted with its button and a click on the floor, the bird back in the hub by the
// return portal while the parrot fights on (its skill points rise), the Parrot Cam from the parrot
// menu, and fast travel back to the totem. The game moves by advanceTime and the page's clock; every
// wait is for a page condition. Screenshots go to test-results/parrot-totem/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, stageStorage, startServer, waitForGame }
  from './harness.mjs';

const SHOTS = 'test-results/parrot-totem';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

const TOTEM_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true },
  parrot: { unlocked: true, reqwibCount: 3, skills: { hp: 1000000, damage: 200000, lifeRegen: 0 } },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
async function shot(page, name) {
  await page.clock.runFor(20);
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

async function clientAt(page, x, y) {
  return page.evaluate(([wx, wy]) => {
    const { camera } = JSON.parse(window.render_game_to_text());
    const r = document.getElementById('game-canvas').getBoundingClientRect();
    const scale = Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1;
    return { x: r.left + (wx - camera.x) * camera.zoom * scale, y: r.top + (wy - camera.y) * camera.zoom * scale };
  }, [x, y]);
}

async function framesUntil(page, selector) {
  for (let i = 0; i < 100; i++) {
    if (await page.$(selector)) return;
    await advance(page, 100);
  }
  assert.fail(`${selector} did not show`);
}

describe('the parrot totem', () => {
  test('planted on floor 1, fighting on with the bird in the hub, watched and travelled back to', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: TOTEM_SAVE });
      await page.goto(server.url);
      await waitForGame(page);
      await pressArrow(page, 'map-arrow-left');
      await pressArrow(page, 'map-arrow-left');
      await pauseClock(page);
      let s = await advance(page, 100);
      assert.equal(s.map.id, 5);

      // Floor 1 from the wheel.
      const portal = await clientAt(page, 620, 400);
      await page.mouse.click(portal.x, portal.y);
      await page.clock.runFor(600);
      await advance(page, 16);
      await page.keyboard.press('1');
      await page.waitForSelector('#expedition-transition-overlay', { timeout: PATIENCE_MS });
      await page.clock.runFor(3600);
      await page.waitForFunction(() => !document.getElementById('expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      s = await advance(page, 100);
      assert.equal(s.expedition.inRun, true);
      const spawn = { x: s.player.x, y: s.player.y };

      // The totem's button, then clear ground below the bird.
      await framesUntil(page, '#parrot-totem-deploy-btn');
      await shot(page, '1-floor-1-totem-button');
      let planted = false;
      const label = () => page.$eval('#parrot-totem-deploy-btn .parrot-totem-cooldown', (e) => e.textContent);
      await page.click('#parrot-totem-deploy-btn');
      await advance(page, 100);
      for (const [dx, dy] of [[-260, 40], [260, 40], [-300, -60], [300, -60], [-200, 120], [200, 120], [0, 150]]) {
        const at = await clientAt(page, spawn.x + dx, spawn.y + dy);
        await page.mouse.move(at.x, at.y);
        await page.clock.runFor(20);
        if (dx === -260) await shot(page, '2-placing-ghost');
        await page.mouse.click(at.x, at.y);
        await advance(page, 100);
        if ((await label()) === 'GUARDING') { planted = true; break; }
      }
      assert.ok(planted, 'the totem was planted');
      await advance(page, 2000);
      await shot(page, '3-totem-guarding');

      // Back to the hub by the return portal: the run goes on.
      const back = await clientAt(page, spawn.x, spawn.y - 70);
      await page.mouse.click(back.x, back.y);
      for (let i = 0; i < 60 && s.map.id !== 5; i++) {
        await page.clock.runFor(100);
        s = await advance(page, 100);
      }
      assert.equal(s.map.id, 5);
      await page.clock.runFor(1500);  // the overlay fades
      await page.waitForFunction(() => !document.querySelector('.expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      const before = s.companions.parrotSkillPoints;
      for (let i = 0; i < 120 && s.companions.parrotSkillPoints <= before; i++) s = await advance(page, 1000);
      await shot(page, '4-hub-while-the-totem-fights');
      assert.ok(s.companions.parrotSkillPoints > before, `skill points rose: ${before} -> ${s.companions.parrotSkillPoints}`);
      assert.equal(s.expedition.inRun, true);

      // The Parrot Cam from the parrot menu.
      await page.keyboard.press('3');
      await page.waitForSelector('#parrot-menu-container', { timeout: PATIENCE_MS });
      await framesUntil(page, '.parrot-menu-cam-btn:not([disabled])');
      await page.click('.parrot-menu-cam-btn');
      await framesUntil(page, '#parrot-watch-window .parrot-watch-stats');
      await shot(page, '5-parrot-cam');
      await page.keyboard.press('3');
      await page.click('#parrot-watch-window [data-action="parrot-cam-close"]');

      // Fast travel back to the totem.
      await page.click('[data-opens="fast-travel-panel"]');
      await framesUntil(page, '#fast-travel-panel [data-key="parrotTotem"]');
      await shot(page, '6-fast-travel');
      await page.click('#fast-travel-panel [data-key="parrotTotem"]');
      for (let i = 0; i < 40 && s.map.id !== 6; i++) {
        await page.clock.runFor(100);
        s = await advance(page, 100);
      }
      assert.equal(s.map.id, 6);
      await advance(page, 500);
      await shot(page, '7-back-at-the-totem');
    } finally {
      await own.close();
    }
  });
});
