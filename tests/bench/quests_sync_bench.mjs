// The quest merchant's one-second sync with the Objectives window open on its quests, in the game
// page in Chromium at 1280 x 720: a save with the merchant, three dailies and two pinned quests (their
// HUD cards shown). The sync runs in the update step whose time reaches the second; it is timed as
// that step against the step of the same length just before it, which does not sync. Each sample
// waits for the next second of the page's clock, so every sync has a countdown to patch in place.
//   node tests/bench/quests_sync_bench.mjs [samples]
import { launchBrowser, startServer } from '../e2e/harness.mjs';
import { openIsolatedGame } from './cdp.mjs';
import { goalRow } from './goal.mjs';

const samples = Number(process.argv[2] ?? 24);
const GOAL_MS = 1;
const SAVE = {
  saveVersion: 14, evolutionCount: 5, rebirthCount: 3, hasUnlockedEvolve: true,
  sunflowerUpgrades: { d_unlock_desert_tree: 1, d_desert_quest_merchant: 1 },
  expedition: {
    unlocked: true, highestFloorReached: 4, questStats: { killsByFloor: { 1: 10, 2: 4 } },
    questMerchant: { pinnedQuestIds: ['main_floor1_first_incursion', 'main_floor2_swamp_trail'] },
  },
};

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await openIsolatedGame(browser, server, SAVE);
  await page.keyboard.press('q');
  await page.waitForSelector('#quest-merchant-window');
  await page.click('#quest-merchant-window [data-tab="quests"]');
  await page.waitForSelector('#quest-merchant-window [data-action="qm-pin"]');
  await page.waitForSelector('#pinned-expedition-quest-tracker .pinned-quest-card');

  const r = await page.evaluate(async (n) => {
    const game = window.game;
    const countdown = () => document.querySelector('.quest-merchant-countdown')?.textContent ?? '';
    // Steps of 0.5, 0.25 and 0.25 s: the last of each three reaches the sync's second.
    for (let i = 0; i < 4; i++) game.update(0.5);
    const plain = [];
    const sync = [];
    let patched = 0;
    for (let i = 0; i < n; i++) {
      const second = Math.floor(Date.now() / 1000);
      while (Math.floor(Date.now() / 1000) === second) await new Promise((done) => setTimeout(done, 20));
      const before = countdown();
      game.update(0.5);  // untimed: the first step after the wait runs cold
      const t0 = performance.now();
      game.update(0.25);
      const t1 = performance.now();
      game.update(0.25);  // the timer reaches its second
      const t2 = performance.now();
      plain.push(t1 - t0);
      sync.push(t2 - t1);
      if (countdown() !== before) patched++;
    }
    const at = (v, q) => [...v].sort((a, b) => a - b)[Math.floor(q * (v.length - 1))];
    return { plainP50: at(plain, 0.5), plainP95: at(plain, 0.95), syncP50: at(sync, 0.5), syncP95: at(sync, 0.95),
      patched, isolated: self.crossOriginIsolated };
  }, samples);
  if (r.patched < samples / 2) throw new Error(`only ${r.patched} of ${samples} syncs patched the window`);
  const ms = (v) => v.toFixed(3);
  console.log(`Quest sync with the Objectives window open, Chromium 1280 x 720 (${r.isolated ? '5 us' : '100 us'} clock), ` +
    `${samples} samples, ${r.patched} patched (ms): the syncing step p95 ${ms(r.syncP95)} (median ${ms(r.syncP50)}), ` +
    `the step before it p95 ${ms(r.plainP95)} (median ${ms(r.plainP50)})`);
  goalRow({ name: 'quest sync plus patch, window open (syncing step less the plain one)',
    value: r.syncP95 - r.plainP50, max: GOAL_MS, floor: { name: "the plain step's median", value: r.plainP50 } });
} finally {
  await browser.close();
  server.close();
}
