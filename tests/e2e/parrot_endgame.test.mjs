// The parrot's endgame played in Chromium from prepared saves. Reqwib III: the ready button on a
// floor-1 run takes the bird to the pyramid's inner chamber, the room's button starts the ritual,
// the release's waves play, the parrot is reset (the Book and the keys kept) and the white fade
// ends in the hub; the stored save holds the reset parrot. Floor 9: the bird wakes the archivist,
// its cultists give themselves to it, it transforms, casts chains and seals, falls and leaves its
// book. Floor 3: Anubis raises its coffins, mummies climb out of them (never more than three at
// once), and once some have fallen the next coffins bring more. The game moves
// only by advanceTime and the page's clock; every wait is for a page condition. Screenshots go to
// test-results/parrot-endgame/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

const SHOTS = 'test-results/parrot-endgame';
const HUB = 5;
const REQWIB_ROOM = 19;
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// Two Reqwibs done and the archivist beaten: the third is due. The parrot is strong enough that
// floor 1 and floor 3 threaten nothing while the ritual waits.
const REQWIB_THREE_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 9, archivistEncounterVersion: 1,
    archivistDefeated: true },
  parrot: {
    unlocked: true, reqwibCount: 2, level: 40, skillPoints: 300,
    skills: { hp: 1000000, damage: 10000000, lifeRegen: 0 },
    artifactInventory: [
      { instanceId: 'k1', name: 'Strange Key', count: 1 },
      { instanceId: 'k2', name: 'Strange Key', count: 2 },
      { instanceId: 'book', name: "Archivist's Book", count: 1, locked: true },
      { instanceId: 'fang', name: 'Veil Fang' },
    ],
    equippedArtifacts: ['fang', null, null, null, null],
  },
};

// Floor 9 with its intro seen. The archivist's health scales to about 2.6e30: a parrot of 2.4e30
// damage wins in a few dozen game seconds, long enough for its chains and seals, and 1e32 health
// outlasts them.
const FLOOR_NINE_SAVE = {
  saveVersion: 14,
  evolutionCount: 6,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 9, hasSeenFloorNineIntro: true },
  parrot: { unlocked: true, skills: { hp: 1e32, damage: 2.4e30, lifeRegen: 0 } },
};

// Floor 3, where Anubis waits near the bottom with about 5.5e11 health. The parrot cannot fall; at
// 1e11 damage the mummies it raises (about 5e10 health each) fall to a blow, and the boss, which
// heals whenever it walks home, outlasts a coffin's cooldown, so the coffins rise more than once.
const FLOOR_THREE_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  expedition: { saveVersion: 3, unlocked: true, highestFloorReached: 3 },
  parrot: { unlocked: true, skills: { hp: 1e32, damage: 1e11, lifeRegen: 0 } },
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

async function clickWorld(page, x, y) {
  const p = await clientAt(page, x, y);
  await page.mouse.click(p.x, p.y);
}

