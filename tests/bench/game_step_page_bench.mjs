// The page half of the game step benchmark: one update step and one logic tick of
// the game in WebAssembly inside Chromium, on a new state and on the same
// late-game state as tests/bench/game_step_bench.cpp, reported per step.
//   node tests/bench/game_step_page_bench.mjs
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { launchBrowser, startServer } from '../e2e/harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const NOW_MS = 1767225600000;

// The catalogue's fish ids, in order, as the C++ table lists them.
function fishIds() {
  const source = readFileSync(path.join(root, 'game/data/fish_ids.cpp'), 'utf8');
  const table = source.slice(source.indexOf('FISH_IDS['), source.indexOf('};', source.indexOf('FISH_IDS[')));
  return [...table.matchAll(/"([a-z0-9_]+)"/g)].map((m) => m[1]);
}

// The late-game recipe of the native half, laid over the page's own new state.
function lateGamePatch() {
  const inventory = [];
  const discovered = {};
  const records = {};
  fishIds().forEach((id, i) => {
    inventory.push({ fishId: id, count: 1000 + i * 37 });
    inventory.push({ fishId: `${id}__shiny`, count: 1 + (i % 5) });
    discovered[id] = true;
    records[id] = { maxWeightKg: 1.25 + i * 0.37, caughtAt: NOW_MS - i * 6e4 };
  });
  const upgrades = {};
  for (let i = 0; i < 120; i++) upgrades[`upgrade_${i}`] = 25 + i;
  const sunflowerUpgrades = { d_swift_wings: 1, d_desert_collared_dove: 1 };
  for (let i = 0; i < 80; i++) sunflowerUpgrades[`d_node_${i}`] = 1;
  const runHistory = [];
  for (let i = 0; i < 400; i++) {
    runHistory.push({ floor: 1 + (i % 9), enemiesDefeated: 300 + i,
      collectedResources: { twigs: 1e6 + i, seeds: 5e5 + i, shinies: i }, endedAt: NOW_MS - i * 3.6e6 });
  }
  return {
    saveVersion: 14, fishInventory: inventory, discoveredFish: discovered, fishWeightRecords: records, upgrades,
    sunflowerUpgrades, resources: { popcorn: '4.21e87', goldenFeathers: '7.7e40', sunflowerSeeds: '3.3e52' },
    totalPopcornCollected: '9.9e88', evolutionCount: 6, rebirthCount: 40, sparrow: { unlocked: true, level: 500 },
    collaredDove: { level: 250 }, playTime: 3.6e6,
    expedition: { saveVersion: 3, highestFloorReached: 9, runHistory },
  };
}

async function measure(page) {
  return page.evaluate(() => {
    const game = window.game;
    for (let i = 0; i < 2000; i++) game.update(0.016);  // warm up
    const steps = 20000;
    let t0 = performance.now();
    for (let i = 0; i < steps; i++) game.update(0.016);
    const stepNs = ((performance.now() - t0) * 1e6) / steps;
    // advanceTime(1000) runs 60 ticks of one 0.016 s step each, then draws once.
    const calls = 50;
    const before = game.logicFrame;
    t0 = performance.now();
    for (let i = 0; i < calls; i++) window.advanceTime(1000);
    const ticks = calls * 60;
    return { stepNs, tickNs: ((performance.now() - t0) * 1e6) / ticks, stepsPerTick: (game.logicFrame - before) / ticks };
  });
}

async function openGame(page, url) {
  await page.goto(url);
  await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
    { timeout: 30000 });
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await browser.newPage();
  await openGame(page, server.url);
  const fresh = await measure(page);
  await page.evaluate((patch) => {
    localStorage.setItem('qwib_save', JSON.stringify(patch));
  }, lateGamePatch());
  await page.reload();
  await openGame(page, server.url);
  const late = await measure(page);
  console.log('The game step in Chromium (WebAssembly), ns per step; a 60 Hz tick is one step');
  console.log('state        update step   tick (incl. autosave share)   steps/tick');
  for (const [name, r] of [['new state', fresh], ['late game', late]]) {
    console.log(`${name.padEnd(12)} ${r.stepNs.toFixed(0).padStart(11)}   ${r.tickNs.toFixed(0).padStart(27)}   ${r.stepsPerTick.toFixed(2).padStart(10)}`);
  }
} finally {
  await browser.close();
  server.close();
}
