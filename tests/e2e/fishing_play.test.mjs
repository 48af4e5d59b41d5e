// Fishing played in Chromium with real keys and clicks. A new player at evolution 1 walks to the
// bridge, casts with Space, reels and lands a fish: the catch popup shows, key F's collection holds
// it, moneta and fishing XP are banked. Later, at evolution 5 with the fish seeds: the collection
// sells one fish, a fish is eaten (its buff runs), SAFE SELL sells the rest, the fishdex shows.
// Then the aquarium: a normal and a shiny copy donated reach the market's milestone, the menu's
// button takes the bird to the market, the clerk penguin's contract is accepted, met and claimed.
// The game moves only by advanceTime and the page's clock; every wait is for a page condition.
// Screenshots go to test-results/fishing/.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame }
  from './harness.mjs';

const SHOTS = 'test-results/fishing';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

// The catalogue's rows: id, rarity and water type, in catalogue order.
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const SPECIES = [...readFileSync(path.join(root, 'assets/fishing/fish_species.def'), 'utf8')
  .matchAll(/^FISH\("([a-z0-9_]+)",\s*"(?:[^"\\]|\\.)*",\s*"(?:[^"\\]|\\.)*",\s*(\w+),\s*(\w+),/gm)]
  .map(([, id, rarity, type]) => ({ id, rarity, type }));
const RARITY_POINTS = { common: 1, uncommon: 2, rare: 3, epic: 4, legendary: 5, mythic: 6 };
const MARKET_POINTS = 700;  // the aquarium's "Fish Market" milestone

const text = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
// The canvas shows what the last animation frame drew: one frame first, then the screenshot.
async function shot(page, name) {
  await page.clock.runFor(20);
  await page.screenshot({ path: `${SHOTS}/${name}.png` });
}

// Game steps of 100 ms (each with a page frame: the windows redraw on them) until `ready` answers true.
async function stepsUntil(page, what, ready, { steps = 300 } = {}) {
  for (let i = 0; i < steps; i++) {
    if (await ready()) return;
    await advance(page, 100);
    await page.clock.runFor(20);
  }
  assert.fail(`${what} did not happen within ${steps / 10} s of game time`);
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

// A page on `save`'s meadow; `query` is added to the address. The fish market's welcome boxes are
// marked seen: they would hold the keys the walk to the clerk needs.
async function openGame(own, save, query = '') {
  const page = await own.context.newPage();
  await page.clock.install();
  await stageStorage(page, { qwib_save: { hasSeenFishMarketTutorial: true, ...save } });
  await page.goto(server.url + query);
  await waitForGame(page);
  return page;
}

// The arrows from the meadow to the bridge: the sunflower field, then on.
async function walkToBridge(page) {
  await pressArrow(page, 'map-arrow-right');
  await pressArrow(page, 'map-arrow-right');
  await pauseClock(page);
  const s = await advance(page, 100);
  assert.equal(s.map.id, 2, 'the bridge');
  return s;
}

const inventoryCount = (state, id) => (state.fishInventory ?? []).find((e) => e.fishId === id)?.count ?? 0;

describe('fishing played through', () => {
  test('evolution 1: the bridge, Space casts, the reel, the catch popup, the fish in the collection, moneta and XP banked',
    async () => {
      const own = await launchBrowser();
      try {
        const page = await openGame(own, {
          saveVersion: 14, evolutionCount: 1, rebirthCount: 1, hasUnlockedEvolve: true,
        }, '?seed=123');
        let s = await walkToBridge(page);
        assert.equal(s.modes.isFishing, false);
        const before = await savedState(page);
        assert.equal((before.fishInventory ?? []).length, 0, 'a new player holds no fish');

        // Space casts; the cast's half second, then the reel.
        await page.keyboard.press('Space');
        s = await advance(page, 50);
        assert.ok(s.fishing.isCasting || s.fishing.isReeling, JSON.stringify(s.fishing));
        await stepsUntil(page, 'the reel', async () => (s = await text(page)).modes.isFishing);
        assert.equal(s.fishing.isReeling, true);
        assert.equal(await page.evaluate(() => window.game.isFishing), true);
        await advance(page, 300);
        await shot(page, '1a-bridge-mid-reel');

        // Through the reel: a fish lands and its popup shows what it is.
        await stepsUntil(page, 'the catch', async () => (s = await text(page)).fishing.catchPopup !== null, { steps: 1200 });
        assert.equal(s.modes.isFishing, false);
        const caught = s.fishing.catchPopup.fishId;
        assert.ok(SPECIES.some((f) => caught === f.id || caught === `${f.id}__shiny`), caught);
        assert.ok(s.fishing.catchPopup.weightKg > 0, JSON.stringify(s.fishing.catchPopup));
        assert.equal(s.resources.fishCaught, 1);
        await shot(page, '1b-bridge-catch');

        // Key F: the collection holds the fish.
        await page.keyboard.press('f');
        await page.waitForSelector('#fish-inventory-modal', { timeout: PATIENCE_MS });
        const species = caught.replace(/__shiny$/, '');
        const variant = caught.endsWith('__shiny') ? 'shiny' : 'normal';
        const tile = `#fishdex-grid [data-action="fishing-tile"][data-id="${species}"][data-variant="${variant}"]`;
        await stepsUntil(page, 'the fish in the collection', async () => Boolean(await page.$(tile)));
        assert.equal(await page.$eval(tile, (t) => t.classList.contains('is-undiscovered')), false);
        await page.click(tile);
        await page.waitForSelector('#fishdex-details .fishdex-eat', { timeout: PATIENCE_MS });
        await shot(page, '1c-collection-with-the-catch');

        const saved = await savedState(page);
        assert.equal(inventoryCount(saved, caught), 1, JSON.stringify(saved.fishInventory));
        assert.ok(Number(saved.resources.monetariaMoneta) > Number(before.resources.monetariaMoneta ?? 0),
          `moneta ${before.resources.monetariaMoneta} -> ${saved.resources.monetariaMoneta}`);
        const progress = (f) => [Number(f?.level ?? 1), Number(f?.xp ?? 0)];
        const [level0, xp0] = progress(before.fishing);
        const [level1, xp1] = progress(saved.fishing);
        assert.ok(level1 > level0 || (level1 === level0 && xp1 > xp0), `fishing ${level0}/${xp0} -> ${level1}/${xp1}`);
        assert.equal(s.fishing.xp, xp1);
      } finally {
        await own.close();
      }
    });

  test('evolution 5: the collection sells one, a fish eaten runs its buff, SAFE SELL sells the rest, the fishdex',
    async () => {
      const own = await launchBrowser();
      try {
        const page = await openGame(own, {
          saveVersion: 14, evolutionCount: 5, rebirthCount: 3, hasUnlockedEvolve: true,
          resources: { sunflowerSeeds: 100 },
          sunflowerUpgrades: { d_fish_seeds: 1 },
          aquarium: { unlocked: true },
          discoveredFish: ['fish_silver', 'fish_grey_blue', 'fish_lavender'],
          discoveredShinyFish: ['fish_silver'],
          fishInventory: [
            { fishId: 'fish_silver', count: 5 },
            { fishId: 'fish_grey_blue', count: 3 },
            { fishId: 'fish_lavender', count: 2 },
            { fishId: 'fish_silver__shiny', count: 1 },
          ],
        });
        await pauseClock(page);
        await advance(page, 100);
        await page.keyboard.press('f');
        await page.waitForSelector('#fish-inventory-modal', { timeout: PATIENCE_MS });
        const tile = (id, variant = 'normal') =>
          `#fishdex-grid [data-action="fishing-tile"][data-id="${id}"][data-variant="${variant}"]`;
        await stepsUntil(page, 'the collection', async () => Boolean(await page.$(tile('fish_grey_blue'))));

        // Sell one Grey-Blue: one copy goes, seeds come.
        await page.click(tile('fish_grey_blue'));
        await page.waitForSelector('#fishdex-details [data-action="fishing-sell-one"]:not([disabled])', { timeout: PATIENCE_MS });
        let saved = await savedState(page);
        const seeds = Number(saved.resources.sunflowerSeeds);
        await page.click('#fishdex-details [data-action="fishing-sell-one"]');
        saved = await savedState(page);
        assert.equal(inventoryCount(saved, 'fish_grey_blue'), 2);
        assert.ok(Number(saved.resources.sunflowerSeeds) > seeds, `${seeds} -> ${saved.resources.sunflowerSeeds}`);

        // Eat a Lavender (+20% feathers): its buff runs, one copy eaten.
        await page.click(tile('fish_lavender'));
        await page.waitForSelector('#fishdex-details .fishdex-eat', { timeout: PATIENCE_MS });
        await page.click('#fishdex-details .fishdex-eat');
        let s = await advance(page, 100);
        assert.deepEqual(s.fishing.activeBuffs, [{ id: 'fish_lavender', value: 1.2 }]);
        saved = await savedState(page);
        assert.deepEqual(saved.activeFishIds, ['fish_lavender']);
        assert.equal(inventoryCount(saved, 'fish_lavender'), 1);
        await shot(page, '2a-collection-fish-eaten');

        // SAFE SELL: the Grey-Blues go; the Silvers and the Lavender stay (the Sturdy and the
        // Professional rods, not owned, ask for them), and so does the shiny.
        await page.click(tile('fish_silver'));
        await page.waitForSelector('#fishdex-details [data-action="fishing-safe-sell"]', { timeout: PATIENCE_MS });
        const seedsBefore = Number(saved.resources.sunflowerSeeds);
        await page.click('#fishdex-details [data-action="fishing-safe-sell"]');
        saved = await savedState(page);
        const held = Object.fromEntries(saved.fishInventory.map((e) => [e.fishId, e.count]));
        assert.deepEqual(held, { fish_silver: 5, fish_lavender: 1, fish_silver__shiny: 1 });
        assert.ok(Number(saved.resources.sunflowerSeeds) > seedsBefore);
        assert.deepEqual(saved.activeFishIds, ['fish_lavender'], 'the eaten fish still counts');

        // The fishdex: every species, the three met ones named.
        await page.click('#fish-inventory-tabs [data-tab="fishdex"]');
        await stepsUntil(page, 'the fishdex', async () => page.$eval('#fish-inventory-tabs [data-tab="fishdex"]',
          (b) => b.classList.contains('is-active')));
        const tiles = await page.$$eval('#fishdex-grid [data-action="fishing-tile"]', (all) => all.map((t) => ({
          id: t.dataset.id, met: !t.classList.contains('is-undiscovered') })));
        assert.ok(tiles.length > 3, String(tiles.length));
        assert.deepEqual(tiles.filter((t) => t.met).map((t) => t.id).sort(), ['fish_grey_blue', 'fish_lavender', 'fish_silver']);
        const texts = await page.$eval('#fish-inventory-modal', (w) => w.innerText);
        assert.doesNotMatch(texts, /\b(fishingWindow|fishSell|fishdex)\.[a-zA-Z]+/, 'no text key shown raw');
        await shot(page, '2b-fishdex');
      } finally {
        await own.close();
      }
    });

  test('the aquarium: a normal and a shiny donation reach the market, the clerk\'s contract accepted, met and claimed',
    async () => {
      // Two coastal species left to donate: Silver (normal) and Grey-Blue (shiny). The rest of the
      // catalogue is housed up to the market's milestone less what those two bring; a few coastal
      // ones as shiny, so the tank shows shiny fish.
      const normal = SPECIES.find((f) => f.id === 'fish_silver');
      const shiny = SPECIES.find((f) => f.id === 'fish_grey_blue');
      let points = MARKET_POINTS - RARITY_POINTS[normal.rarity] - 2 * RARITY_POINTS[shiny.rarity];
      const housedFish = {};
      const releasedShinyFishes = {};
      let shinies = 0;
      for (const f of SPECIES) {
        if (f === normal || f === shiny) continue;
        const asShiny = f.type === 'coastal' && shinies < 3 && 2 * RARITY_POINTS[f.rarity] <= points;
        const gain = (asShiny ? 2 : 1) * RARITY_POINTS[f.rarity];
        if (gain > points) continue;
        housedFish[f.id] = true;
        if (asShiny) {
          releasedShinyFishes[f.id] = true;
          shinies += 1;
        }
        points -= gain;
        if (points === 0) break;
      }
      assert.equal(points, 0, 'the housed fish sum to the milestone less the two donations');
      // Enough of every species for any contract the board offers.
      const fishInventory = SPECIES.filter((f) => f.rarity !== 'mythic').flatMap((f) => [
        { fishId: f.id, count: 60 }, { fishId: `${f.id}__shiny`, count: 3 }]);
      const own = await launchBrowser();
      try {
        const page = await openGame(own, {
          saveVersion: 14, evolutionCount: 5, rebirthCount: 3, hasUnlockedEvolve: true,
          discoveredFish: SPECIES.map((f) => f.id),
          fishInventory,
          aquarium: { unlocked: true, activeBiomeId: 'coast', housedFish, releasedShinyFishes },
        });
        await walkToBridge(page);
        await page.clock.resume();
        await pressArrow(page, 'map-arrow-down');
        await pauseClock(page);
        let s = await advance(page, 100);
        assert.equal(s.map.id, 22, 'the aquarium');

        // Key E: the menu; the market's button is not there yet.
        await page.keyboard.press('e');
        await page.waitForSelector('#aquarium-menu-container', { timeout: PATIENCE_MS });
        assert.equal(await page.$('#aquarium-menu-stats .aquarium-market-btn'), null, 'the market is still closed');
        const card = (id) => `#aquarium-species-grid [data-action="aquarium-select"][data-id="${id}"]`;
        await stepsUntil(page, 'the species grid', async () => Boolean(await page.$(card(normal.id))));
        await page.click(card(normal.id));
        await page.waitForSelector('#aquarium-species-detail .aquarium-donate-btn:not([disabled])', { timeout: PATIENCE_MS });
        await page.click('#aquarium-species-detail .aquarium-donate-btn');
        let saved = await savedState(page);
        assert.equal(saved.aquarium.housedFish[normal.id], true);
        assert.equal(inventoryCount(saved, normal.id), 59);
        assert.equal(await page.$('#aquarium-menu-stats .aquarium-market-btn'), null, 'one short of the milestone');

        await page.click(card(shiny.id));
        await page.waitForSelector('#aquarium-species-detail .aquarium-donate-shiny-btn:not([disabled])', { timeout: PATIENCE_MS });
        await page.click('#aquarium-species-detail .aquarium-donate-shiny-btn');
        saved = await savedState(page);
        assert.equal(saved.aquarium.releasedShinyFishes[shiny.id], true);
        assert.equal(inventoryCount(saved, `${shiny.id}__shiny`), 2);
        await stepsUntil(page, "the market's button", async () => Boolean(await page.$('#aquarium-menu-stats .aquarium-market-btn:not([disabled])')));
        await shot(page, '3a-aquarium-menu-market-open');

        // The tank with its shiny fish, the menu closed.
        await page.keyboard.press('e');
        await page.waitForFunction(() => !document.getElementById('aquarium-menu-container'), null, { timeout: PATIENCE_MS });
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        await shot(page, '3b-aquarium-tank-with-shiny-fish');

        // The menu's button takes the bird to the market.
        await page.keyboard.press('e');
        await page.waitForSelector('#aquarium-menu-stats .aquarium-market-btn:not([disabled])', { timeout: PATIENCE_MS });
        await page.click('#aquarium-menu-stats .aquarium-market-btn');
        await stepsUntil(page, 'the market', async () => {
          const t = await text(page);
          return t.map.id === 24 && !t.modes.isTransitioning;
        });
        // The button closed the menu on its way out.
        assert.equal(await page.locator('#aquarium-menu-container').count(), 0);
        for (let i = 0; i < 10; i++) {
          await advance(page, 100);
          await page.clock.runFor(20);
        }
        await shot(page, '3c-market-with-penguins');

        // The clerk keeps to its ledger, up the market from the bird: the bird walks up (W) until the
        // camera shows it well inside the canvas; a click on it opens the contracts.
        const CLERK = { x: 1015, y: 390 };
        const view = await page.$eval('#game-canvas', (c) => c.getBoundingClientRect().toJSON());
        await page.keyboard.down('w');
        try {
          for (let i = 0; i < 100 && (await clientAt(page, CLERK.x, CLERK.y)).y < view.top + 260; i++) {
            await advance(page, 100);
            await page.clock.runFor(20);
          }
        } finally {
          await page.keyboard.up('w');
        }
        for (let i = 0; i < 10; i++) await advance(page, 100);  // the camera comes to rest
        const at = await clientAt(page, CLERK.x, CLERK.y - 30);
        assert.ok(at.x > view.left + 40 && at.x < view.right - 40 && at.y > view.top + 40 && at.y < view.bottom - 40,
          `the clerk is in view: ${JSON.stringify(at)}`);
        for (const dy of [-40, -20, -60, 0]) {
          for (const dx of [0, -20, 20]) {
            if (await page.$('#fish-market-window')) break;
            const p = await clientAt(page, CLERK.x + dx, CLERK.y + dy);
            await page.mouse.click(p.x, p.y);
            await page.clock.runFor(20);
          }
        }
        await page.waitForSelector('#fish-market-window [data-action="fm-accept"]', { timeout: PATIENCE_MS });
        // On screen, whole, and the topmost thing where its accept button is.
        const box = await page.$eval('#fish-market-window', (w) => w.getBoundingClientRect().toJSON());
        const screen = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
        assert.ok(box.left >= 0 && box.top >= 0 && box.right <= screen.width && box.bottom <= screen.height && box.width > 200,
          `the contracts window is on screen: ${JSON.stringify(box)}`);
        assert.equal(await page.$eval('#fish-market-window [data-action="fm-accept"]', (b) => {
          b.scrollIntoView({ block: 'nearest' });
          const r = b.getBoundingClientRect();
          return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === b;
        }), true, 'nothing covers the accept button');
        await shot(page, '3d-contracts');
        const offer = await page.$eval('#fish-market-window [data-action="fm-accept"]', (b) => b.dataset.contract);
        await page.click(`#fish-market-window [data-action="fm-accept"][data-contract="${offer}"]`);
        saved = await savedState(page);
        const accepted = saved.aquarium.market.acceptedContracts;
        assert.deepEqual(accepted.map((c) => c.id), [offer]);
        const wanted = (r) => (r.shiny ? `${r.fishId}__shiny` : r.fishId);
        for (const r of accepted[0].requirements) {
          assert.ok(inventoryCount(saved, wanted(r)) >= r.count, `the contract is met: ${JSON.stringify(r)}`);
        }
        // Met: its claim button; claimed: its buff runs, the fish it asked for are spent.
        const claim = `#fish-market-window [data-action="fm-claim"][data-contract="${offer}"]`;
        await stepsUntil(page, 'the claim button', async () => Boolean(await page.$(claim)));
        await shot(page, '3e-contract-met');
        await page.click(claim);
        saved = await savedState(page);
        const market = saved.aquarium.market;
        assert.deepEqual(market.acceptedContracts ?? [], []);
        assert.ok(Number(market.contractReputationXp) > 0);
        const buffs = market.activeContractBuffs?.[accepted[0].reward.buffType] ?? [];
        assert.equal(buffs.length, 1, JSON.stringify(market.activeContractBuffs));
        assert.equal(buffs[0].sourceContractId, offer);
        assert.ok(buffs[0].expiresAt > await page.evaluate(() => Date.now()), 'the buff is running');
        // (less what the aquarium took)
        const donated = { [normal.id]: 1, [`${shiny.id}__shiny`]: 1 };
        for (const r of accepted[0].requirements) {
          const id = wanted(r);
          assert.equal(inventoryCount(saved, id), inventoryCount({ fishInventory }, id) - (donated[id] ?? 0) - r.count, id);
        }
        await shot(page, '3f-contract-claimed');
      } finally {
        await own.close();
      }
    });
});
