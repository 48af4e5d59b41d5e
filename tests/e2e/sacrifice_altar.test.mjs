// The sacrifice altar played in Chromium from a prepared save: the bird walks the arrows from the
// meadow through the nest and the hub into the sacrifice room, the mouse holds the altar and the
// parrot's skill points stream into milestone I until it unlocks, the release ends the stream; the
// stored save holds the record, and after a reload the room is reached again and a Space hold goes
// on from milestone I toward milestone II. The game moves only by advanceTime and the page's clock;
// every wait is for a page condition. The mythic page: past milestone XVIII with three Reqwibs the
// room opens on the seventh page, a hold streams skill points and mythic aura into level I until it
// is paid, and the rest flows on into level II; on a phone the panel moves to the view and its
// button takes the hold. Screenshots go to test-results/sacrifice/.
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

// Milestone XVIII reached (the sum of all 18 costs), three Reqwibs: the mythic sacrifice is open.
// Level I costs 2e15 points and 1200 mythic aura; what is left over goes toward level II.
const MYTHIC_SAVE = {
  ...ALTAR_SAVE,
  expedition: { saveVersion: 3, unlocked: true,
    sacrifice: { skillPointsSacrificed: 1422222241860450, commonMilestoneProgressVersion: 3 } },
  parrot: { unlocked: true, reqwibCount: 3, skillPoints: 3e15,
    artifactInventory: [{ instanceId: 'myth', name: 'Mythic Spirit Aura', count: 2000 }] },
};
const MYTHIC_ONE = { skillPoints: 2e15, aura: 1200 };

const PHONE = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2,
  userAgent: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) '
    + 'Chrome/120.0.0.0 Mobile Safari/537.36' };

// The card frames' colours on the mythic page: done, current and waiting.
const FRAME = { done: [0x83, 0x9e, 0x77], current: [0xb8, 0x97, 0xce], waiting: [0x56, 0x6c, 0x86] };

// Screen pixels of each frame colour in a screenshot of the viewport, decoded in the page. The
// room's lighting pass darkens the panel with the room, so a colour counts at any brightness.
async function frameColours(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async ([data, colours]) => {
    const img = new Image();
    img.src = `data:image/png;base64,${data}`;
    await img.decode();
    const probe = document.createElement('canvas');
    probe.width = img.width;
    probe.height = img.height;
    const ctx = probe.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const d = ctx.getImageData(0, 0, img.width, img.height).data;
    const counts = {};
    for (const [name, [cr, cg, cb]] of Object.entries(colours)) {
      let n = 0;
      for (let i = 0; i < d.length; i += 4) {
        const k = (d[i] + d[i + 1] + d[i + 2]) / (cr + cg + cb);
        if (k > 0.35 && k < 1.05 && Math.abs(d[i] - k * cr) <= 4 && Math.abs(d[i + 1] - k * cg) <= 4
          && Math.abs(d[i + 2] - k * cb) <= 4) n++;
      }
      counts[name] = n;
    }
    return counts;
  }, [png, FRAME]);
}

