// The parrot totem in the game page, in Chromium at 1280 x 720: a save whose parrot has three Reqwibs and
// outlasts floor 9, floor 1 (or the floor given) started from the hub portal's wheel, the totem planted with its button on
// clear ground beside the spawn, the bird back in the hub by the return portal while the parrot fights on
// around the totem with the floor at the count it was made with (the dead come back), and the Parrot Cam
// open from the parrot menu. The cam's kill count must rise under the bench: on floor 9 the enemies stand
// beyond the totem's spawn-side ground and the parrot there fights nobody. Reports the drawn frame (the game's render plus a one-pixel read that forces
// the raster; one untimed update step before each) and the update step, each against the same hub's frame
// and update step measured in the same page before the run (no totem, no cam). The page is served
// cross-origin isolated, so that its clock reads 5 us rather than 100 us and a single step can be timed.
// The game moves by its own frames and advanceTime, never by a faked page clock (that would fake the
// timer too).
//   node tests/bench/parrot_totem_bench.mjs [floor] [frames]
import { launchBrowser, PATIENCE_MS, pressArrow, startServer } from '../e2e/harness.mjs';
import { openIsolatedGame } from './cdp.mjs';
import { goalRow } from './goal.mjs';

const args = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const floor = Number(args[0] ?? 1);
const frames = Number(args[1] ?? 300);
const STEPS = 2000;
const GOAL_FRAME_P95_MS = 4;
const GOAL_STEP_P95_MS = 0.25;

// The floor bench's save (the hub open, evolution 5, a parrot whose health and regeneration shrug off
// floor 9's blows while its damage takes many blows a kill there) with the three Reqwibs of the totem.
const SAVE = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  evolutionCount: 5,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  hasSeenExpeditionFloor9Intro: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 9, isAutoAttack: true },
  parrot: { unlocked: true, reqwibCount: 3, skills: { hp: 1e45, damage: 1e26, lifeRegen: 1e43 } },
};

const text = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// Client coordinates of a world point on the game canvas.
function clientAt(page, x, y) {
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
  throw new Error(`${selector} did not show`);
}

async function openFloorWheel(page) {
  for (let i = 0; i < 20; i++) {
    if ((await text(page)).expedition.floorWheel.open) return;
    const at = await clientAt(page, 620, 400);
    await page.mouse.click(at.x, at.y);
    await advance(page, 500);
  }
  throw new Error('the hub portal opened no floor wheel');
}