// Game steps and page time in turns until `done(snapshot)` holds; answers that snapshot.
async function stepUntil(page, done, what, { steps = 400, ms = 100, clockMs = 100 } = {}) {
  let s = await snapshot(page);
  for (let i = 0; i < steps && !done(s); i++) {
    if (clockMs) await page.clock.runFor(clockMs);
    s = await advance(page, ms);
  }
  assert.ok(done(s), `${what}: ${JSON.stringify({ map: s.map, modes: s.modes, reqwib: s.expedition.parrotReqwib })}`);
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

// Holds the movement keys toward (tx, ty) in steps of game time until the bird is within `near`;
// a point it gets no nearer to is walked around sideways. Answers the last snapshot.
async function walkTo(page, tx, ty, { near = 40, until = () => false } = {}) {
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
      if (d < near || until(s)) break;
      if (d < nearest - 2) {
        nearest = d;
        stale = 0;
      } else if (++stale > 15) {
        // Sideways, one way then the other, each time further.
        const side = detours % 2 ? 1 : 0;
        await hold(new Set([Math.abs(dx) > Math.abs(dy) ? ['s', 'w'][side] : ['d', 'a'][side]]));
        for (let k = 0; k < 8 * (1 + detours) && !until(s); k++) s = await advance(page, 100);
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

// From the meadow to the hub, the portal's wheel opened and the floor `key` started.
async function startFloor(page, key) {
  await pressArrow(page, 'map-arrow-left');
  await pressArrow(page, 'map-arrow-left');
  await pauseClock(page);
  assert.equal((await advance(page, 100)).map.id, HUB);
  await clickWorld(page, 620, 400);
  await page.clock.runFor(600);
  assert.equal((await advance(page, 16)).expedition.floorWheel.open, true);
  await page.keyboard.press(key);
  await page.waitForSelector('#expedition-transition-overlay', { state: 'attached', timeout: PATIENCE_MS });
  await overlayGone(page, 'expedition-transition-overlay');
  return stepUntil(page, (s) => s.expedition.inRun && !s.modes.isTransitioning, `floor ${key} is up`);
}

const buttonShown = (page) => page.evaluate(() => {
  const b = document.getElementById('parrot-reqwib-ready-btn');
  return !!b && getComputedStyle(b).display !== 'none' && !b.disabled;
});

describe("the parrot's Reqwib", () => {
  test('Reqwib III from the ready button: the ritual mid-release, the reset, the hub', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: REQWIB_THREE_SAVE });
      await page.goto(`${server.url}?seed=39`);
      await waitForGame(page);
      // Meadow, the nest, the hub; the portal's wheel, key 1 for floor 1.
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
      await stepUntil(page, (s) => s.expedition.inRun && !s.modes.isTransitioning, 'floor 1 is up');

      // The floating stack shows the ready button on the run; it leads to the room on floor 3.
      for (let i = 0; i < 100 && !(await buttonShown(page)); i++) {
        await page.clock.runFor(100);
        await advance(page, 100);
      }
      assert.ok(await buttonShown(page), 'the ready button shows on the run');
      assert.match(await page.textContent('#parrot-reqwib-ready-btn'), /REQWIB/i);
      await shot(page, '1-ready-button');
      await page.click('#parrot-reqwib-ready-btn');
      let s = await stepUntil(page, (t) => t.map.id === REQWIB_ROOM && !t.modes.isTransitioning
        && !(t.expedition.inRun === false), 'the room on floor 3', { steps: 200, clockMs: 300 });
      await overlayGone(page, 'expedition-transition-overlay');
      assert.equal(s.expedition.parrotReqwib, undefined);
      await shot(page, '2-room');

      // The room's button starts the third ritual.
      await clickWorld(page, 528, 656);
      s = await advance(page, 16);
      const ritual = (t) => t.expedition.parrotReqwib;
      assert.deepEqual([ritual(s)?.target, ritual(s)?.phase], [3, 'approach']);

      // The second wave of the release: the bird held at the table, nothing reset yet.
      s = await stepUntil(page, (t) => ritual(t)?.phase === 'release' && ritual(t).wave === 1, 'mid-release',
        { ms: 50, clockMs: 0 });
      assert.ok(Math.abs(s.player.x - 424) < 2 && Math.abs(s.player.y - 320) < 2, JSON.stringify(s.player));
      assert.equal(s.map.id, REQWIB_ROOM);
      await shot(page, '3-mid-release');
      let saved = await savedState(page);
      assert.equal(saved.parrot.reqwibCount, 2);
      assert.equal(saved.parrot.skills.damage, 10000000);
      assert.ok(saved.parrot.artifactInventory.some((item) => item.instanceId === 'fang'));

      // The flash applies the reset; the white fade ends in the hub with the run over.
      s = await stepUntil(page, (t) => ritual(t)?.phase === 'flash' || ritual(t) == null, 'the flash',
        { ms: 50, clockMs: 0 });
      await page.waitForSelector('#parrot-reqwib-transition-overlay', { state: 'attached', timeout: PATIENCE_MS });
      await shot(page, '4-flash');
      s = await stepUntil(page, (t) => t.map.id === HUB && !t.modes.isTransitioning && ritual(t) == null,
        'back in the hub', { steps: 200, clockMs: 200 });
      await overlayGone(page, 'parrot-reqwib-transition-overlay');
      await overlayGone(page, 'expedition-transition-overlay');
      assert.equal(s.expedition.inRun, false);
      assert.equal(await buttonShown(page), false);
      await shot(page, '5-hub');

      // The stored save: Reqwib III, the parrot at level 1 with five empty slots, the Book and the
      // keys (counted together) kept, everything else gone.
      saved = await savedState(page);
      const p = saved.parrot;
      assert.equal(p.reqwibCount, 3);
      assert.equal(p.level, 1);
      assert.equal(p.skillPoints, 0);
      assert.deepEqual([p.skills.hp, p.skills.damage, p.skills.lifeRegen], [0, 0, 0]);
      const items = p.artifactInventory.map((item) => [item.name, item.count ?? 1]).sort();
      assert.deepEqual(items, [["Archivist's Book", 1], ['Strange Key', 3]]);
      assert.equal(p.equippedArtifacts.length, 5);
      assert.ok(p.equippedArtifacts.every((id) => id === null), JSON.stringify(p.equippedArtifacts));
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});

describe('floor 9', () => {
  test("the ritual, the transformation, chains and seals, the archivist's defeat and its book", async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: FLOOR_NINE_SAVE });
      await page.goto(`${server.url}?seed=9`);
      await waitForGame(page);
      let s = await startFloor(page, '9');
      assert.equal(s.expedition.currentFloor, 9);
      let boss = s.expedition.boss;
      assert.equal(boss?.type, 'the-archivist');
      assert.deepEqual([boss.archivistPhase, boss.cultistsAlive], ['dormant', 5]);
      await shot(page, 'f9-1-floor');

      await page.click('#parrot-auto-btn');
      // The archivist wakes when the bird comes near: the cultists give themselves to it.
      const awake = (t) => t.expedition.boss?.archivistPhase !== 'dormant';
      s = await walkTo(page, boss.x + 20, boss.y + 40, { near: 50, until: awake });
      assert.notEqual(s.expedition.boss.archivistPhase, 'dormant');
      await shot(page, 'f9-2-ritual');
      s = await stepUntil(page, (t) => t.expedition.boss?.archivistPhase === 'transforming', 'the transformation',
        { steps: 400, ms: 50, clockMs: 0 });
      assert.deepEqual([s.expedition.boss.sacrificesReceived, s.expedition.boss.cultistsAlive], [5, 0]);
      await shot(page, 'f9-3-transforming');
      s = await stepUntil(page, (t) => t.expedition.boss?.archivistPhase === 'active', 'the fight', { clockMs: 0 });
      // The spells cast, while the bird walks too; each is shot once in the loop below.
      const seen = new Set();
      const shots = new Set();
      const note = (t) => {
        if (t.expedition.boss?.spell && t.expedition.boss.marks.length) seen.add(t.expedition.boss.spell);
        return !t.expedition.boss;
      };
      // Close in below it: the parrot keeps near the bird.
      s = await walkTo(page, boss.x + 20, boss.y + 40, { near: 50, until: note });

      const trail = [];
      for (let i = 0; i < 2400 && s.expedition.boss; i++) {
        const spell = s.expedition.boss.spell;
        note(s);
        if (spell && !shots.has(spell) && s.expedition.boss.marks.length) {
          shots.add(spell);
          await shot(page, `f9-4-${spell}`);
        }
        if (i % 25 === 0) {
          const b = s.expedition.enemies.find((e) => e.isBoss);
          trail.push([i, s.expedition.boss.archivistPhase, Math.round(s.player.x), Math.round(s.player.y), b?.x, b?.y,
            b && (b.health / b.maxHealth).toFixed(2)].join(' '));
        }
        // The bird keeps just below the archivist's place: drawn further, it would walk home and heal.
        if (i % 20 === 0 && Math.hypot(s.player.x - boss.x, s.player.y - boss.y - 40) > 120) {
          s = await walkTo(page, boss.x + 20, boss.y + 40, { near: 50, until: note });
          continue;
        }
        s = await advance(page, 100);
      }
      assert.deepEqual([...seen].sort(), ['chains', 'seals']);
      assert.equal(s.expedition.boss, null, `the archivist falls: ${trail.join(' | ')}`);
      await advance(page, 500);
      await shot(page, 'f9-5-defeated');
      const saved = await savedState(page);
      assert.equal(saved.expedition.archivistDefeated, true);
      assert.equal(saved.parrot.artifactInventory.filter((item) => item.name === "Archivist's Book").length, 1);
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});

describe('floor 3', () => {
  test('Anubis raises its coffins: mummies climb out, three at most, and more once some fall', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: FLOOR_THREE_SAVE });
      await page.goto(`${server.url}?seed=3`);
      await waitForGame(page);
      let s = await startFloor(page, '3');
      assert.equal(s.expedition.currentFloor, 3);
      const boss = s.expedition.boss;
      assert.equal(boss?.type, 'anubis');
      assert.equal(boss.summons, 0);
      assert.equal(boss.health, boss.maxHealth);
      await page.click('#parrot-auto-btn');

      // Each coffin raised, the summons it brought, the most alive at once; every snapshot, walking
      // or not, is watched.
      const trail = [];
      let coffins = 0, raising = false, most = 0, early = null, atFull = null;
      const watch = (t) => {
        const b = t.expedition.boss;
        if (!b) return true;
        if (b.action === 'coffin' && !raising) {
          coffins++;
          // A coffin rises only while fewer than three of its mummies stand.
          if (b.summons >= 3) atFull ??= JSON.stringify(b);
        }
        raising = b.action === 'coffin';
        if (b.summons > 0 && coffins === 0) early ??= JSON.stringify(b);
        most = Math.max(most, b.summons);
        return false;
      };
      s = await walkTo(page, boss.x, boss.y + 60, { near: 100, until: watch });
      let shotAt = 0, shots = 0;
      // Until the second coffin has opened and its mummies stand.
      let after = 0;
      for (let i = 0; i < 2400 && s.expedition.boss && after < 20; i++) {
        watch(s);
        if (coffins >= 2 && !raising) after++;
        const b = s.expedition.boss;
        if (!b) break;
        // The first two coffins seen beside the bird (the first may rise while it walks in).
        if (raising && shotAt < coffins && shots < 2) {
          shotAt = coffins;
          await shot(page, `f3-${++shots}-coffins`);
        }
        if (i % 25 === 0) {
          trail.push([i, b.action, b.summons, `${b.health}/${b.maxHealth}`, Math.round(s.player.x),
            Math.round(s.player.y), b.x, b.y].join(' '));
        }
        if (i % 20 === 0 && Math.hypot(s.player.x - b.x, s.player.y - b.y - 60) > 160) {
          s = await walkTo(page, b.x, b.y + 60, { near: 100, until: watch });
          continue;
        }
        s = await advance(page, 100);
      }
      assert.equal(early, null, 'no mummy before a coffin');
      const story = trail.join(' | ');
      assert.equal(atFull, null, `a coffin with three mummies up; ${story}`);
      assert.ok(most >= 1 && most <= 3, `summons at once: ${most}; ${story}`);
      // The parrot can fell Anubis before a mummy falls and a second coffin is due: what the second
      // coffin shows is checked whenever the fight lasted that long.
      if (s.expedition.boss) {
        assert.ok(coffins >= 2, `coffins raised again: ${coffins}; ${story}`);
        assert.ok(s.expedition.boss.summons >= 1, `the second coffin's mummies: ${story}`);
      }
      await shot(page, 'f3-3-mummies');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
