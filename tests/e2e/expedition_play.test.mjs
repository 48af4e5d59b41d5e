// An expedition played in Chromium with real clicks and keys, from a save whose parrot has points
// invested: the hub portal opens the floor wheel, key 1 starts floor 1, the AUTO button starts the
// fights, the bird walks the winding way down to the exit while the parrot fights, the boss falls
// and the exit takes the run to floor 2; there key 3 opens the parrot's menu, its chest button the
// chest window, floor 1's chest opens to its card and the item is equipped from the grid; the
// return portal ends the run with its chests and points banked in the save. The game moves only
// by advanceTime and the page's clock (its overlays and animations run on timers); every wait is
// for a page condition. Screenshots go to test-results/expedition/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame }
  from './harness.mjs';

const SHOTS = 'test-results/expedition';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// Floor 1's boss falls to this parrot in well under a game minute, its regular enemies take a few
// blows each (their health bars show), and no floor-1 blow threatens it.
const PLAYER_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true },
  parrot: { skills: { hp: 1000000, damage: 200000, lifeRegen: 0 } },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
// The canvas shows what the last animation frame drew: one frame first, then the screenshot.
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

// Game steps of 100 ms until `selector` is on the page: the menus redraw on the game's steps.
async function framesUntil(page, selector) {
  for (let i = 0; i < 100; i++) {
    if (await page.$(selector)) return;
    await advance(page, 100);
  }
  assert.fail(`${selector} did not show`);
}