// `count` drawn frames after 60 unkept ones, and `steps` update steps (one at a time on the isolated
// page's fine clock, else in groups of 20).
const measure = (page, count, steps, single) => page.evaluate(([n, m, one]) => {
  const game = window.game;
  const ctx = document.getElementById('game-canvas').getContext('2d');
  for (let i = 0; i < 60; i++) {
    game.update(1 / 60);
    game.render();
  }
  const frame = [];
  const render = [];
  for (let i = 0; i < n; i++) {
    game.update(1 / 60);
    const t0 = performance.now();
    game.render();
    const t1 = performance.now();
    ctx.getImageData(0, 0, 1, 1);
    frame.push(performance.now() - t0);
    render.push(t1 - t0);
  }
  const group = one ? 1 : 20;
  const step = [];
  for (let i = 0; i < m / group; i++) {
    const t0 = performance.now();
    for (let k = 0; k < group; k++) game.update(1 / 60);
    step.push((performance.now() - t0) / group);
  }
  const at = (v, q) => [...v].sort((a, b) => a - b)[Math.floor(q * (v.length - 1))];
  return { frameP95: at(frame, 0.95), frameP50: at(frame, 0.5), renderP95: at(render, 0.95), stepP95: at(step, 0.95), stepP50: at(step, 0.5),
    group };
}, [count, steps, single]);

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await openIsolatedGame(browser, server, SAVE);
  const isolated = await page.evaluate(() => self.crossOriginIsolated);

  // Meadow, nest, hub: the floor, the hub as it is without the totem.
  await pressArrow(page, 'map-arrow-left');
  await pressArrow(page, 'map-arrow-left');
  if ((await text(page)).map.id !== 5) throw new Error('the road did not lead to the expedition hub');
  const hub = await measure(page, frames, STEPS, isolated);

  await openFloorWheel(page);
  await page.keyboard.press(String(floor));
  await page.waitForFunction((f) => {
    const { expedition, modes } = JSON.parse(window.render_game_to_text());
    return expedition.inRun && expedition.currentFloor === f && !modes.isTransitioning &&
      !expedition.floorWheel.transitionRunning && !document.getElementById('expedition-transition-overlay');
  }, floor, { timeout: PATIENCE_MS, polling: 100 });
  let s = await advance(page, 100);
  const spawn = { x: s.player.x, y: s.player.y };
  const made = s.expedition.enemyCount;

  // The totem's button, then clear ground beside the bird.
  await framesUntil(page, '#parrot-totem-deploy-btn');
  const label = () => page.$eval('#parrot-totem-deploy-btn .parrot-totem-cooldown', (e) => e.textContent);
  await page.click('#parrot-totem-deploy-btn');
  await advance(page, 100);
  let planted = false;
  for (const [dx, dy] of [[-260, 40], [260, 40], [-300, -60], [300, -60], [-200, 120], [200, 120], [0, 150]]) {
    const at = await clientAt(page, spawn.x + dx, spawn.y + dy);
    await page.mouse.move(at.x, at.y);
    await page.mouse.click(at.x, at.y);
    await advance(page, 100);
    if ((await label()) === 'GUARDING') { planted = true; break; }
  }
  if (!planted) throw new Error('the totem found no ground to stand on');
  await advance(page, 2000);

  // Back to the hub by the return portal: the run goes on at the totem.
  const back = await clientAt(page, spawn.x, spawn.y - 70);
  await page.mouse.click(back.x, back.y);
  await page.waitForFunction(() => {
    const { map, modes } = JSON.parse(window.render_game_to_text());
    return map.id === 5 && !modes.isTransitioning && !document.querySelector('.expedition-transition-overlay');
  }, null, { timeout: PATIENCE_MS, polling: 100 });
  s = await advance(page, 3000);
  const pointsBefore = s.companions.parrotSkillPoints;

  // The Parrot Cam from the parrot menu; the menu closed again, the cam stays.
  await page.keyboard.press('3');
  await page.waitForSelector('#parrot-menu-container', { timeout: PATIENCE_MS });
  await framesUntil(page, '.parrot-menu-cam-btn:not([disabled])');
  await page.click('.parrot-menu-cam-btn');
  await framesUntil(page, '#parrot-watch-window .parrot-watch-stats');
  await page.keyboard.press('3');
  await advance(page, 500);
  const camStats = () => page.$eval('#parrot-watch-window .parrot-watch-stats', (e) =>
    [...e.querySelectorAll('dd')].slice(0, 2).map((d) => d.textContent));
  const [, killsBefore] = await camStats();

  const totem = await measure(page, frames, STEPS, isolated);
  const end = await text(page);
  const camOpen = await page.$('#parrot-watch-window .parrot-watch-stats');
  if (end.map.id !== 5 || !end.expedition.inRun || end.expedition.currentFloor !== floor) {
    throw new Error('the run at the totem ended under the bench');
  }
  if (!camOpen) throw new Error('the Parrot Cam closed under the bench');
  if ((await label()) !== 'GUARDING') throw new Error('the totem stopped guarding under the bench');
  const pointsAfter = end.companions.parrotSkillPoints;
  await advance(page, 300);  // the cam's next refresh
  const [activeTime, killsAfter] = await camStats();
  if (!(Number(killsAfter.replace(/\D/g, '')) > Number(killsBefore.replace(/\D/g, '')))) {
    throw new Error(`the parrot at the totem felled nobody under the bench (${killsBefore} -> ${killsAfter})`);
  }
  const listed = end.expedition.enemies;
  const wounded = listed.filter((e) => e.health < e.maxHealth).length;

  const ms = (v, d = 3) => v.toFixed(d);
  console.log(`The parrot totem on floor ${floor}, the bird in the hub, the Parrot Cam open; Chromium 1280 x 720 ` +
    `(${isolated ? '5 us' : '100 us'} clock); ${made} enemies made, ${end.expedition.enemyCount} on the floor at ` +
    `the end, of the first ${listed.length} living ${wounded} wounded; the cam's defeated ${killsBefore} -> ${killsAfter} ` +
    `over the bench (active ${activeTime}), the parrot's skill points ${pointsBefore} -> ${pointsAfter} (ms)`);
  console.log(`with the totem: frame p95 ${ms(totem.frameP95)} (median ${ms(totem.frameP50)}; the game's render call alone p95 ` +
    `${ms(totem.renderP95)}, the rest the raster) over ${frames}   ` +
    `update step p95 ${ms(totem.stepP95, 4)} (median ${ms(totem.stepP50, 4)}) over ${STEPS}` +
    `${totem.group > 1 ? ` in groups of ${totem.group}` : ''}`);
  console.log(`the hub before the run: frame p95 ${ms(hub.frameP95)} (median ${ms(hub.frameP50)}; render call p95 ` +
    `${ms(hub.renderP95)})   ` +
    `update step p95 ${ms(hub.stepP95, 4)} (median ${ms(hub.stepP50, 4)})`);
  goalRow({ name: `parrot totem on floor ${floor}, bird in the hub, cam open: update step p95`, value: totem.stepP95,
    max: GOAL_STEP_P95_MS, floor: { name: "the hub's p95 without the totem", value: hub.stepP95 } });
  goalRow({ name: `parrot totem on floor ${floor}, bird in the hub, cam open: frame p95`, value: totem.frameP95,
    max: GOAL_FRAME_P95_MS, floor: { name: "the hub's p95 without the totem", value: hub.frameP95 } });
} finally {
  await browser.close();
  server.close();
}
