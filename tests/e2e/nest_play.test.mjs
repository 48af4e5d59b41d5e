// The nest played in Chromium from prepared saves, seeded. The bird arrives on the nest by the meadow's
// left arrow; it walks up to a tree and the pigeon chops it: the twigs fly to the build bar
// and the bar rises. The shop's N tab buys a planter box and a twig level, each button patched where it
// stands (the same element, the focus kept). In the workshop, strokes over the bench saw planks; from
// sawmill level 5 AUTO cuts on its own. Three gulls fish the bridge; key 2 shows the fleet and a
// gull's catch lands when its route's interval ends. The castle at evolution 6 is photographed. A full
// build bar reads COMPLETE, and the evolution at the castle raises the tier. At the LAKE two fish are
// bred into an egg, a bridge catch takes its seconds off it, and it hatches into a hybrid. The red panda
// on HELP earns twigs while the game is closed. The game moves only by advanceTime and the page's clock;
// every wait is for a page condition. Screenshots go to test-results/nest/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame }
  from './harness.mjs';

const SHOTS = 'test-results/nest';
const NEST_MAP = 4;
const WORKSHOP_MAP = 31;
// The sawmill's workshop door on the nest and the bench in the workshop (world pixels).
const WORKSHOP_DOOR = { x: 448, y: 1656 };
const TWIG_ROOM_MAP = 14;
// The great nest's entry on the nest (world pixels).
const GREAT_NEST_ENTRY = { x: 800, y: 190 };
// The nest's bridge from tier 3 (the river runs between y 1000 and 1432): its two ends.
const RIVER_CROSSING = [{ x: 640, y: 990 }, { x: 640, y: 1440 }];
const BENCH = { left: 200, right: 440, top: 140, bottom: 308 };
// The water type of each fish species in the catalogue.
const SPECIES_TYPES = new Map([...readFileSync(new URL('../../assets/fishing/fish_species.def', import.meta.url), 'utf8')
  .matchAll(/^FISH\("([a-z0-9_]+)",\s*"(?:[^"\\]|\\.)*",\s*"(?:[^"\\]|\\.)*",\s*\w+,\s*(\w+),/gm)]
  .map(([, id, type]) => [id, type]));
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

const text = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
// The canvas shows what the last animation frame drew: one frame first, then the screenshot.
async function shot(page, name) {
  await page.clock.runFor(20);
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

// Game steps of 100 ms (each with a page frame) until `ready` answers true.
async function stepsUntil(page, what, ready, { steps = 300 } = {}) {
  for (let i = 0; i < steps; i++) {
    if (await ready()) return;
    await advance(page, 100);
    await page.clock.runFor(20);
  }
  assert.fail(`${JSON.stringify((await text(page)).resources)} ${what} did not happen within ${steps / 10} s of game time`);
}

// The shop's content slides in when a tab or view is chosen: steps until it has settled.
async function settled(page) {
  await stepsUntil(page, "the shop's content at rest",
    () => page.evaluate(() => document.getElementById('tab-content').getAnimations({ subtree: true }).length === 0),
    { steps: 100 });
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


// Records every text the page's canvases draw (fillText), for the canvas-drawn build bar.
function recordTexts() {
  const texts = new Set();
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (t, ...args) {
    texts.add(String(t));
    return fillText.call(this, t, ...args);
  };
  window.qwibTestTexts = texts;
}

// The texts drawn since the last call, after two more frames.
async function drawnTexts(page) {
  await page.clock.runFor(40);
  return page.evaluate(() => {
    const all = [...window.qwibTestTexts];
    window.qwibTestTexts.clear();
    return all;
  });
}

// Clicks the dialogue's Next button until the box is gone: each click either completes the line on
// screen or moves on to the next.
async function readDialogue(page) {
  await page.waitForSelector('#monster-dialogue-overlay', { timeout: PATIENCE_MS });
  for (let guard = 0; guard < 60; guard += 1) {
    const before = await page.evaluate(() => {
      const next = document.getElementById('dialogue-next-btn');
      if (!next) return null;
      const line = document.getElementById('dialogue-text').textContent;
      next.click();
      return `${next.dataset.dialogueState}|${line}`;
    });
    if (before === null) return;
    await page.waitForFunction((b) => {
      const next = document.getElementById('dialogue-next-btn');
      if (!next) return true;
      return `${next.dataset.dialogueState}|${document.getElementById('dialogue-text').textContent}` !== b;
    }, before, { timeout: PATIENCE_MS });
  }
  throw new Error('the dialogue did not end');
}

// A page on `save`'s meadow, seeded.
async function openGame(own, save, { recordTexts: record = false } = {}) {
  const page = await own.context.newPage();
  await page.clock.install();
  if (record) await page.addInitScript(recordTexts);
  await stageStorage(page, { qwib_save: save });
  await page.goto(`${server.url}?seed=4242`);
  await waitForGame(page);
  return page;
}

async function walkToNest(page) {
  await pressArrow(page, 'map-arrow-left');
  await pauseClock(page);
  const s = await advance(page, 100);
  assert.equal(s.map.id, NEST_MAP, 'the nest');
  return s;
}

// At evolution 3 with the nest open and auto-collect on; `nest` is merged into the nest record.
function nestSave(nest = {}, extra = {}) {
  return {
    saveVersion: 14, evolutionCount: 3, rebirthCount: 3, hasUnlockedEvolve: true,
    clickedMapArrows: { visited_map4: true },
    ...extra,
    nest: {
      unlocked: true, tier: 0, resources: { twigs: 0, wood: 0 },
      ...nest,
      forest: { hasSeenIntro: true, firstTreeChopped: true, autoCollectUnlocked: true, autoCollectEnabled: true,
        ...(nest.forest ?? {}) },
    },
  };
}

// Walks the bird with the keys to the stand point beside `tree` (28 px to its right, a little above it)
// until `done` answers true; answers the last text view.
async function walkUpTo(page, tree, done, { steps = 600 } = {}) {
  const goal = { x: tree.x + 28, y: tree.y - 6 };
  const held = new Set();
  const hold = async (keys) => {
    for (const key of [...held]) if (!keys.has(key)) { await page.keyboard.up(key); held.delete(key); }
    for (const key of keys) if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
  };
  try {
    for (let i = 0; i < steps; i++) {
      const s = await advance(page, 50);
      if (await done(s)) return s;
      const keys = new Set();
      const dx = goal.x - s.player.x;
      const dy = goal.y - s.player.y;
      if (Math.abs(dx) > 4) keys.add(dx > 0 ? 'd' : 'a');
      if (Math.abs(dy) > 4) keys.add(dy > 0 ? 's' : 'w');
      await hold(keys);
    }
  } finally {
    await hold(new Set());
  }
  const { player } = await text(page);
  await page.screenshot({ path: `${SHOTS}/stuck.png` });
  return assert.fail(`the bird did not reach ${goal.x}, ${goal.y} in ${steps / 20} s: it stands at ${player.x}, ${player.y}`);
}

// Walks the bird with the keys toward a world point until `done` answers true or it stands there.
async function walkTo(page, goal, done, { steps = 1200 } = {}) {
  return walkUpTo(page, { x: goal.x - 28, y: goal.y + 6 }, done, { steps });
}

// The grown tree nearest the bird on its left (the arrival's open meadow side; the cabin stands right).
function treeToWalkTo(saved, player) {
  const grown = saved.nest.forest.trees.filter((t) => t.hp > 0 && t.age >= 60 && t.x < player.x - 40);
  grown.sort((a, b) => Math.hypot(a.x - player.x, a.y - player.y) - Math.hypot(b.x - player.x, b.y - player.y));
  assert.ok(grown.length, 'a grown tree to walk to');
  return grown[0];
}

describe('the nest played through', () => {
  test('the bird walks up to a tree and the pigeon chops it: twigs fly, the build bar rises', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, nestSave({ forest: { autoCollectEnabled: false } }));
      let s = await walkToNest(page);
      const start = await savedState(page);
      const bar0 = Number(start.nest.forest.tierTwigsProgress ?? 0);
      const twigs0 = s.resources.twigs;
      const tree = treeToWalkTo(start, s.player);
      s = await walkUpTo(page, tree, (t) => t.resources.twigs > twigs0);
      // The flights are on their way to the bar: the picture shows them.
      await advance(page, 100);
      await shot(page, '1-nest-bar-and-flights');
      const saved = await savedState(page);
      assert.ok(Number(saved.nest.forest.tierTwigsProgress) > bar0,
        `the bar ${bar0} -> ${saved.nest.forest.tierTwigsProgress}`);
      // The tree walked to, or one the bird passed on its way (a loaded machine has it stop short).
      const pecked = start.nest.forest.trees.filter((t0) => {
        const t = saved.nest.forest.trees.find((n) => n.id === t0.id);
        return t0.hp > 0 && (!t || t.hp < t0.hp);
      });
      assert.ok(pecked.length, `a tree was pecked (walked to ${tree.id})`);
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test("the N tab buys a planter box and a twig level, each button patched where it stands, the focus kept; its views",
    async () => {
      const own = await launchBrowser();
      try {
        const page = await openGame(own, nestSave({ resources: { twigs: 40000, wood: 0 } }));
        await pauseClock(page);
        await advance(page, 100);
        await page.click('#tab-btn-n');
        await stepsUntil(page, 'the N tab', async () => Boolean(await page.$('#nest-shop-buy-tree-box.affordable')),
          { steps: 50 });
        await settled(page);
        await shot(page, '2a-n-tab-shop');

        // A press on a buy button: the purchase is made, the button is the same element, updated, still focused.
        const buyInPlace = async (id, { inPlace = true } = {}) => {
          const button = await page.$(`#${id}`);
          const before = await text(page);
          const label = await button.evaluate((b) => b.getAttribute('aria-label'));
          await button.focus();
          await page.keyboard.press('Enter');
          await stepsUntil(page, `the purchase of ${id}`,
            async () => (await text(page)).resources.twigs < before.resources.twigs, { steps: 20 });
          await advance(page, 100);
          await page.clock.runFor(20);
          const after = await button.evaluate((b) => ({
            connected: b.isConnected, same: document.getElementById(b.id) === b, focused: document.activeElement === b,
            label: b.getAttribute('aria-label') }));
          if (inPlace) assert.deepEqual({ ...after, label: undefined }, { connected: true, same: true, focused: true, label: undefined },
            `${id} patched in place`);
          return { spent: before.resources.twigs - (await text(page)).resources.twigs, label, after };
        };

        const level = await page.textContent('#nest-shop-level-twig-value');
        const twig = await buyInPlace('nest-shop-buy-twig-value');
        assert.equal(twig.spent, 15, 'the first twig-value level costs 15');
        assert.notEqual(await page.textContent('#nest-shop-level-twig-value'), level, 'its level moved on');
        const box = await buyInPlace('nest-shop-buy-tree-box');
        assert.equal(box.spent, 100, 'the first planter box costs 100');
        // A field building: bought, its card leaves the shop's list for the owned view.
        const field = await buyInPlace('nest-shop-buy-cornfield', { inPlace: false });
        assert.equal(field.spent, 35000);
        assert.equal(await page.getAttribute('#nest-shop-view-tab-owned', 'data-count'), '1');
        await settled(page);
        await shot(page, '2b-n-tab-after-purchases');

        const saved = await savedState(page);
        assert.equal(saved.nest.upgrades.n_twig_value, 1, JSON.stringify(saved.nest.upgrades));
        assert.equal((saved.nest.cultivation.treeBoxes ?? saved.nest.cultivation.boxes ?? []).length, 1,
          JSON.stringify(saved.nest.cultivation));
        assert.equal(Number(saved.nest.resources.twigs), 40000 - 115 - 35000);

        // The other views shown here (the lake waits for the fifth evolution).
        const views = await page.$$eval('.nest-shop-view-tab:not([hidden])', (all) => all.map((b) => b.dataset.nestShopViewTab));
        assert.ok(views.includes('owned'), views.join());
        for (const view of views.filter((v) => v !== 'available')) {
          await page.click(`#nest-shop-view-tab-${view}`);
          await stepsUntil(page, `the ${view} view`, async () =>
            (await page.getAttribute('#nest-shop-root', 'data-nest-shop-view')) === view, { steps: 20 });
          await settled(page);
          await shot(page, `2c-n-tab-${view}`);
        }
        assert.ok(await page.$('#nest-shop-panel-owned [data-nest-shop-item="cornfield"]'), 'the cornfield is owned');
        const shown = await page.textContent('#tab-content');
        assert.doesNotMatch(shown, /\b(misc|ui)\.[a-zA-Z]+/, 'no text key shown raw');
        assert.deepEqual(own.problems, []);
      } finally {
        await own.close();
      }
    });

  test('a full build bar and an evolution raise the tier: COMPLETE, EVOLVE TO LEVEL UP, the castle, the next tier',
    async () => {
      const own = await launchBrowser();
      try {
        // Five twigs short of tier 0's goal; the monster fed for the evolution after the third.
        const page = await openGame(own, nestSave({ forest: { autoCollectEnabled: false, tierTwigsProgress: 99995 } }, {
          hasEnteredDungeon: true, hasTalkedToMonster: true, monsterFeedProgress: 100,
          monsterPopcornFed: 1e15, monsterTwigsFed: 1e5, monsterMonetaFed: 1e4, sunflowerUpgrades: { d_unlock_evolve: 1 },
        }), { recordTexts: true });
        let s = await walkToNest(page);
        const start = await savedState(page);
        assert.equal(start.nest.tier, 0);
        assert.equal(Number(start.nest.forest.tierTwigsProgress), 99995);
        await drawnTexts(page);
        const partial = await drawnTexts(page);
        // The badge names the tier being built; the multiplier under the bar is the tier's.
        for (const t of ['I', '99995/100000', 'TWIGS: x1.00']) assert.ok(partial.includes(t), `${t} in ${partial.join(' | ')}`);
        const twigs0 = s.resources.twigs;
        const tree = treeToWalkTo(start, s.player);
        s = await walkUpTo(page, tree, (t) => t.resources.twigs >= twigs0 + 10);
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        const full = await savedState(page);
        assert.equal(Number(full.nest.forest.tierTwigsProgress), 100000, 'the bar is full and stops at its goal');
        assert.equal(full.nest.tier, 0, 'a full bar alone does not raise the tier');
        await drawnTexts(page);
        const texts = await drawnTexts(page);
        assert.ok(texts.includes('COMPLETE') && texts.includes('EVOLVE TO LEVEL UP'), texts.join(' | '));
        await shot(page, '7a-nest-bar-complete');

        // To the castle; the evolve button and the monster's words, then the reset on the meadow.
        await page.clock.resume();
        for (let i = 0; i < 4; i++) await pressArrow(page, 'map-arrow-right');
        assert.equal((await text(page)).map.id, 3, 'the castle');
        await page.waitForSelector('#evolve-btn', { state: 'visible', timeout: PATIENCE_MS });
        await page.click('#evolve-btn');
        await readDialogue(page);
        await page.waitForFunction(() => JSON.parse(window.render_game_to_text()).map.id === 0
          && !document.getElementById('evolution-flash'), null, { timeout: PATIENCE_MS });
        const evolved = await savedState(page);
        assert.equal(evolved.evolutionCount, 4);
        assert.equal(evolved.nest.tier, 1, 'the evolution raised the tier by one');
        assert.equal(Number(evolved.nest.forest.tierTwigsProgress ?? 0), 0, 'the new tier starts an empty bar');
        assert.equal(Number(evolved.nest.resources.twigs ?? 0), 0);

        // Back on the nest: the next tier's bar, empty, with its own goal.
        await pressArrow(page, 'map-arrow-left');
        await pauseClock(page);
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        await drawnTexts(page);
        const next = await drawnTexts(page);
        for (const t of ['II', '0/1000000', 'TWIGS: x2.00']) assert.ok(next.includes(t), `${t} in ${next.join(' | ')}`);
        assert.ok(!next.includes('COMPLETE'));
        await shot(page, '7b-nest-next-tier');
        assert.deepEqual(own.problems, []);
      } finally {
        await own.close();
      }
    });

  test('LAKE: two fish bred into an egg, bridge catches speed it up, it hatches into a hybrid', async () => {
    const own = await launchBrowser();
    try {
      // Evolution 5 with the lake bought: two coastal commons and the moneta for them.
      const page = await openGame(own, nestSave({
        tier: 2, fishBreeding: { unlocked: true, hasSeenTutorial: true },
      }, {
        evolutionCount: 5, resources: { monetariaMoneta: 200000 },
        discoveredFish: ['fish_silver', 'fish_grey_blue'],
        fishInventory: [{ fishId: 'fish_silver', count: 1 }, { fishId: 'fish_grey_blue', count: 1 }],
      }));
      await pauseClock(page);
      await advance(page, 100);
      await page.click('#tab-btn-n');
      await stepsUntil(page, 'the N tab', async () => Boolean(await page.$('#nest-shop-root')), { steps: 50 });
      await settled(page);
      await page.click('#nest-shop-view-tab-breeding');
      await stepsUntil(page, 'the lake', async () => Boolean(await page.$('#nest-breeding-slot-1')), { steps: 30 });
      await settled(page);
      // Each parent slot opens the picker; a fish chosen there fills it.
      for (const [slot, fish] of [[1, 'fish_silver'], [2, 'fish_grey_blue']]) {
        await page.click(`#nest-breeding-slot-${slot}`);
        const pick = `#nest-breeding-picker [data-nest-breeding-action="pick"][data-nest-breeding-fish="${fish}"]`;
        await stepsUntil(page, `the picker for parent ${slot}`, async () => Boolean(await page.$(pick)), { steps: 30 });
        if (slot === 1) await shot(page, '8a-lake-picker');
        await page.click(pick);
        await stepsUntil(page, `parent ${slot} chosen`,
          async () => !(await page.$('#nest-breeding-picker')) && Boolean(await page.$(`#nest-breeding-slot-${slot}.is-filled`)),
          { steps: 30 });
      }
      assert.match(await page.textContent('.nest-breeding-hints'), /SAME BIOME/);
      await shot(page, '8b-lake-parents-and-odds');
      await page.click('[data-action="fish-breeding-start"]');
      await stepsUntil(page, 'the egg', async () => Boolean(await page.$('.nest-breeding-egg')), { steps: 30 });
      let saved = await savedState(page);
      const egg = saved.nest.fishBreeding.incubation;
      assert.ok(egg && egg.hatchAt > egg.startedAt, JSON.stringify(saved.nest.fishBreeding));
      assert.deepEqual([egg.parentAId, egg.parentBId], ['fish_silver', 'fish_grey_blue']);
      assert.equal(Number(saved.resources.monetariaMoneta), 150000, 'two common parents cost 50,000 moneta');
      assert.deepEqual((saved.fishInventory ?? []).filter((f) => f.count > 0), [], 'both parents were consumed');
      await shot(page, '8c-lake-egg');

      // On the bridge, a cast and a catch: the egg's hatch comes sooner by the catch's seconds.
      await page.clock.resume();
      await pressArrow(page, 'map-arrow-right');
      await pressArrow(page, 'map-arrow-right');
      await pauseClock(page);
      let s = await advance(page, 100);
      assert.equal(s.map.id, 2, 'the bridge');
      const hatchAt0 = (await savedState(page)).nest.fishBreeding.incubation.hatchAt;
      await page.keyboard.press('Space');
      await stepsUntil(page, 'the reel', async () => (s = await text(page)).modes.isFishing);
      await stepsUntil(page, 'the catch', async () => (s = await text(page)).fishing.catchPopup !== null, { steps: 1200 });
      const caught = s.fishing.catchPopup.fishId;
      saved = await savedState(page);
      const hatchAt1 = saved.nest.fishBreeding.incubation.hatchAt;
      // A parent's species 5 s, its water type 2 s, any other fish 1 s; a shiny catch also takes 40 % off.
      const species = caught.replace(/__shiny$/, '');
      const flat = ['fish_silver', 'fish_grey_blue'].includes(species) ? 5 : SPECIES_TYPES.get(species) === 'coastal' ? 2 : 1;
      if (caught.endsWith('__shiny')) {
        assert.ok(hatchAt1 < hatchAt0 - flat * 1000, `${caught}: ${hatchAt0} -> ${hatchAt1}`);
      } else {
        assert.equal(hatchAt0 - hatchAt1, flat * 1000, `${caught} took ${flat} s off the egg`);
        assert.equal(await page.textContent('#nest-breeding-floats'), `-${flat}s`, 'the float over the egg');
      }
      await shot(page, '8d-bridge-catch-speeds-the-egg');

      // The egg's time passes on the page's clock; the lake then offers to hatch it.
      await page.clock.fastForward(Math.ceil(hatchAt1 - await page.evaluate(() => Date.now())) + 1000);
      await stepsUntil(page, 'the hatch button', async () => Boolean(await page.$('[data-action="fish-breeding-claim"]:not([disabled])')),
        { steps: 30 });
      await shot(page, '8e-lake-egg-ready');
      await page.click('[data-action="fish-breeding-claim"]');
      await stepsUntil(page, 'the hybrid', async () => Boolean(await page.$('.nest-breeding-hybrid')), { steps: 30 });
      await settled(page);
      await shot(page, '8f-lake-hybrid');
      saved = await savedState(page);
      const { fishBreeding } = saved.nest;
      assert.equal(fishBreeding.incubation, null);
      assert.equal(fishBreeding.hybrids.length, 1, JSON.stringify(fishBreeding));
      const [hybrid] = fishBreeding.hybrids;
      assert.match(hybrid.id, /^nest_hybrid_\d+$/);
      assert.equal(hybrid.rarity, egg.resultRarity);
      assert.equal(fishBreeding.activeHybridId, hybrid.id, 'the first hybrid is the active one');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('the red panda earns while away: two hours off on the page clock, the twigs it felled meanwhile', async () => {
    const own = await launchBrowser();
    try {
      const panda = { name: 'Maple', named: true, introSeen: true, mode: 'assist' };
      let page = await openGame(own, nestSave({ tier: 1, forest: { autoCollectEnabled: false } },
        { evolutionCount: 4, redPanda: panda }));
      await pauseClock(page);
      await advance(page, 100);
      const left = await savedState(page);
      assert.equal(left.redPanda.mode, 'assist');
      const twigs0 = Number(left.nest.resources.twigs ?? 0);
      const bar0 = Number(left.nest.forest.tierTwigsProgress ?? 0);
      await page.close();

      // Two hours later on the page's clock, the game opened again.
      const AWAY_MS = 2 * 3600e3;
      await own.context.clock.setSystemTime(left.lastActiveAt + AWAY_MS);
      await own.context.clock.resume();
      page = await own.context.newPage();
      await page.goto(`${server.url}?seed=4242`);
      await waitForGame(page);
      await page.waitForSelector('#offline-rewards-window', { timeout: PATIENCE_MS });
      await pauseClock(page);
      assert.match(await page.textContent('#offline-rewards-away'), /2h/);
      const row = await page.textContent('#offline-rewards-list [data-reward="twigs"] .offline-reward-amount');
      const earned = Number(row.replace(/[+,]/g, ''));
      assert.ok(earned > 0, `the twigs row: ${row}`);
      await shot(page, '9-panda-earned-while-away');
      const back = await savedState(page);
      assert.equal(Number(back.nest.resources.twigs), twigs0 + earned, 'the twigs shown are in the nest');
      assert.equal(Number(back.nest.forest.tierTwigsProgress), bar0 + earned, 'and in its build bar');
      assert.ok(back.lastActiveAt >= left.lastActiveAt + AWAY_MS, 'the absence was settled');
      await page.click('#offline-rewards-close');
      await stepsUntil(page, 'the summary closed', async () => !(await page.$('#offline-rewards-window')), { steps: 30 });
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('the workshop: strokes over the bench saw planks under the saw, then AUTO cuts on its own (sawmill level 5)',
    async () => {
      const own = await launchBrowser();
      try {
        // Nest tier 3 (it waits for the sixth evolution): the bridge over the river to the sawmill's bank stands.
        const page = await openGame(own, nestSave({
          tier: 3,
          resources: { twigs: 0, wood: 400 },
          forest: { autoCollectEnabled: false },
          riverside: { upgrades: { lumberyard: 1 } },
          // Sawmill level 5 (800 XP): AUTO is open; it starts switched off.
          carpentry: { version: 4, workbenchLevel: 1,
            production: { balanceVersion: 6, workshopUnlocked: true, xp: 800, autoEnabled: false, selected: 'plank' } },
        }, { evolutionCount: 6 }));
        await walkToNest(page);
        const loaded = await savedState(page);
        assert.equal(loaded.nest.tier, 3, `the nest's tier: ${loaded.nest.tier}`);
        // Down the nest over the river's bridge to the sawmill's door, then a click on it.
        for (const point of [...RIVER_CROSSING, { x: WORKSHOP_DOOR.x, y: WORKSHOP_DOOR.y - 50 }]) {
          await walkTo(page, point, (t) => Math.hypot(t.player.x - point.x, t.player.y - point.y) < 12);
        }
        // The camera follows the bird on the page's frames.
        await stepsUntil(page, 'the door in view', async () => (await clientAt(page, WORKSHOP_DOOR.x, WORKSHOP_DOOR.y)).y < 600,
          { steps: 50 });
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        await shot(page, '3a-nest-sawmill-door');
        const door = await clientAt(page, WORKSHOP_DOOR.x, WORKSHOP_DOOR.y);
        await page.mouse.click(door.x, door.y);
        let s;
        await stepsUntil(page, 'the workshop', async () => (s = await text(page)).map.id === WORKSHOP_MAP && !s.modes.isTransitioning);

        // The bird walks to the bench when the pointer comes over it; strokes back and forth then cut planks.
        const stock = async () => Number((await savedState(page)).nest.carpentry.production.stock.plank ?? 0);
        const planks0 = await stock();
        const y = (BENCH.top + BENCH.bottom) / 2;
        const left = await clientAt(page, BENCH.left + 40, y);
        const right = await clientAt(page, BENCH.right - 40, y);
        await page.mouse.move(left.x, left.y);
        for (let i = 0; i < 40; i++) await advance(page, 100);  // the walk to the bench
        // The page reads the pointer once a frame: a frame after each move.
        for (let i = 0; i < 12; i++) {
          await page.mouse.move(i % 2 ? left.x : right.x, left.y, { steps: 4 });
          await page.clock.runFor(20);
          await advance(page, 50);
        }
        await page.clock.runFor(20);
        await shot(page, '3b-workshop-sawing');
        const sawn = await stock();
        assert.ok(sawn > planks0, `strokes sawed planks: ${planks0} -> ${sawn}`);

        // AUTO: switched on, it cuts while the bird stays in the room and the pointer rests.
        await page.mouse.move(10, 10);
        const auto = await page.$$eval('button', (all) => all.filter((b) => !b.hidden && /AUTO/.test(b.textContent))
          .map((b) => b.id));
        assert.ok(auto.length, 'the AUTO button shows in the workshop');
        await page.click(`#${auto[0]}`);
        for (let i = 0; i < 60; i++) await advance(page, 100);
        await page.clock.runFor(20);
        await shot(page, '3c-workshop-auto');
        const saved = await savedState(page);
        assert.equal(saved.nest.carpentry.production.autoEnabled, true);
        assert.ok(Number(saved.nest.carpentry.production.stock.plank) >= sawn + 3,
          `AUTO cut planks: ${sawn} -> ${saved.nest.carpentry.production.stock.plank}`);
        assert.ok(Number(saved.nest.resources.wood) < 400);

        // The N tab's WOOD view, open with the workshop: the sawmill's items.
        await page.click('#tab-btn-n');
        await stepsUntil(page, 'the WOOD view tab', async () => Boolean(await page.$('#nest-shop-view-tab-carpentry:not([hidden])')),
          { steps: 50 });
        await page.click('#nest-shop-view-tab-carpentry');
        await stepsUntil(page, 'the WOOD view', async () =>
          (await page.getAttribute('#nest-shop-root', 'data-nest-shop-view')) === 'carpentry', { steps: 20 });
        await settled(page);
        await shot(page, '3d-n-tab-wood');
        assert.doesNotMatch(await page.textContent('#tab-content'), /\b(misc|ui)\.[a-zA-Z]+/, 'no text key shown raw');
        assert.deepEqual(own.problems, []);
      } finally {
        await own.close();
      }
    });

  test("the seagull fleet: three gulls on the bridge, the window (key 2), a gull's route interval ends and its catch lands",
    async () => {
      const own = await launchBrowser();
      try {
        const gull = (doctrine) => ({ routeId: 'bridge', doctrine, equippedRodId: 'rod_simple', progressSeconds: 0 });
        const page = await openGame(own, {
          saveVersion: 14, evolutionCount: 3, rebirthCount: 3, hasUnlockedEvolve: true,
          // Thirty migrations: three gull slots.
          seagull: { discovered: true, migrationCount: 30, gulls: [gull('balanced'), gull('balanced'), gull('balanced')] },
        });
        await pressArrow(page, 'map-arrow-right');
        await pressArrow(page, 'map-arrow-right');
        await pauseClock(page);
        let s = await advance(page, 100);
        assert.equal(s.map.id, 2, 'the bridge');
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        await shot(page, '5a-bridge-three-gulls');
        const caught0 = (await savedState(page)).totalFishCaught ?? 0;

        await page.keyboard.press('2');
        await stepsUntil(page, 'the seagull window', async () => Boolean(await page.$('#seagull-menu-container')), { steps: 30 });
        await shot(page, '5b-seagull-window');

        // The route's interval runs out: the catch lands in the record and the inventory.
        let saved;
        for (let i = 0; i < 60; i++) {
          for (let k = 0; k < 10; k++) await advance(page, 1000);
          await page.clock.runFor(20);
          saved = await savedState(page);
          if ((saved.seagull.gulls ?? []).some((g) => g.lastCatchSummary)) break;
        }
        const landed = saved.seagull.gulls.find((g) => g.lastCatchSummary);
        assert.ok(landed, `a gull's catch landed: ${JSON.stringify(saved.seagull.gulls)}`);
        assert.ok((saved.fishInventory ?? []).length > 0 || (saved.totalFishCaught ?? 0) > caught0,
          'the catch is in the collection');
        await shot(page, '5c-seagull-catch-landed');
        assert.deepEqual(own.problems, []);
      } finally {
        await own.close();
      }
    });

  test('the castle at evolution 6: its picture', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, nestSave({ tier: 3 }, { evolutionCount: 6 }));
      for (let i = 0; i < 3; i++) await pressArrow(page, 'map-arrow-right');
      await pauseClock(page);
      const s = await advance(page, 100);
      assert.equal(s.map.id, 3, 'the castle');
      for (let i = 0; i < 10; i++) {
        await advance(page, 100);
        await page.clock.runFor(20);
      }
      await shot(page, '6-castle-evolution-6');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });

  test('the red panda: met in the twig room, named, set to HELP, then it chops beside the pigeon', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, nestSave({ tier: 1, forest: { autoCollectEnabled: false } }, { evolutionCount: 4 }));
      await walkToNest(page);
      for (let i = 0; i < 5; i++) {
        await advance(page, 100);
        await page.clock.runFor(20);
      }
      // The great nest's entry (open from tier 1), then the room.
      const entry = await clientAt(page, GREAT_NEST_ENTRY.x, GREAT_NEST_ENTRY.y);
      await page.mouse.click(entry.x, entry.y);
      let s;
      await stepsUntil(page, 'the twig room', async () => (s = await text(page)).map.id === TWIG_ROOM_MAP && !s.modes.isTransitioning);
      // The panda's introduction, line by line, then its name.
      await stepsUntil(page, 'the name prompt', async () => {
        if (await page.$('#red-panda-name-input')) return true;
        await page.evaluate(() => document.getElementById('dialogue-next-btn')?.click());
        return false;
      }, { steps: 200 });
      await page.fill('#red-panda-name-input', ' Maple  Leaf');  // blanks folded on confirm
      await page.click('#red-panda-name-ok');
      await stepsUntil(page, 'the prompt closed', async () => !(await page.$('#red-panda-name-input')), { steps: 20 });
      let saved = await savedState(page);
      assert.equal(saved.redPanda.name, 'Maple Leaf');
      assert.equal(saved.redPanda.mode, 'chill');

      // HELP: the room's left button, in canvas pixels from the top.
      const help = await page.evaluate(() => {
        const r = document.getElementById('game-canvas').getBoundingClientRect();
        const scale = Number(getComputedStyle(document.documentElement).getPropertyValue('--desktop-ui-scale')) || 1;
        const width = r.width / scale;
        return { x: r.left + (Math.round((width - 168) / 2) + 39) * scale, y: r.top + 47 * scale };
      });
      await page.mouse.click(help.x, help.y);
      await advance(page, 100);
      await shot(page, '4-twig-room-with-the-panda');
      saved = await savedState(page);
      assert.equal(saved.redPanda.mode, 'assist', `HELP at ${JSON.stringify(help)}`);

      // Back on the nest the panda fells trees; the pigeon stands still.
      await page.clock.resume();
      await pressArrow(page, 'map-arrow-left');
      await pauseClock(page);
      s = await advance(page, 100);
      assert.equal(s.map.id, NEST_MAP);
      const twigs0 = s.resources.twigs;
      await stepsUntil(page, 'the panda chopping', async () => (await text(page)).resources.twigs > twigs0, { steps: 600 });
      await shot(page, '4b-nest-panda-chopping');
      assert.deepEqual(own.problems, []);
    } finally {
      await own.close();
    }
  });
});