async function clickWorld(page, x, y) {
  const p = await clientAt(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// The canvas cursor over a world point (hover is read on the next frame).
async function cursorOver(page, x, y) {
  const p = await clientAt(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.clock.runFor(20);
  return page.evaluate(() => document.getElementById('game-canvas').style.cursor);
}

// Holds the movement keys toward each way point in turn, in steps of game time; `each` sees every
// snapshot. A point it gets no nearer to for a while is walked around sideways. Answers the last
// snapshot.
async function walk(page, points, each = () => {}) {
  const held = new Set();
  const hold = async (keys) => {
    for (const key of [...held]) if (!keys.has(key)) { await page.keyboard.up(key); held.delete(key); }
    for (const key of keys) if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
  };
  let s = await advance(page, 0);
  try {
    for (const [tx, ty] of points) {
      let nearest = Infinity;
      let stale = 0;
      for (let i = 0; i < 600; i++) {
        const dx = tx - s.player.x, dy = ty - s.player.y;
        const d = Math.hypot(dx, dy);
        if (d < 40) break;
        if (d < nearest - 2) {
          nearest = d;
          stale = 0;
        } else if (++stale > 15) {
          // Sideways across the blocked direction for a moment.
          await hold(new Set([Math.abs(dx) > Math.abs(dy) ? (i % 2 ? 's' : 'w') : (i % 2 ? 'd' : 'a')]));
          for (let k = 0; k < 5; k++) await each(s = await advance(page, 100));
          nearest = Infinity;
          stale = 0;
          continue;
        }
        const keys = new Set();
        if (Math.abs(dx) > 12) keys.add(dx > 0 ? 'd' : 'a');
        if (Math.abs(dy) > 12) keys.add(dy > 0 ? 's' : 'w');
        await hold(keys);
        await each(s = await advance(page, 100));
      }
    }
  } finally {
    await hold(new Set());
  }
  return s;
}

// A page on `save`'s meadow with the game's clock paused: steps go by advanceTime alone.
async function openGame(own, save) {
  const page = await own.context.newPage();
  await page.clock.install();
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await waitForGame(page);
  return page;
}

// From the meadow to the hub, its portal's floor wheel opened with a click.
async function openFloorWheel(page) {
  await pressArrow(page, 'map-arrow-left');
  await pressArrow(page, 'map-arrow-left');
  await pauseClock(page);
  assert.equal((await advance(page, 100)).map.id, 5);
  await clickWorld(page, 620, 400);
  await page.clock.runFor(600);
  const s = await advance(page, 16);
  assert.equal(s.expedition.floorWheel.open, true, JSON.stringify(s.expedition.floorWheel));
  return s;
}

// Key `key` on the open wheel, then the overlay until the floor is up.
async function startFloorWithKey(page, key) {
  await page.keyboard.press(key);
  await page.waitForSelector('#expedition-transition-overlay', { timeout: PATIENCE_MS });
  await page.clock.runFor(3600);
  await page.waitForFunction(() => !document.getElementById('expedition-transition-overlay'), null,
    { timeout: PATIENCE_MS });
  const s = await advance(page, 100);
  assert.equal(s.expedition.inRun, true);
  return s;
}

// The parrot's menu by key 3, on the tab `tab`.
async function openParrotMenu(page, tab) {
  await page.keyboard.press('3');
  await page.waitForSelector('#parrot-menu-container', { timeout: PATIENCE_MS });
  await page.click(`#parrot-menu-tab-${tab}`);
}

// Floor 1's way down: round the four bands of forest at their open ends, to the exit at the bottom.
const FLOOR_ONE_WAY = [[1570, 780], [1570, 1120], [420, 1500], [420, 1800], [1570, 2100], [1570, 2500],
  [420, 2900], [420, 3250], [1000, 3540]];
const FLOOR_ONE_EXIT = { x: 1000, y: 3630 };
const FLOOR_TWO_RETURN = { x: 1000, y: 330 };

describe('an expedition played through', () => {
  test('hub, wheel, floor 1 fought to its boss, the descent, the chest and its item, home with the loot', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: PLAYER_SAVE });
      await page.goto(server.url);
      await waitForGame(page);
      // Meadow, the nest, the hub: two arrows to the left.
      await pressArrow(page, 'map-arrow-left');
      await pressArrow(page, 'map-arrow-left');
      await pauseClock(page);
      let s = await advance(page, 100);
      assert.equal(s.map.id, 5);

      // 1. The hub portal opens the floor wheel; night mode is locked.
      await clickWorld(page, 620, 400);
      await page.clock.runFor(600);  // the wheel's opening animation
      s = await advance(page, 16);
      assert.equal(s.expedition.floorWheel.open, true, JSON.stringify(s.expedition.floorWheel));
      assert.equal(s.expedition.floorWheel.nightUnlocked, false);
      assert.equal(await page.evaluate(() => document.body.classList.contains('expedition-floor-wheel-open')), true);
      await shot(page, '1-hub-floor-wheel');

      // 2. Key 1 starts floor 1 behind its overlay.
      await page.keyboard.press('1');
      await page.waitForSelector('#expedition-transition-overlay', { timeout: PATIENCE_MS });
      await page.clock.runFor(600);
      await shot(page, '2a-floor-1-starting');
      await page.clock.runFor(3000);
      await page.waitForFunction(() => !document.getElementById('expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      s = await advance(page, 100);
      assert.equal(s.map.id, 6);
      assert.equal(s.expedition.inRun, true);
      assert.equal(s.expedition.currentFloor, 1);
      assert.ok(s.expedition.enemyCount > 10, String(s.expedition.enemyCount));

      // The AUTO button starts the fights.
      await page.waitForFunction(() => {
        const b = document.getElementById('parrot-auto-btn');
        return b && getComputedStyle(b).display !== 'none';
      }, null, { timeout: PATIENCE_MS, polling: 100 });
      await page.clock.runFor(300);  // its fade-in
      await page.click('#parrot-auto-btn');
      assert.equal(await page.evaluate(() => document.getElementById('parrot-auto-btn').classList.contains('is-on')),
        true);

      // The bird walks the way down; the parrot fights what comes near, and each kill's points fly to
      // the level bar before they are banked.
      const seen = { flights: 0, points: 0 };
      const watch = (snap) => {
        seen.flights = Math.max(seen.flights, snap.expedition.floorWheel.pendingSkillPointFlights);
        seen.points = Math.max(seen.points, Number(snap.companions.parrotSkillPoints));
      };
      let flightShot = false;
      s = await walk(page, FLOOR_ONE_WAY, async (snap) => {
        watch(snap);
        if (!flightShot && snap.expedition.floorWheel.pendingSkillPointFlights > 0) {
          flightShot = true;
          await shot(page, '2b-floor-1-points-flying');
        }
      });
      assert.ok(seen.flights > 0, 'points flew to the level bar');
      assert.ok(seen.points > 0, 'the flown points were banked');

      // At the exit the boss: the parrot wears it down (its plate and bar), then it falls and the exit
      // opens (the cursor turns to a pointer over it). The text lists the first 8 living enemies in
      // the floor's order, which holds the boss only when few stand before it: its wounds are checked
      // whenever it is listed.
      const bossOf = (snap) => snap.expedition.enemies.find((e) => e.isBoss);
      await shot(page, '2c-floor-1-at-the-boss');
      if (bossOf(s)) {
        assert.notEqual(await cursorOver(page, FLOOR_ONE_EXIT.x, FLOOR_ONE_EXIT.y), 'pointer', 'no exit while it stands');
      }
      let bossListed = false, bossWounded = false, exitOpen = false;
      for (let i = 0; i < 600 && !exitOpen; i++) {
        s = await advance(page, 500);
        watch(s);
        const boss = bossOf(s);
        bossListed ||= Boolean(boss);
        if (boss && boss.health < boss.maxHealth && !bossWounded) {
          bossWounded = true;
          await shot(page, '2d-floor-1-boss-wounded');
        }
        if (!boss) exitOpen = await cursorOver(page, FLOOR_ONE_EXIT.x, FLOOR_ONE_EXIT.y) === 'pointer';
      }
      assert.ok(exitOpen, 'the boss fell and the exit opened within five minutes of game time');
      assert.equal(bossOf(s), undefined);
      if (bossListed) assert.ok(bossWounded, 'the listed boss was seen wounded before it fell');
      const pointsAtBoss = Number(s.companions.parrotSkillPoints);

      // 3. The exit is open (the cursor says so over it); a click on it descends behind the overlay.
      await shot(page, '3a-floor-1-exit-open');
      await clickWorld(page, FLOOR_ONE_EXIT.x, FLOOR_ONE_EXIT.y);
      await page.waitForSelector('.expedition-transition-overlay', { timeout: PATIENCE_MS });
      await page.clock.runFor(300);
      await shot(page, '3b-descending');
      await page.clock.runFor(2500);
      await page.waitForFunction(() => !document.querySelector('.expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      s = await advance(page, 100);
      assert.equal(s.map.id, 7);
      assert.equal(s.expedition.currentFloor, 2);
      assert.ok(Number(s.companions.parrotSkillPoints) >= pointsAtBoss, 'the flights still flying were banked');

      // 4. Key 3 opens the parrot's menu; its gear tab's chest button the chest window.
      const statTotals = () => page.evaluate(() => Object.fromEntries(
        [...document.querySelectorAll('#parrot-menu-body .parrot-overview-stat')].map((row) => [
          row.className.replace(/.*parrot-overview-/, ''), row.querySelector('strong').textContent])));
      await page.keyboard.press('3');
      await page.waitForSelector('#parrot-menu-container', { timeout: PATIENCE_MS });
      await page.click('#parrot-menu-tab-stats');
      await framesUntil(page, '#parrot-menu-body .parrot-overview-damage');
      const before = await statTotals();
      await page.click('#parrot-menu-tab-gear');
      await page.waitForSelector('#parrot-gear-chest-btn', { timeout: PATIENCE_MS });
      const chests = Number(await page.textContent('#parrot-gear-chest-count'));
      assert.ok(chests >= 1, `the boss's chest is in the slot (${chests})`);
      await shot(page, '4a-parrot-menu-gear');
      await page.click('#parrot-gear-chest-btn');
      await page.waitForSelector('#chest-opening-window [data-action="chest-open-1"]', { timeout: PATIENCE_MS });
      // One chest at a time, each to its card. Floor 1's common items give health, damage or the
      // parrot's speed; the next chest is opened while one gives neither total and chests are left.
      const openedCard = async (button) => {
        await page.click(`#chest-opening-window [data-action="${button}"]`);
        await page.waitForFunction(() => !document.querySelector('#chest-opening-window .chest-gain-card'), null,
          { timeout: PATIENCE_MS });
        await page.clock.runFor(1200);  // the shake, then the reveal
        await page.waitForSelector('#chest-opening-window .chest-gain-card', { timeout: PATIENCE_MS });
        return page.evaluate(() => {
          const c = document.querySelector('#chest-opening-window .chest-gain-card');
          return { rarity: c.dataset.rarity, name: c.querySelector('.chest-gain-label').textContent,
            description: c.querySelector('.chest-gain-description').textContent };
        });
      };
      const givesTotals = (c) => /health|damage/i.test(c.description);
      let card = await openedCard('chest-open-1');
      let opened = 1;
      while (!givesTotals(card) && await page.$('#chest-opening-window [data-action="chest-next"]')) {
        card = await openedCard('chest-next');
        opened += 1;
      }
      assert.equal(card.rarity, 'common', "floor 1's chests are common");
      await shot(page, '4b-chest-reward-card');
      // Done goes back to the chests; the cross closes the window.
      await page.click('#chest-opening-window [data-action="chest-done"]');
      await page.click('#chest-opening-window [data-action="chest-close"]');
      await page.waitForFunction(() => !document.getElementById('chest-opening-window'), null, { timeout: PATIENCE_MS });

      // 5. The new item waits in the grid; a click on it equips it, and the totals take its bonus.
      const cell = `#parrot-gear-grid [data-slot-kind="grid"][data-game-tooltip-title="${card.name}"]`;
      await framesUntil(page, cell);  // the menu redraws on the game's steps
      await page.click(cell);
      await framesUntil(page, `${cell} .parrot-item-badge-equipped`);
      await framesUntil(page, `.parrot-gear-equipped [data-slot-kind="artifact"][data-game-tooltip-title="${card.name}"]`);
      await shot(page, '5a-item-equipped');
      await page.click('#parrot-menu-tab-stats');
      await framesUntil(page, '#parrot-menu-body .parrot-overview-damage');
      const after = await statTotals();
      const number = (text) => Number(text.replace(/[^0-9.]/g, ''));
      // Floor 1's common items give health or damage, or the parrot's speed (no total shows that).
      const gives = { health: /health/i.test(card.description), damage: /damage/i.test(card.description) };
      for (const stat of ['health', 'damage']) {
        if (gives[stat]) assert.ok(number(after[stat]) > number(before[stat]), `${stat}: ${before[stat]} -> ${after[stat]}`);
        else assert.equal(after[stat], before[stat], stat);
      }
      await shot(page, '5b-stats-with-item');
      await page.keyboard.press('3');
      await page.waitForFunction(() => !document.getElementById('parrot-menu-container'), null, { timeout: PATIENCE_MS });

      // 6. Floor 2's return portal, beside where the bird arrived, ends the run behind its overlay.
      s = await advance(page, 100);
      const chestsLeft = chests - opened;
      const points = Number(s.companions.parrotSkillPoints);
      await clickWorld(page, FLOOR_TWO_RETURN.x, FLOOR_TWO_RETURN.y);
      await page.waitForSelector('.expedition-transition-overlay', { timeout: PATIENCE_MS });
      await page.clock.runFor(300);
      await shot(page, '6a-returning');
      await page.clock.runFor(2000);
      await page.waitForFunction(() => !document.querySelector('.expedition-transition-overlay'), null,
        { timeout: PATIENCE_MS });
      s = await advance(page, 100);
      assert.equal(s.map.id, 5);
      assert.equal(s.expedition.inRun, false);
      await shot(page, '6b-back-in-the-hub');
      const saved = await savedState(page);
      const banked = Object.values(saved.expedition.equipmentChests ?? {}).reduce((sum, n) => sum + Number(n), 0);
      assert.equal(banked, chestsLeft, JSON.stringify(saved.expedition.equipmentChests));
      assert.ok(Number(saved.parrot.skillPoints) >= points, `${saved.parrot.skillPoints} vs ${points}`);
      assert.ok(saved.parrot.artifactInventory.some((item) => item.name === card.name), 'the item is kept');
      assert.equal(saved.expedition.activeRun ?? null, null);
    } finally {
      await own.close();
    }
  });

  test('the night floor: three Reqwibs unlock it, arrow right picks it, its actors are tinted, its guardian named', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, { ...PLAYER_SAVE, parrot: { ...PLAYER_SAVE.parrot, reqwibCount: 3 } });
      let s = await openFloorWheel(page);
      assert.equal(s.expedition.floorWheel.nightUnlocked, true);
      await page.keyboard.press('ArrowRight');
      await page.clock.runFor(600);  // the cards' cross-fade
      s = await advance(page, 16);
      assert.equal(s.expedition.floorWheel.mode, 'night');
      await shot(page, '7a-night-wheel');
      s = await startFloorWithKey(page, '1');
      assert.equal(s.expedition.nightMode, true);
      assert.equal(s.expedition.currentFloor, 1);
      assert.notEqual(s.map.id, 6, 'the night floor has a map of its own');
      // Its guardian waits at the far end: the text names it wherever it stands.
      assert.equal(s.expedition.boss?.type, 'ice-fire-guardian', JSON.stringify(s.expedition.boss));
      assert.ok(['elven-assassin', 'zombie-cultist', 'shardsoul-slayer'].some(
        (type) => s.expedition.enemies.some((e) => e.type === type)), JSON.stringify(s.expedition.enemies));
      // A second of the floor: the first pack comes into view, drawn with the night's tint like the
      // parrot; the zombie cultists still wait under the ground (their bars show where).
      for (let i = 0; i < 10; i++) {
        await advance(page, 100);
        await page.clock.runFor(20);
      }
      await shot(page, '7b-night-floor');
    } finally {
      await own.close();
    }
  });

  test('a shiny from the mineral tracker, its label on hover and none under the parrot menu', async () => {
    const own = await launchBrowser();
    try {
      // The tracker's count is full: the first fighting step marks the enemy nearest the parrot shiny.
      const page = await openGame(own, {
        ...PLAYER_SAVE,
        sunflowerUpgrades: { d_desert_mineral_tracker: 1 },
        desertMineProgress: { commonKillsWithoutShiny: 19 },
      });
      await openFloorWheel(page);
      let s = await startFloorWithKey(page, '1');
      // The fights start with the first combat action: AUTO on and off again leaves the parrot idle, so
      // the shiny stays standing.
      await page.waitForFunction(() => {
        const b = document.getElementById('parrot-auto-btn');
        return b && getComputedStyle(b).display !== 'none';
      }, null, { timeout: PATIENCE_MS, polling: 100 });
      await page.clock.runFor(300);
      await page.click('#parrot-auto-btn');
      await page.click('#parrot-auto-btn');
      assert.equal(await page.evaluate(() => document.getElementById('parrot-auto-btn').classList.contains('is-on')),
        false);
      s = await advance(page, 100);
      // The tracker's is the one nearest the bird; the node's own 1% may have made others at the start.
      assert.ok(s.expedition.shinyEnemies.length >= 1, 'the tracker marked one');
      const away = (e) => Math.hypot(e.x - s.player.x, e.y - s.player.y);
      const shiny = s.expedition.shinyEnemies.reduce((a, b) => (away(b) < away(a) ? b : a));
      // Near it.
      s = await walk(page, [[shiny.x, shiny.y + 120]]);
      let target = s.expedition.shinyEnemies.find((e) => e.id === shiny.id);
      assert.ok(target, 'the shiny still stands');
      // Its sprite trails its place while it runs and the camera while the bird glides: both are let
      // come to rest (half a second unmoved), each step drawn.
      let still = 0;
      for (let i = 0; i < 150 && still < 5; i++) {
        const before = target;
        s = await advance(page, 100);
        await page.clock.runFor(20);
        target = s.expedition.shinyEnemies.find((e) => e.id === shiny.id);
        assert.ok(target, 'the shiny still stands');
        const resting = target.x === before.x && target.y === before.y && s.player.vx === 0 && s.player.vy === 0;
        still = resting ? still + 1 : 0;
      }
      await shot(page, '8a-shiny-enemy');

      // The real mouse over it: the label names it (the text says which enemy the label is for). A
      // neighbour may stand over part of it: points over its body are tried until one is its alone,
      // and while another covers it all, the game goes on a second for them to part.
      const hover = async ([ox, oy]) => {
        s = await advance(page, 0);
        target = s.expedition.shinyEnemies.find((e) => e.id === shiny.id);
        assert.ok(target, 'the shiny still stands');
        const at = await clientAt(page, target.x + ox, target.y + oy);
        await page.mouse.move(at.x, at.y);
        await page.clock.runFor(20);
        return { at, hovered: (await advance(page, 0)).expedition.hoveredEnemy };
      };
      const offsets = [];
      for (const oy of [-24, -8, -40, -56, -72]) for (const ox of [0, -16, 16, -28, 28]) offsets.push([ox, oy]);
      let p = null;
      const tried = new Set();
      for (let round = 0; round < 10 && !p; round++) {
        for (const offset of offsets) {
          const { at, hovered } = await hover(offset);
          tried.add(hovered);
          if (hovered === shiny.id) {
            p = at;
            break;
          }
        }
        for (let i = 0; i < 10 && !p; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
      }
      assert.ok(p, `the shiny was hovered (${[...tried].join(', ')})`);
      await shot(page, '8b-shiny-inspection-label');

      // Key 3's menu over the same spot (dragged by its title there, as the spot may lie beside where
      // it opens): the pointer is on the window, the world shows no label.
      await openParrotMenu(page, 'stats');
      await page.clock.runFor(300);
      const covers = () => page.evaluate(([x, y]) => Boolean(document.elementFromPoint(x, y)
        ?.closest('#parrot-menu-container')), [p.x, p.y]);
      const title = await page.locator('#parrot-menu-header').boundingBox();
      const menu = await page.locator('#parrot-menu-container').boundingBox();
      // The least travel that brings the spot 40 px inside the window.
      const travel = (at, from, size) => Math.min(0, at - (from + 40)) + Math.max(0, at - (from + size - 40));
      const dx = travel(p.x, menu.x, menu.width), dy = travel(p.y, menu.y, menu.height);
      if (dx || dy) {
        const grab = { x: title.x + 24, y: title.y + title.height / 2 };
        await page.mouse.move(grab.x, grab.y);
        await page.mouse.down();
        await page.mouse.move(grab.x + dx, grab.y + dy, { steps: 4 });
        await page.clock.runFor(50);
        await page.mouse.up();
      }
      for (let i = 0; i < 40 && !(await covers()); i++) await page.clock.runFor(50);
      assert.equal(await covers(), true, 'the menu covers the spot');
      await page.mouse.move(p.x + 1, p.y);
      await page.clock.runFor(20);
      assert.equal((await advance(page, 0)).expedition.hoveredEnemy, null);
      await shot(page, '8c-no-label-under-the-menu');
    } finally {
      await own.close();
    }
  });

  test("the parrot menu's enemy index, its scroll kept per sub-tab, and a batch of chests opened to its summary", async () => {
    const own = await launchBrowser();
    try {
      // Floor 2 reached: floors 1 and 2's kinds are met, deeper ones not. Twelve common chests.
      const page = await openGame(own, {
        ...PLAYER_SAVE,
        expedition: { ...PLAYER_SAVE.expedition, highestFloorReached: 2, totalEnemiesDefeated: 40,
          equipmentChests: { common: 12 } },
      });
      await pauseClock(page);
      await openParrotMenu(page, 'index');
      await framesUntil(page, '[data-action="parrot-index-tab"][data-index-tab="enemies"]');
      await page.click('[data-action="parrot-index-tab"][data-index-tab="enemies"]');
      await framesUntil(page, '[data-index-tab="enemies"].is-active');
      const cards = await page.$$eval('#parrot-menu-index-grid .parrot-menu-index-card', (all) => all.map((c) => ({
        id: c.dataset.entryId,
        met: !c.classList.contains('is-undiscovered'),
        name: c.querySelector('span:not(.parrot-menu-index-portrait)')?.textContent,
        portrait: getComputedStyle(c.querySelector('.parrot-menu-index-portrait') ?? c).backgroundImage,
      })));
      const met = cards.filter((c) => c.met);
      assert.ok(met.length > 0 && met.length < cards.length, JSON.stringify(cards));
      for (const c of met) {
        assert.notEqual(c.name, '???', c.id);
        assert.match(c.portrait, /url\(/, c.id);
      }
      for (const c of cards.filter((x) => !x.met)) assert.equal(c.name, '???', c.id);
      // A met kind's details.
      await page.click(`#parrot-menu-index-grid [data-entry-id="${met[0].id}"]`);
      await framesUntil(page, '.parrot-menu-index-details h3');
      assert.equal(await page.textContent('.parrot-menu-index-details h3'), met[0].name);
      await shot(page, '9a-enemy-index');
      // Each sub-tab's grid keeps its own scroll offset when the tabs rewrite it.
      const gridTop = () => page.$eval('#parrot-menu-index-grid', (g) => g.scrollTop);
      await page.$eval('#parrot-menu-index-grid', (g) => { g.scrollTop = 120; });
      const scrolled = await gridTop();
      assert.ok(scrolled > 0, 'the enemy grid scrolls');
      await page.click('[data-action="parrot-index-tab"][data-index-tab="drops"]');
      await framesUntil(page, '[data-index-tab="drops"].is-active');
      assert.equal(await gridTop(), 0);
      await page.click('[data-action="parrot-index-tab"][data-index-tab="enemies"]');
      await framesUntil(page, '[data-index-tab="enemies"].is-active');
      assert.equal(await gridTop(), scrolled);

      // The gear tab's chest button; "open ×N" on the stack of twelve shows the summary.
      await page.click('#parrot-menu-tab-gear');
      await page.waitForSelector('#parrot-gear-chest-btn', { timeout: PATIENCE_MS });
      assert.equal(Number(await page.textContent('#parrot-gear-chest-count')), 12);
      await page.click('#parrot-gear-chest-btn');
      await page.waitForSelector('#chest-opening-window [data-action="chest-open-batch"]', { timeout: PATIENCE_MS });
      assert.match(await page.textContent('#chest-opening-window [data-action="chest-open-batch"]'), /12/);
      await page.click('#chest-opening-window [data-action="chest-open-batch"]');
      await page.clock.runFor(1200);  // the shake, then the reveal
      await page.waitForSelector('#chest-opening-window .chest-summary', { timeout: PATIENCE_MS });
      const rows = await page.$$eval('#chest-opening-window .chest-summary-row', (all) => all.map((r) => ({
        rarity: r.dataset.rarity,
        label: r.querySelector('.chest-summary-label').textContent,
        amount: Number(r.querySelector('.chest-summary-amount').textContent.replace(/[^0-9]/g, '')),
      })));
      assert.ok(rows.length > 0, 'the summary lists what came out');
      assert.ok(rows.every((r) => r.label && r.amount >= 1), JSON.stringify(rows));
      assert.equal(new Set(rows.map((r) => `${r.rarity}|${r.label}`)).size, rows.length, 'like rewards are merged');
      assert.equal(await page.$('#chest-opening-window [data-action="chest-next"]'), null, 'no chest is left');
      await shot(page, '9b-batch-summary');
    } finally {
      await own.close();
    }
  });
});
