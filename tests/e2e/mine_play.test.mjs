// The mine played in Chromium from prepared saves, as a new player would meet it. A floor-1 run whose
// parrot can break the entrance: the crow's first meeting in the secret room, the entrance breaking
// under the parrot, the mine room's lines, its zoom and tab M. An open mine: "mineDungeon" fast
// travel to the secret room, down to the mine, the pigeon and the crow breaking ores under the
// pickaxe, the brute ore buying "m_mining_power", "Return to Surface"; a strong party beating the giant;
// the cart to the giant, its clock running out through a page stall, the
// collapse and a reload keeping the area and the ore; key 5 and the crow's window. The game moves
// only by advanceTime and the page's clock; every wait is for a page condition. Screenshots go to
// test-results/mine/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

const SHOTS = 'test-results/mine';
const HUB = 5;
const SECRET_ROOM = 17;
const MINE_ROOM = 25;
const DESKTOP = { width: 1280, height: 720 };
const PHONE = { width: 390, height: 844 };
// The mine room's cart: its middle and the line it stands on.
const CART_X = 528;
const CART_Y = 660;
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// The parrot's second Reqwib is done and its beak, armor and aura are legendary: the floor-1 entrance
// gives way to it. The parrot cannot fall on floor 1. Crow and mine are still unmet.
const BREAKABLE_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 3 },
  parrot: {
    unlocked: true, reqwibCount: 2, skills: { hp: 1e32, damage: 1e11, lifeRegen: 0 },
    equipmentUpgrades: {
      beak: { rarity: 'legendary', level: 1 }, armor: { rarity: 'legendary', level: 1 },
      aura: { rarity: 'legendary', level: 1 },
    },
  },
};

// The mine open, its crow met and its lines read; a little short of the first mining power.
const OPEN_MINE_SAVE = {
  ...BREAKABLE_SAVE,
  floorOneMineEntranceOpened: true,
  hasSeenQwibsmithIntro: true,
  hasSeenMineTutorial: true,
  hasSeenMineTab: true,
  resources: { bruteOre: 200 },
  mine: { crowLevel: 3, highestArea: 0, journeyVersion: 1 },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));

