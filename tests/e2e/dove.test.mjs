// Dave the collared dove in Chromium: with the player on the meadow, he and his sons forage the
// desert meadow's kernels off-screen (XP and the eaten count rise); on the desert the family is
// drawn mid-forage, and his window opens with its milestones popover.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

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

const daveSave = (reqwibCount) => ({
  saveVersion: 14,
  resources: { popcorn: 0, goldenPopcorn: 0, sunflowerSeeds: 1e6 },
  rebirthCount: 1,
  evolutionCount: 5,
  hasUnlockedEvolve: true,
  hasUnlockedDesertMap: true,
  hasSeenDesertMapIntro: true,
  desertMapTutorialStage: 'complete',
  sunflowerUpgrades: { d_unlock_desert_tree: 1, d_desert_collared_dove: 1 },
  collaredDove: {
    reqwibProgressionVersion: 3, reqwibCount, unspentReqwibPoints: 0, level: 1, xp: 0,
    instincts: { scavenger: 0, sweep: 0, gilded: 0 },
  },
});

async function openWith(save) {
  const page = await browser.context.newPage();
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await waitForGame(page);
  return page;
}

describe('Dave the collared dove', () => {
  test('Dave and his sons forage the desert off-screen', async () => {
    const page = await openWith(daveSave(10));
    const start = await advance(page, 0);
    assert.equal(start.map.id, 0);
    assert.equal(start.companions.daveUnlocked, true);
    assert.ok(start.companions.davePickupsPerSecond > 0);
    // The desert spawns in the background; a minute of play in steps of a few seconds.
    const states = new Set();
    let last = start;
    for (let i = 0; i < 30; i++) {
      last = await advance(page, 2000);
      if (last.companions.daveState) states.add(last.companions.daveState);
    }
    assert.equal(last.map.id, 0, 'the player stayed on the meadow');
    assert.ok(last.companions.daveLevel > 1 || last.companions.daveXp > 0, JSON.stringify(last.companions));
    assert.ok(states.has('fly') || states.has('forage'), [...states].join(', '));
    const saved = await savedState(page);
    const dove = saved.collaredDove;
    assert.ok(dove.lifetimeSweeps >= 1, JSON.stringify(dove));
    assert.ok(dove.lifetimePopcornCollected >= 2, JSON.stringify(dove));
    assert.ok(saved.resources.popcorn > 0, 'the kernels they ate were paid');
    await page.close();
  });

  test('debugDave refuses unknown instincts and NaN and says why', async () => {
    const page = await openWith(daveSave(10));
    const before = await page.evaluate(() => window.debugDave.get());
    const answers = await page.evaluate(() => [
      window.debugDave.set({ storm: 3 }),
      window.debugDave.set({ sweep: NaN }),
      window.debugDave.add('storm', 2),
      window.debugDave.add('sweep', NaN),
    ]);
    for (const a of answers) {
      assert.ok(typeof a.error === 'string' && a.error.length > 0, JSON.stringify(a));
      assert.deepEqual(a.instincts, before.instincts);
    }
    assert.equal((await page.evaluate(() => window.debugDave.add('sweep', 2))).instincts.sweep, 2);
    await page.close();
  });

  test('the family mid-forage on the desert, and the window with its milestones popover', async () => {
    const page = await openWith(daveSave(75));
    await pressArrow(page, 'map-arrow-up');  // the meadow's way up is the desert meadow
    let s = await advance(page, 0);
    assert.equal(s.map.id, 9);
    // Kernels land and the family goes to work. The page's clock stands still meanwhile, so only
    // these steps move the game, in steps short enough not to pass over a forage.
    await pauseClock(page);
    for (let i = 0; i < 400 && s.companions.daveState !== 'forage'; i++) s = await advance(page, 100);
    assert.equal(s.companions.daveState, 'forage');
    mkdirSync('test-results', { recursive: true });
    await page.screenshot({ path: 'test-results/dave-family-forage.png' });

    // The clock still stands while the window is clicked: on a running clock the family's figures
    // change with every refresh of the window, each refresh replaces its buttons, and a loaded
    // machine may never hold one still long enough for a click.
    await page.evaluate(() => window.game.toggleDaveMenu());
    await page.clock.runFor(300);
    await page.waitForFunction(() => document.getElementById('collared-dove-menu-container'), null,
      { timeout: PATIENCE_MS });
    await page.click('#dave-milestones-trigger');
    await page.clock.runFor(300);
    await page.waitForFunction(() => document.getElementById('dave-milestones-popover'), null, { timeout: PATIENCE_MS });
    const rows = await page.$$eval('#dave-milestones-popover [data-milestone]', (els) => els.map((e) => e.textContent));
    assert.equal(rows.length, 8);
    assert.ok(rows[0].includes('DONE'), rows[0]);
    await page.screenshot({ path: 'test-results/dave-window-popover.png' });
    await page.keyboard.press('Escape');
    await page.clock.runFor(300);
    await page.waitForFunction(() => !document.getElementById('dave-milestones-popover'), null, { timeout: PATIENCE_MS });
    assert.ok(await page.$('#collared-dove-menu-container'), 'Escape closed the popover, not the window');
    await page.close();
  });
});
