// The parrot's endgame played in Chromium from prepared saves. Reqwib III: the ready button on a
// floor-1 run takes the bird to the pyramid's inner chamber, the room's button starts the ritual,
// the release's waves play, the parrot is reset (the Book and the keys kept) and the white fade
// ends in the hub; the stored save holds the reset parrot. The game moves only by advanceTime and
// the page's clock; every wait is for a page condition. Screenshots go to test-results/parrot-endgame/.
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
  assert.ok(done(s), `${what}: ${JSON.stringify({ map: s.map, modes: s.modes, reqwib: s.parrotReqwib })}`);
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
      assert.equal(s.parrotReqwib, null);
      await shot(page, '2-room');

      // The room's button starts the third ritual.
      await clickWorld(page, 528, 656);
      s = await advance(page, 16);
      assert.deepEqual([s.parrotReqwib?.target, s.parrotReqwib?.phase], [3, 'approach']);

      // The second wave of the release: the bird held at the table, nothing reset yet.
      s = await stepUntil(page, (t) => t.parrotReqwib?.phase === 'release' && t.parrotReqwib.wave === 1,
        'mid-release', { ms: 50, clockMs: 0 });
      assert.ok(Math.abs(s.player.x - 424) < 2 && Math.abs(s.player.y - 320) < 2, JSON.stringify(s.player));
      assert.equal(s.map.id, REQWIB_ROOM);
      await shot(page, '3-mid-release');
      let saved = await savedState(page);
      assert.equal(saved.parrot.reqwibCount, 2);
      assert.equal(saved.parrot.skills.damage, 10000000);
      assert.ok(saved.parrot.artifactInventory.some((item) => item.instanceId === 'fang'));

      // The flash applies the reset; the white fade ends in the hub with the run over.
      s = await stepUntil(page, (t) => t.parrotReqwib?.phase === 'flash' || t.parrotReqwib === null, 'the flash',
        { ms: 50, clockMs: 0 });
      await page.waitForSelector('#parrot-reqwib-transition-overlay', { state: 'attached', timeout: PATIENCE_MS });
      await shot(page, '4-flash');
      s = await stepUntil(page, (t) => t.map.id === HUB && !t.modes.isTransitioning && t.parrotReqwib === null,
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
