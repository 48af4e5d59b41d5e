// An expedition floor in the game page, in Chromium at 1280 x 720: a save with expeditions open to floor 9
// and a parrot that outlasts the floor, walked from the meadow to the hub, the floor started from the hub
// portal's floor wheel (a click on the portal, then its key), and the fight started by a step of the bird.
// Reports the drawn frame (the game's render plus a one-pixel read that forces the raster; one untimed
// update step before each, so the fight goes on under the frames), the update step (p95 and median), and
// the canvas commands of one frame (method calls and property sets on every 2D context). The page is served
// cross-origin isolated, so that its clock reads 5 us rather than 100 us and a single step can be timed.
//   node tests/bench/expedition_floor_bench.mjs [floor] [frames] [--profile]
// --profile adds CPU profiles of the floor's frames and of its update steps: the functions of most self time,
// wasm functions named from QWIB_SYMBOLS (an --emit-symbol-map file of the same link) when it is given.
import { existsSync, readFileSync } from 'node:fs';
import { launchBrowser, PATIENCE_MS, pressArrow, startServer } from '../e2e/harness.mjs';
import { installCanvasCommandCounter, openIsolatedGame, topSelfTime } from './cdp.mjs';
import { goalRow } from './goal.mjs';

const args = process.argv.slice(2);
const profile = args.includes('--profile');
const [floorArg, framesArg] = args.filter((a) => !a.startsWith('--'));
const floor = Number(floorArg ?? 9);
const frames = Number(framesArg ?? 300);
const STEPS = 2000;
const GOAL_FRAME_P95_MS = 4;
const GOAL_STEP_P95_MS = 0.25;

// The meadow's road to the nest and the hub open, evolution 5 for floors 4 to 9, and a parrot whose health
// and regeneration shrug off floor 9's blows while its damage takes ten blows and more a kill there, so the
// floor stays near its cap while the parrot fights. Floor 9's introduction (which pauses the run) is seen.
const SAVE = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  evolutionCount: 5,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor9Intro: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 9, isAutoAttack: true },
  parrot: { skills: { hp: 1e45, damage: 1e26, lifeRegen: 1e43 } },
};

const text = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
// Game time moved by the game itself, so the walk and the clicks land the same on a busy machine.
const advance = (page, ms) => page.evaluate((t) => window.advanceTime(t), ms);

// The hub portal clicked where the camera shows it, until its floor wheel stands open.
async function openFloorWheel(page) {
  for (let i = 0; i < 20; i++) {
    const s = await text(page);
    if (s.expedition.floorWheel.open) return;
    const box = await page.locator('#game-canvas').boundingBox();
    const z = s.camera.zoom;
    await page.mouse.click(box.x + (620 - s.camera.x) * z, box.y + (430 - s.camera.y) * z);
    await advance(page, 500);
  }
  throw new Error('the hub portal opened no floor wheel');
}

// Short walks with the keys toward the nearest listed living enemy, until one of them is wounded.
async function walkIntoTheFight(page) {
  for (let i = 0; i < 150; i++) {
    const { player, expedition, camera } = await text(page);
    if (expedition.enemies.some((e) => e.health < e.maxHealth)) return;
    let near = null;
    for (const e of expedition.enemies) {
      if (!near || Math.hypot(e.x - player.x, e.y - player.y) < Math.hypot(near.x - player.x, near.y - player.y)) near = e;
    }
    if (!near) break;
    const dx = near.x - player.x, dy = near.y - player.y;
    if (Math.hypot(dx, dy) < 200) {
      // Near enough: the enemy clicked, the parrot's command.
      const box = await page.locator('#game-canvas').boundingBox();
      await page.mouse.click(box.x + (near.x - camera.x) * camera.zoom, box.y + (near.y - 20 - camera.y) * camera.zoom);
      await advance(page, 300);
      continue;
    }
    const keys = [];
    if (Math.abs(dx) > 40) keys.push(dx > 0 ? 'd' : 'a');
    if (Math.abs(dy) > 40) keys.push(dy > 0 ? 's' : 'w');
    for (const k of keys) await page.keyboard.down(k);
    await advance(page, keys.length ? 200 : 300);
    for (const k of keys) await page.keyboard.up(k);
  }
  throw new Error('the parrot landed no blow on the floor');
}

const framesIn = (page, n) => page.evaluate((count) => {
  const game = window.game;
  const ctx = document.getElementById('game-canvas').getContext('2d');
  for (let i = 0; i < 60; i++) {
    game.update(1 / 60);
    game.render();
  }
  const frame = [];
  const render = [];
  for (let i = 0; i < count; i++) {
    game.update(1 / 60);
    const t0 = performance.now();
    game.render();
    const t1 = performance.now();
    ctx.getImageData(0, 0, 1, 1);
    frame.push(performance.now() - t0);
    render.push(t1 - t0);
  }
  return { frame, render };
}, n);

const stepsIn = (page, n) => page.evaluate((count) => {
  for (let i = 0; i < count; i++) window.game.update(1 / 60);
}, n);

async function profiled(page, run) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Profiler.enable');
  await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
  await cdp.send('Profiler.start');
  await run();
  return (await cdp.send('Profiler.stop')).profile;
}

// wasm-function[i] named from an emitted symbol map (index:name per line, \XX for the bytes it escapes).
const symbolFile = process.env.QWIB_SYMBOLS;
const symbols = new Map(symbolFile && existsSync(symbolFile) ? readFileSync(symbolFile, 'utf8').split('\n')
  .filter(Boolean).map((line) => [line.slice(0, line.indexOf(':')),
    line.slice(line.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (m, h) => String.fromCharCode(parseInt(h, 16)))])
  : []);

