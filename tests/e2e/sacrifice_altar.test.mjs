// The sacrifice altar played in Chromium from a prepared save: the bird walks the arrows from the
// meadow through the nest and the hub into the sacrifice room, the mouse holds the altar and the
// parrot's skill points stream into milestone I until it unlocks, the release ends the stream; the
// stored save holds the record, and after a reload the room is reached again and a Space hold goes
// on from milestone I toward milestone II. The game moves only by advanceTime and the page's clock;
// every wait is for a page condition. Screenshots go to test-results/sacrifice/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame }
  from './harness.mjs';

const SHOTS = 'test-results/sacrifice';
const SACRIFICE_ROOM = 8;
// Where the altar stands in the room (world pixels).
const ALTAR = { x: 278, y: 397 };
// Milestone I takes 450 points.
const MILESTONE_ONE = 450;
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// The nest complete and the expedition open: the hub and the room lie left of the nest. 600 points
// are enough for milestone I and leave 150 over.
const ALTAR_SAVE = {
  saveVersion: 14,
  evolutionCount: 5,
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasMetMonsterInExpedition: true,
  hasSeenExpeditionFloor1Tutorial: true,
  hasSeenSacrificeRoomTutorial: true,
  nest: { tier: 2 },
  expedition: { saveVersion: 3, unlocked: true },
  parrot: { unlocked: true, skillPoints: 600 },
};

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const points = (s) => s.companions.parrotSkillPoints;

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

// Game steps until `done(snapshot)` holds; answers that snapshot.
async function stepUntil(page, done, what, { steps = 300, ms = 50 } = {}) {
  let s = await advance(page, 0);
  for (let i = 0; i < steps && !done(s); i++) s = await advance(page, ms);
  assert.ok(done(s), `${what}: ${JSON.stringify({ map: s.map, modes: s.modes, points: points(s) })}`);
  return s;
}

// Meadow, nest, hub, the room: three left arrows, then the clock stops and the room settles.
async function walkIntoRoom(page) {
  for (let i = 0; i < 3; i++) await pressArrow(page, 'map-arrow-left');
  await pauseClock(page);
  const s = await stepUntil(page, (t) => t.map.id === SACRIFICE_ROOM && !t.modes.isTransitioning, 'in the room');
  await page.clock.runFor(1000);
  return advance(page, 100);
}

describe('the sacrifice altar', () => {
  test('a held altar unlocks milestone I; the record survives a reload and the next hold goes on', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: ALTAR_SAVE });
      await page.goto(`${server.url}?seed=8`);
      await waitForGame(page);
      let s = await walkIntoRoom(page);
      assert.equal(points(s), 600);
      await shot(page, '1-room');

      // The canvas offers the altar to the pointer; the press starts the stream.
      const altar = await clientAt(page, ALTAR.x, ALTAR.y);
      await page.mouse.move(altar.x, altar.y);
      await page.clock.runFor(20);
      assert.equal(await page.evaluate(() => document.getElementById('game-canvas').style.cursor), 'pointer');
      await page.mouse.down();
      s = await stepUntil(page, (t) => points(t) < 600 - 100, 'the points stream', { ms: 100 });
      assert.ok(points(s) > 600 - MILESTONE_ONE, `mid-hold ${points(s)}`);
      await shot(page, '2-mid-hold');

      // Held on: the stream stops at milestone I's cost and the unlock shows; the release ends it.
      s = await stepUntil(page, (t) => points(t) <= 600 - MILESTONE_ONE, 'milestone I', { ms: 50 });
      assert.equal(points(s), 600 - MILESTONE_ONE);
      await shot(page, '3-unlocked');
      await page.mouse.up();
      s = await advance(page, 2000);
      assert.equal(points(s), 600 - MILESTONE_ONE, 'the release ends the stream');

      let saved = await savedState(page);
      assert.equal(saved.expedition.sacrifice.skillPointsSacrificed, MILESTONE_ONE);
      assert.ok(saved.expedition.sacrifice.multiplierBonus > 0, JSON.stringify(saved.expedition.sacrifice));
      assert.equal(saved.parrot.skillPoints, 600 - MILESTONE_ONE);

      // The reload starts in the meadow with the record kept; the room again, Space held there
      // streams the rest toward milestone II.
      // The clock runs again for the page's start (its loading fade is a timer).
      await page.clock.resume();
      await page.reload();
      await waitForGame(page);
      s = await walkIntoRoom(page);
      assert.equal(points(s), 600 - MILESTONE_ONE);
      await shot(page, '4-after-reload');
      await page.keyboard.down('Space');
      s = await stepUntil(page, (t) => points(t) === 0, 'the rest streams on', { ms: 100 });
      await page.keyboard.up('Space');
      await advance(page, 500);
      saved = await savedState(page);
      assert.equal(saved.expedition.sacrifice.skillPointsSacrificed, 600);
      assert.equal(saved.parrot.skillPoints, 0);
      await shot(page, '5-toward-milestone-two');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