const mythicAura = (saved) => saved.parrot.artifactInventory
  .filter((item) => item.name === 'Mythic Spirit Aura').reduce((n, item) => n + (item.count ?? 1), 0);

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

  test('the mythic page: a hold pays level I in points and mythic aura and flows on into level II', async () => {
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: MYTHIC_SAVE });
      await page.goto(`${server.url}?seed=8`);
      await waitForGame(page);
      let s = await walkIntoRoom(page);
      assert.equal(points(s), 3e15);
      // The room opens on the mythic page: level I current, II and III waiting, nothing done.
      await page.clock.runFor(20);
      await shot(page, 'mythic-1-page');
      const before = await frameColours(page);
      assert.ok(before.current > 100 && before.waiting > 200, JSON.stringify(before));

      const altar = await clientAt(page, ALTAR.x, ALTAR.y);
      await page.mouse.move(altar.x, altar.y);
      await page.mouse.down();
      s = await stepUntil(page, (t) => points(t) < 3e15 - 5e14, 'the mythic stream', { ms: 100 });
      assert.ok(points(s) > 1e15, `mid-hold ${points(s)}`);
      await shot(page, 'mythic-2-mid-hold');

      // Level I is paid in about 2.4 s, both parts together; the unlock ends the hold, however long
      // the button stays down.
      s = await stepUntil(page, (t) => points(t) <= 1e15, 'level I paid', { ms: 100 });
      s = await advance(page, 2000);
      assert.equal(points(s), 1e15, 'the hold ends at the unlock');
      await page.clock.runFor(20);
      const after = await frameColours(page);
      await shot(page, 'mythic-3-level-one');
      await page.mouse.up();
      assert.ok(after.done > 100 && after.current > 100, JSON.stringify(after));
      assert.ok(after.waiting < before.waiting, `one waiting card fewer: ${JSON.stringify({ before, after })}`);
      let saved = await savedState(page);
      assert.equal(saved.expedition.mythicSacrifice.level, 1, JSON.stringify(saved.expedition.mythicSacrifice));
      assert.deepEqual(saved.expedition.mythicSacrifice.contributions[0], MYTHIC_ONE);
      assert.equal(mythicAura(saved), 800);

      // A new hold streams the rest into level II until the points run out.
      await page.mouse.down();
      s = await stepUntil(page, (t) => points(t) === 0, 'the rest into level II', { ms: 100 });
      await page.mouse.up();
      await advance(page, 500);
      await shot(page, 'mythic-4-toward-level-two');

      saved = await savedState(page);
      const mythic = saved.expedition.mythicSacrifice;
      assert.equal(mythic.level, 1, JSON.stringify(mythic));
      assert.deepEqual(mythic.contributions[0], MYTHIC_ONE);
      assert.equal(mythic.contributions[1].skillPoints, 1e15);
      assert.equal(mythic.contributions[1].aura + mythicAura(saved), 800, JSON.stringify(mythic));
      assert.equal(saved.parrot.skillPoints, 0);
      // The common record is left as it was.
      assert.equal(saved.expedition.sacrifice.skillPointsSacrificed, 1422222241860450);
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('on a phone the mythic page sits in the view and its button takes the hold', async () => {
    const own = await launchBrowser({ device: PHONE });
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await stageStorage(page, { qwib_save: MYTHIC_SAVE });
      await page.goto(`${server.url}?seed=8`);
      await waitForGame(page);
      assert.ok(await page.evaluate(() => document.body.classList.contains('is-mobile')), 'the phone layout');
      let s = await walkIntoRoom(page);
      await page.clock.runFor(20);
      await shot(page, 'mythic-phone-1-page');
      const shown = await frameColours(page);
      assert.ok(shown.current > 50 && shown.waiting > 100, `the cards are in the view: ${JSON.stringify(shown)}`);

      // The button: centred on the view, its top 82 world pixels and 24 screen pixels above the
      // view's bottom, 290 x 46.
      const button = await page.evaluate(() => {
        const { camera } = JSON.parse(window.render_game_to_text());
        const r = document.getElementById('game-canvas').getBoundingClientRect();
        const scale = Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1;
        const perWorld = camera.zoom * scale;
        const bottom = Math.min(r.bottom, window.innerHeight);
        return { x: r.left + r.width / 2, y: bottom - 24 - (82 - 23) * perWorld };
      });
      await page.mouse.move(button.x, button.y);
      await page.clock.runFor(20);
      assert.equal(await page.evaluate(() => document.getElementById('game-canvas').style.cursor), 'pointer',
        `the button at ${JSON.stringify(button)}`);
      await page.mouse.down();
      s = await stepUntil(page, (t) => points(t) <= 1e15, 'level I paid from the button', { ms: 100 });
      await page.mouse.up();
      await advance(page, 500);
      await shot(page, 'mythic-phone-2-level-one');
      const saved = await savedState(page);
      assert.equal(saved.expedition.mythicSacrifice.level, 1, JSON.stringify(saved.expedition.mythicSacrifice));
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