function printProfile(title, profile) {
  const { total, top } = topSelfTime(profile, 20);
  console.log(`CPU profile of ${title}: ${total.toFixed(0)} ms sampled; most self time:`);
  for (const [name, ms] of top) {
    const shown = name.replace(/wasm-function\[(\d+)\].*/, (m, i) => symbols.get(i) ?? m);
    console.log(`  ${ms.toFixed(1).padStart(8)} ms ${(100 * ms / total).toFixed(1).padStart(5)} %  ${shown.slice(0, 140)}`);
  }
}

const server = await startServer();
const browser = await launchBrowser();
try {
  const page = await openIsolatedGame(browser, server, SAVE);
  const isolated = await page.evaluate(() => self.crossOriginIsolated);

  // Meadow, nest, hub; the wheel over the hub portal; the floor's key.
  await pressArrow(page, 'map-arrow-left');
  await pressArrow(page, 'map-arrow-left');
  if ((await text(page)).map.id !== 5) throw new Error('the road did not lead to the expedition hub');
  // The hub's frames in the same page and the same way: what any frame of this canvas costs here.
  const hub = await framesIn(page, frames);
  await openFloorWheel(page);
  await page.keyboard.press(String(floor));
  await page.waitForFunction((f) => {
    const { expedition, modes } = JSON.parse(window.render_game_to_text());
    return expedition.inRun && expedition.currentFloor === f && !modes.isTransitioning &&
      !expedition.floorWheel.transitionRunning;
  }, floor, { timeout: PATIENCE_MS, polling: 100 });
  const start = await text(page);
  // The bird walks to the nearest enemy (its first step is the floor's first combat action) until the
  // parrot's blows land.
  await walkIntoTheFight(page);
  await page.evaluate(() => { for (let i = 0; i < 600; i++) window.game.update(1 / 60); });

  const { frame, render } = await framesIn(page, frames);
  await installCanvasCommandCounter(page);
  const m = await page.evaluate(([frameTimes, renderTimes, hubTimes, steps, single]) => {
    const game = window.game;
    const at = (v, q) => [...v].sort((a, b) => a - b)[Math.floor(q * (v.length - 1))];
    // One step at a time on the isolated page's fine clock, else in groups of 20.
    const group = single ? 1 : 20;
    const step = [];
    for (let i = 0; i < steps / group; i++) {
      const t0 = performance.now();
      for (let k = 0; k < group; k++) game.update(1 / 60);
      step.push((performance.now() - t0) / group);
    }
    const counts = window.qwibCountCanvasCommands(() => game.render());
    return {
      frameP95: at(frameTimes, 0.95), frameP50: at(frameTimes, 0.5), renderP95: at(renderTimes, 0.95),
      renderP50: at(renderTimes, 0.5), hubP95: at(hubTimes.frame, 0.95), hubP50: at(hubTimes.frame, 0.5),
      hubRenderP50: at(hubTimes.render, 0.5), stepP95: at(step, 0.95), stepP50: at(step, 0.5),
      calls: counts.calls, sets: counts.sets, group,
    };
  }, [frame, render, hub, STEPS, isolated]);
  const end = await text(page);
  if (!end.expedition.inRun || end.expedition.currentFloor !== floor) throw new Error('the run ended under the bench');
  const frameProfile = profile ? await profiled(page, () => framesIn(page, frames)) : null;
  const stepProfile = profile ? await profiled(page, () => stepsIn(page, STEPS)) : null;

  const listed = end.expedition.enemies;
  const awake = listed.filter((e) => e.state !== 'idle').length;
  const wounded = listed.filter((e) => e.health < e.maxHealth).length;
  console.log(`Expedition floor ${floor} in the game page, Chromium 1280 x 720 (${isolated ? '5 us' : '100 us'} clock), ` +
    `${start.expedition.enemyCount} enemies made; at the end of the first ${listed.length} living, ` +
    `${awake} out of idle and ${wounded} wounded (ms)`);
  console.log(`frame p95 ${m.frameP95.toFixed(3)} (median ${m.frameP50.toFixed(3)}; the game's render call alone ` +
    `p95 ${m.renderP95.toFixed(3)}, median ${m.renderP50.toFixed(3)}, the rest the raster) over ${frames}   ` +
    `update step p95 ${m.stepP95.toFixed(4)} (median ${m.stepP50.toFixed(4)}) over ${STEPS}` +
    `${m.group > 1 ? ` in groups of ${m.group}` : ''}   canvas commands ${m.calls + m.sets} ` +
    `(${m.calls} calls, ${m.sets} state sets)`);
  console.log(`hub frame p95 ${m.hubP95.toFixed(3)} (median ${m.hubP50.toFixed(3)}; render call median ` +
    `${m.hubRenderP50.toFixed(3)}) over ${frames}, before the run`);
  goalRow({ name: `expedition floor ${floor} frame p95`, value: m.frameP95, max: GOAL_FRAME_P95_MS,
    floor: { name: "the hub's p95", value: m.hubP95 } });
  goalRow({ name: `expedition floor ${floor} update step p95`, value: m.stepP95, max: GOAL_STEP_P95_MS });
  if (frameProfile) printProfile("the floor's frames", frameProfile);
  if (stepProfile) printProfile(`${STEPS} update steps`, stepProfile);
} finally {
  await browser.close();
  server.close();
}