async function shot(page, name) {
  await page.clock.runFor(20);
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

// The client point over a world point: through the canvas box, the interface scale and the camera.
async function clientAt(page, x, y) {
  return page.evaluate(([wx, wy]) => {
    const { camera } = JSON.parse(window.render_game_to_text());
    const r = document.getElementById('game-canvas').getBoundingClientRect();
    const scale = Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1;
    return { x: r.left + (wx - camera.x) * camera.zoom * scale, y: r.top + (wy - camera.y) * camera.zoom * scale };
  }, [x, y]);
}

// The camera follows the bird in the page's frames: they run first, so the point is where it is drawn.
async function clickWorld(page, x, y) {
  await page.clock.runFor(1000);
  const p = await clientAt(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Game steps and page time in turns until `done(snapshot)` holds; answers that snapshot.
async function stepUntil(page, done, what, { steps = 400, ms = 100, clockMs = 100 } = {}) {
  let s = await snapshot(page);
  for (let i = 0; i < steps && !(await done(s)); i++) {
    if (clockMs) await page.clock.runFor(clockMs);
    s = await advance(page, ms);
  }
  assert.ok(await done(s), `${what}: ${JSON.stringify({ map: s.map, modes: s.modes, player: s.player })}`);
  return s;
}

// The stored save as it stands (the game writes it itself at the moments that matter).
const storedSave = (page) => page.evaluate(() => {
  const text = localStorage.getItem('qwib_save');
  return text ? JSON.parse(window.qwibModule.decodeSaveText(text)) : null;
});

// Reads the dialogue on screen to its end: each Next either completes the typed line or moves on.
// Answers the lines seen.
async function readDialogue(page) {
  await stepUntil(page, async () => !!(await page.$('#dialogue-next-btn')), 'a dialogue shows', { ms: 16 });
  const lines = [];
  for (let guard = 0; guard < 80; guard++) {
    const text = await page.evaluate(() => document.getElementById('dialogue-text')?.textContent ?? null);
    if (text === null) return lines;
    if (text && lines.at(-1) !== text) lines.push(text);
    await page.evaluate(() => document.getElementById('dialogue-next-btn')?.click());
    await page.clock.runFor(400);
    await advance(page, 16);
  }
  throw new Error(`the dialogue did not end: ${lines.join(' | ')}`);
}

// Holds the movement keys toward (tx, ty) in steps of game time until the bird is within `near`;
// a point it gets no nearer to is walked around sideways. Answers the last snapshot.
async function walkTo(page, tx, ty, { near = 40 } = {}) {
  const held = new Set();
  const hold = async (keys) => {
    for (const key of [...held]) if (!keys.has(key)) { await page.keyboard.up(key); held.delete(key); }
    for (const key of keys) if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
  };
  let s = await advance(page, 0);
  try {
    let nearest = Infinity;
    let stale = 0;
    let detours = 0;
    for (let i = 0; i < 1500; i++) {
      const dx = tx - s.player.x, dy = ty - s.player.y;
      const d = Math.hypot(dx, dy);
      if (d < near) break;
      if (d < nearest - 2) {
        nearest = d;
        stale = 0;
      } else if (++stale > 15) {
        const side = detours % 2 ? 1 : 0;
        await hold(new Set([Math.abs(dx) > Math.abs(dy) ? ['s', 'w'][side] : ['d', 'a'][side]]));
        for (let k = 0; k < 8 * (1 + detours); k++) s = await advance(page, 100);
        detours++;
        nearest = Infinity;
        stale = 0;
        continue;
      }
      const keys = new Set();
      if (Math.abs(dx) > 12) keys.add(dx > 0 ? 'd' : 'a');
      if (Math.abs(dy) > 12) keys.add(dy > 0 ? 's' : 'w');
      await hold(keys);
      s = await advance(page, 100);
    }
  } finally {
    await hold(new Set());
  }
  return s;
}

// Page time in steps until the overlay `id` has gone (its fades run on the page's timers).
async function overlayGone(page, id) {
  for (let i = 0; i < 300 && await page.$(`#${id}`); i++) {
    await page.clock.runFor(200);
    await advance(page, 16);
  }
  assert.equal(await page.$(`#${id}`), null, `${id} stays`);
}

const settledOn = (map) => (s) => s.map.id === map && !s.modes.isTransitioning;

// A page of its own browser (the clock is the context's), the save staged, the clock stopped.
async function openGame(own, save, viewport = DESKTOP) {
  const page = await own.context.newPage();
  await page.setViewportSize(viewport);
  await page.clock.install();
  await stageStorage(page, { qwib_save: save });
  await page.goto(`${server.url}?seed=40`);
  await waitForGame(page);
  return page;
}

// From the meadow to the hub, the portal's wheel opened and floor 1 started.
async function startFloorOne(page) {
  await pressArrow(page, 'map-arrow-left');
  await pressArrow(page, 'map-arrow-left');
  await pauseClock(page);
  assert.equal((await advance(page, 100)).map.id, HUB);
  await clickWorld(page, 620, 400);
  await page.clock.runFor(600);
  assert.equal((await advance(page, 16)).expedition.floorWheel.open, true);
  await page.keyboard.press('1');
  await page.waitForSelector('#expedition-transition-overlay', { state: 'attached', timeout: PATIENCE_MS });
  await overlayGone(page, 'expedition-transition-overlay');
  return stepUntil(page, (s) => s.expedition.inRun && !s.modes.isTransitioning, 'floor 1 is up');
}

// The world point of an ore in view: the pointer is moved over a grid of the mine floor until the
// canvas takes an ore's cursor (the drawn pickaxe hides the pointer; without it, the hand).
async function findOre(page) {
  const { camera } = await snapshot(page);
  const box = await page.evaluate(() => {
    const r = document.getElementById('game-canvas').getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  const scale = await page.evaluate(
    () => Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1);
  for (let gy = 0.15; gy < 0.95; gy += 0.05) {
    for (let gx = 0.05; gx < 0.95; gx += 0.025) {
      const x = box.left + gx * box.width, y = box.top + gy * box.height;
      await page.mouse.move(x, y);
      await page.clock.runFor(16);
      const cursor = await page.evaluate(() => getComputedStyle(document.getElementById('game-canvas')).cursor);
      if (cursor === 'none' || cursor === 'pointer') {
        const s = await snapshot(page);
        if (s.camera.x !== camera.x || s.camera.y !== camera.y) return findOre(page);
        // The cart and its label take the hand too.
        const wx = camera.x + (x - box.left) / camera.zoom / scale, wy = camera.y + (y - box.top) / camera.zoom / scale;
        if (Math.abs(wx - CART_X) <= 130 && wy >= CART_Y - 120) continue;
        return { clientX: x, clientY: y, cursor };
      }
    }
  }
  return null;
}

describe('the mine', () => {
  test('a floor-1 run: the crow meets the bird, the entrance breaks, the mine opens with its lines, zoom and tab M', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, BREAKABLE_SAVE);
      await startFloorOne(page);
      // The floor's secret-room portal, walked to and clicked.
      await walkTo(page, 1660, 1900);
      await clickWorld(page, 1660, 1840);
      await stepUntil(page, settledOn(SECRET_ROOM), 'the secret room is up', { ms: 16, clockMs: 200 });

      // The crow's first meeting: its three lines, then it is home and the meeting is kept.
      let s = await stepUntil(page, (t) => t.qwibsmith?.introActive === true, 'the crow meets the bird', { ms: 16 });
      assert.equal(s.qwibsmith.mapId, SECRET_ROOM);
      await stepUntil(page, async () => !!(await page.$('#dialogue-next-btn')), 'the first line', { ms: 50 });
      await shot(page, 'intro-1280');
      const intro = await readDialogue(page);
      assert.ok(intro.length >= 1, 'the crow speaks');
      s = await stepUntil(page, (t) => t.qwibsmith && !t.qwibsmith.introActive, 'the meeting ends', { ms: 50 });
      assert.equal((await storedSave(page)).hasSeenQwibsmithIntro, true);

      // Below the barrier, a click on it: the parrot breaks it and the save knows the mine open.
      await walkTo(page, 512, 770, { near: 24 });
      await clickWorld(page, 512, 640);
      await stepUntil(page, async () => (await storedSave(page))?.floorOneMineEntranceOpened === true,
        'the entrance breaks', { ms: 250, clockMs: 250 });
      // Whatever lines the break brings are read; then the open way leads down.
      if (await page.$('#dialogue-next-btn')) await readDialogue(page);
      const zoomAbove = (await snapshot(page)).camera.zoom;
      await clickWorld(page, 512, 640);
      s = await stepUntil(page, settledOn(MINE_ROOM), 'down into the mine', { ms: 16, clockMs: 200 });

      // The mine's first lines pause the run; tab M opens on the way in.
      const lines = await readDialogue(page);
      assert.ok(lines.length >= 3, `the mine's lines: ${lines.join(' | ')}`);
      const saved = await savedState(page);
      assert.equal(saved.hasSeenMineTutorial, true);
      assert.equal(saved.floorOneMineEntranceOpened, true);
      s = await advance(page, 800);
      assert.equal(s.map.id, MINE_ROOM);
      // The secret room is fitted into the screen; the mine room is seen close up.
      assert.ok(zoomAbove <= 1, `the secret room's zoom: ${zoomAbove}`);
      assert.equal(s.camera.zoom, 1.5);
      await page.waitForFunction(() => {
        const b = document.getElementById('tab-btn-m');
        return b && getComputedStyle(b).display !== 'none' && b.classList.contains('active');
      }, null, { timeout: PATIENCE_MS });
      assert.ok(await page.$('#upgrade-buy-m_mining_power'),
        'the mine rows are in tab M');
      await shot(page, 'mine-open-tab-m-1280');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('fast travel to the open mine; the crow and the pigeon break ores; brute ore buys mining power', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, OPEN_MINE_SAVE);
      await page.click('#hud-fast-travel-btn');
      await page.click('.ft-entry[data-key="mineDungeon"]');
      await pauseClock(page);
      await stepUntil(page, settledOn(SECRET_ROOM), '"mineDungeon" leads to the secret room',
        { steps: 600, ms: 50, clockMs: 200 });
      const room = await snapshot(page);
      assert.equal(room.expedition.inRun, true);
      assert.equal(room.qwibsmith?.mapId ?? SECRET_ROOM, SECRET_ROOM);

      await clickWorld(page, 512, 640);
      await stepUntil(page, settledOn(MINE_ROOM), 'down into the mine', { ms: 16, clockMs: 200 });
      await advance(page, 800);  // the room's zoom hold

      // The crow works the ores by itself.
      const before = await savedState(page);
      const start = Number(before.resources.bruteOre);
      await stepUntil(page, (s) => s.qwibsmith?.animation === 'peck', 'the crow pecks', { ms: 100 });

      // The pigeon: the pointer over an ore takes the pickaxe, a click strikes it.
      const ore = await findOre(page);
      assert.ok(ore, 'an ore under the pointer');
      assert.equal(ore.cursor, 'none', 'the drawn pickaxe stands in for the pointer');
      await page.mouse.click(ore.clientX, ore.clientY);
      await shot(page, 'mine-room-1280');
      const buy = page.locator('#upgrade-buy-m_mining_power');
      if (!(await page.locator('#tab-btn-m').evaluate((b) => b.classList.contains('active')))) {
        await page.click('#tab-btn-m');
      }
      await stepUntil(page, async () => /affordable/.test(await buy.getAttribute('class') ?? ''),
        'the mined ore pays for mining power', { steps: 1200, ms: 250, clockMs: 50 });
      const mined = await savedState(page);
      assert.ok(Number(mined.resources.bruteOre) > start, `brute ore mined: ${start} -> ${mined.resources.bruteOre}`);

      const level = Number(mined.upgrades?.m_mining_power ?? 1);  // the mine's rows start at level 1
      await buy.click();
      await page.clock.runFor(300);
      await advance(page, 16);
      const bought = await savedState(page);
      assert.equal(Number(bought.upgrades.m_mining_power), level + 1);
      assert.ok(Number(bought.resources.bruteOre) < Number(mined.resources.bruteOre) + 1e-9);
      await shot(page, 'tab-m-1280');

      // "Return to Surface": back up to the secret room, where the crow waits at home.
      const up = page.locator('#map-arrow-up');
      assert.match(await up.textContent(), /Return to Surface/);
      await up.dispatchEvent('pointerdown', { button: 0, isPrimary: true });
      const above = await stepUntil(page, settledOn(SECRET_ROOM), 'back to the secret room',
        { ms: 16, clockMs: 200 });
      assert.equal(above.expedition.inRun, true);
      await clickWorld(page, 512, 640);
      await stepUntil(page, settledOn(MINE_ROOM), 'down again', { ms: 16, clockMs: 200 });

      // The same room and tab on a phone.
      await page.setViewportSize(PHONE);
      await page.clock.runFor(300);
      await advance(page, 800);
      await shot(page, 'mine-room-tab-m-phone');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('a stronger party beats the giant: the area is won, gold ore paid, the giant rests', async () => {
    const own = await launchBrowser();
    try {
      // Thirty levels of mining power: the area-1 giant falls well inside its minute.
      const page = await openGame(own, { ...OPEN_MINE_SAVE, upgrades: { m_mining_power: 30 } });
      await page.click('#hud-fast-travel-btn');
      await page.click('.ft-entry[data-key="mineDungeon"]');
      await pauseClock(page);
      await stepUntil(page, settledOn(SECRET_ROOM), 'the secret room', { steps: 600, ms: 50, clockMs: 200 });
      await clickWorld(page, 512, 640);
      await stepUntil(page, settledOn(MINE_ROOM), 'down into the mine', { ms: 16, clockMs: 200 });
      await advance(page, 800);
      const before = await savedState(page);
      assert.equal(Number(before.mine.highestArea ?? 0), 0);

      await clickWorld(page, CART_X, CART_Y - 10);
      assert.equal((await advance(page, 16)).modes.isTransitioning, true, 'the ride has started');
      await stepUntil(page, (t) => !t.modes.isTransitioning, 'the giant is reached', { ms: 100, clockMs: 0 });
      const won = await stepUntil(page, async () => Number((await storedSave(page))?.mine?.highestArea ?? 0) >= 1,
        'the giant falls', { steps: 600, ms: 100, clockMs: 0 });
      assert.equal(won.map.id, MINE_ROOM);
      await stepUntil(page, (t) => !t.modes.isTransitioning, 'the party stands after the win', { steps: 600, ms: 100, clockMs: 0 });
      await shot(page, 'victory-1280');
      const after = await savedState(page);
      assert.equal(Number(after.mine.highestArea), 1);
      assert.ok(Number(after.mine.goldOre ?? 0) > Number(before.mine.goldOre ?? 0), 'gold ore is paid');
      // The giant rests for a while on the wall clock, never more than its minute ahead.
      const rest = (Number(after.mine.bossRespawnAt) - await page.evaluate(() => Date.now())) / 1000;
      assert.ok(rest > 0 && rest <= 60, `the giant rests ${rest} s`);
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('the cart takes the party to the giant; its clock runs out, the mine collapses; a reload keeps area and ore; key 5', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, { ...OPEN_MINE_SAVE, mine: { ...OPEN_MINE_SAVE.mine, crowLevel: 1 } });
      await page.click('#hud-fast-travel-btn');
      await page.click('.ft-entry[data-key="mineDungeon"]');
      await pauseClock(page);
      await stepUntil(page, settledOn(SECRET_ROOM), 'the secret room', { steps: 600, ms: 50, clockMs: 200 });
      await clickWorld(page, 512, 640);
      await stepUntil(page, settledOn(MINE_ROOM), 'down into the mine', { ms: 16, clockMs: 200 });
      const inRoom = await advance(page, 800);
      const before = await savedState(page);

      // A click on the cart: the party boards and rides to the giant.
      await clickWorld(page, CART_X, CART_Y - 10);
      let s = await advance(page, 16);
      assert.equal(s.modes.isTransitioning, true, 'the ride has started');
      // A second click mid-ride is swallowed.
      await clickWorld(page, CART_X, CART_Y - 10);
      await advance(page, 400);
      await shot(page, 'ride-1280');
      s = await stepUntil(page, (t) => !t.modes.isTransitioning, 'the giant is reached', { ms: 100, clockMs: 0 });
      assert.equal(s.map.id, MINE_ROOM);
      assert.notDeepEqual([s.player.x, s.player.y], [inRoom.player.x, inRoom.player.y], 'the bird stands by the giant');

      // A 5 s page stall (the page's time jumps, its timers fire once) is not the giant's time.
      await page.clock.fastForward(5000);
      await shot(page, 'boss-clock-1280');
      const collapsing = () => page.evaluate(
        () => document.getElementById('game-container').classList.contains('mine-collapse-active'));
      assert.equal(await collapsing(), false, 'the giant still stands after the stall');

      // Left alone, the giant outlasts its clock: the collapse, after the clock's 60 s of play.
      let played = 0;
      while (!(await collapsing()) && played < 90000) {
        await advance(page, 100);
        played += 100;
      }
      assert.ok(await collapsing(), 'the clock runs out and the mine collapses');
      // The stall and the two frames above may cost a little; never the stall's seconds.
      assert.ok(played >= 59000 && played <= 60200, `the giant's 60 s took ${played} ms of play`);
      await advance(page, 600);
      await shot(page, 'collapse-1280');
      s = await stepUntil(page, async (t) => !t.modes.isTransitioning && !(await collapsing()),
        'the collapse ends in the mine room', { steps: 600, ms: 100, clockMs: 0 });
      assert.equal(s.map.id, MINE_ROOM);

      const after = await savedState(page);
      assert.equal(Number(after.mine.highestArea ?? 0), Number(before.mine.highestArea ?? 0), 'no area is won');
      assert.ok(Number(after.resources.bruteOre) >= Number(before.resources.bruteOre), 'the ore is kept');

      // The page's clock runs while the page starts again.
      await page.clock.resume();
      await page.reload();
      await waitForGame(page);
      await pauseClock(page);
      await advance(page, 100);
      const again = await savedState(page);
      assert.equal(Number(again.mine.highestArea ?? 0), Number(after.mine.highestArea ?? 0));
      assert.ok(Number(again.resources.bruteOre) >= Number(after.resources.bruteOre) - 1e-9);
      assert.equal(again.floorOneMineEntranceOpened, true);

      // Key 5: the crow's window.
      await page.keyboard.press('5');
      await page.clock.runFor(100);
      await advance(page, 16);
      const win = page.locator('#crow-menu-container');
      await win.waitFor({ state: 'visible', timeout: PATIENCE_MS });
      assert.match(await page.locator('#crow-menu-level').textContent(), /^LV \d+$/);
      await shot(page, 'crow-window-1280');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
