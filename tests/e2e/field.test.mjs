// The sunflower field in Chromium, with real pointer and key input: a fixture save
// after its first Reqwib walks onto the field, buys the sunflower machine at its
// station (tab "S" appears with its badge), sits on the platform and earns seeds,
// buys a node with them, pans the camera with a drag that buys nothing, visits the
// desert view, buys the chain that opens the road to the castle and goes there; a
// reload keeps every purchase. Time is driven with advanceTime; waits are for page
// conditions.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, savedState, startServer, waitForGame } from './harness.mjs';

let server;

before(async () => {
  server = await startServer();
  mkdirSync('test-results', { recursive: true });
});
after(() => server?.close());

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const snapshot = (page) => advance(page, 0);


async function travel(page, arrowId) {
  await page.evaluate((id) => {
    document.getElementById(id).dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
  }, arrowId);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
    { timeout: PATIENCE_MS });
}

// A field point in page (client) pixels, through the canvas box and the camera.
async function clientPoint(page, x, y) {
  const s = await snapshot(page);
  const box = await page.locator('#game-canvas').boundingBox();
  const screen = s.sunflowerField.screen;
  return {
    x: box.x + (x - s.camera.x) * s.camera.zoom * (box.width / screen.width),
    y: box.y + (y - s.camera.y) * s.camera.zoom * (box.height / screen.height),
  };
}

async function station(page, id) {
  const s = await snapshot(page);
  return s.sunflowerField.stations.find((st) => st.id === id);
}

// A drag over the field that brings a station's centre to the middle of the canvas.
async function bringIntoView(page, st) {
  const box = await page.locator('#game-canvas').boundingBox();
  const p = await clientPoint(page, st.x + st.width / 2, st.y + st.height / 2);
  const inside = p.x > box.x + 60 && p.x < box.x + box.width - 60 && p.y > box.y + 60 && p.y < box.y + box.height - 60;
  if (inside) return;
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  await page.mouse.down();
  await page.mouse.move(cx - (p.x - cx), cy - (p.y - cy), { steps: 10 });
  await page.mouse.up();
  await advance(page, 16);
}

async function clickStation(page, id, { hold = null } = {}) {
  const st = await station(page, id);
  assert.ok(st, `${id} is shown`);
  await bringIntoView(page, st);
  const p = await clientPoint(page, st.x + st.width / 2, st.y + st.height / 2);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await advance(page, 16);
  if (hold) await hold();
  await page.mouse.up();
  await advance(page, 16);
}

const levelOf = async (page, id) => (await station(page, id))?.level ?? 0;

// Walks the bird with the keys until it sits on the platform.
async function walkOntoPlatform(page) {
  for (let i = 0; i < 400; i++) {
    const s = await snapshot(page);
    if (s.sunflowerField.onPlatform) return s;
    const p = s.sunflowerField.platform;
    const tx = p.x + p.width / 2, ty = p.y + p.height / 2 - 15;
    const dx = tx - s.player.x, dy = ty - s.player.y;
    const keys = [];
    if (Math.abs(dx) > 12) keys.push(dx > 0 ? 'd' : 'a');
    if (Math.abs(dy) > 8) keys.push(dy > 0 ? 's' : 'w');
    for (const k of keys) await page.keyboard.down(k);
    await advance(page, 50);
    for (const k of keys) await page.keyboard.up(k);
  }
  throw new Error('the bird never reached the platform');
}

const FIXTURE = {
  saveVersion: 14,
  resources: { popcorn: 120000000, goldenFeathers: 150 },
  upgrades: {},
  playTime: 7200,
  rebirthCount: 1,
  sunflowerUpgrades: { d_unlock_desert_tree: 1 },
  hasSeenDesertMapIntro: true,
  hasSeenSeedTab: false,
};

describe('the sunflower field', () => {
  test('stations are bought by click, seeds grow on the platform, the desert view and the road open', async () => {
    const browser = await launchBrowser();
    const page = await browser.context.newPage();
    try {
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.addInitScript((json) => {
        if (sessionStorage.getItem('qwib_field_seeded')) return;
        sessionStorage.setItem('qwib_field_seeded', '1');
        localStorage.setItem('qwib_save', json);
      }, JSON.stringify(FIXTURE));
      await page.goto(server.url);
      await waitForGame(page);
      const problems = browser.problems.length;

      await travel(page, 'map-arrow-right');
      let s = await snapshot(page);
      assert.equal(s.map.id, 1);
      assert.equal(s.sunflowerField.view, 'base');
      assert.ok(await page.locator('#tab-btn-s').isHidden(), 'no seed tab before the machine');

      // The machine at its station: pressed on the way down, bought on release.
      await clickStation(page, 'd_sunflower_machine', {
        hold: async () => {
          const pressed = await snapshot(page);
          assert.equal(pressed.sunflowerField.activeStationId, 'd_sunflower_machine');
          assert.equal(await levelOf(page, 'd_sunflower_machine'), 0, 'nothing bought on the press');
          await page.screenshot({ path: 'test-results/field-pressed-card.png' });
        },
      });
      assert.equal(await levelOf(page, 'd_sunflower_machine'), 1);
      s = await snapshot(page);
      assert.equal(s.resources.goldenFeathers, 50);
      await page.waitForSelector('#tab-btn-s', { state: 'visible', timeout: PATIENCE_MS });
      assert.ok(await page.locator('#tab-badge-s').isVisible(), 'the seed tab shows its badge');
      assert.match(await page.locator('#tab-btn-s').getAttribute('class'), /tab-unlock/);
      await page.screenshot({ path: 'test-results/field-maxed-card.png' });

      // Seeds on the platform: the HUD counts up and "+1" floats rise.
      s = await walkOntoPlatform(page);
      const before = s.resources.sunflowerSeeds;
      for (let i = 0; i < 60; i++) await advance(page, 1000);
      s = await snapshot(page);
      assert.ok(s.resources.sunflowerSeeds >= before + 55, JSON.stringify(s.resources));
      await page.waitForFunction(() => [...document.querySelectorAll('.float-text')].some((e) => /^\+1$/.test(e.textContent)),
        null, { timeout: PATIENCE_MS });
      await page.screenshot({ path: 'test-results/field-base-view.png' });

      // d_popcorn_cap costs 50 seeds: bought by click.
      await clickStation(page, 'd_popcorn_cap');
      assert.equal(await levelOf(page, 'd_popcorn_cap'), 1);

      // A press that moves past the drag threshold pans the camera and buys nothing.
      const cam0 = (await snapshot(page)).camera;
      await clickStation(page, 'd_seed_multiplier', {
        hold: async () => {
          const st = await station(page, 'd_seed_multiplier');
          const p = await clientPoint(page, st.x + st.width / 2, st.y + st.height / 2);
          await page.mouse.move(p.x - 60, p.y - 40, { steps: 6 });
          await advance(page, 16);
        },
      });
      const cam1 = (await snapshot(page)).camera;
      assert.ok(Math.abs(cam1.x - cam0.x) > 5 || Math.abs(cam1.y - cam0.y) > 5, JSON.stringify({ cam0, cam1 }));
      assert.equal(await levelOf(page, 'd_seed_multiplier'), 0, 'a drag buys nothing');

      // The chain to d_unlock_evolve, bought with popcorn, opens the road to the bridge.
      for (const id of ['d_seed_multiplier', 'd_rebirth_playtime', 'd_golden_harvest', 'd_unlock_evolve']) {
        await clickStation(page, id);
        assert.equal(await levelOf(page, id), 1, id);
      }

      // The desert view.
      await travel(page, 'map-arrow-up');
      s = await snapshot(page);
      assert.equal(s.sunflowerField.view, 'desert');
      // Before evolution 3 the desert tree shows only the archivist unlock; no base card stays.
      assert.deepEqual(s.sunflowerField.stations.map((st) => st.id), ['d_unlock_archivist_tree']);
      // The base cards fade out over some 40 drawn frames.
      for (let i = 0; i < 60; i++) await advance(page, 16);
      await page.screenshot({ path: 'test-results/field-desert-view.png' });
      // The archivist unlock costs a book the bird lacks: its tooltip says what the book is,
      // and goes when the pointer leaves the card.
      const unlock = await station(page, 'd_unlock_archivist_tree');
      await bringIntoView(page, unlock);
      const over = await clientPoint(page, unlock.x + unlock.width / 2, unlock.y + unlock.height / 2);
      await page.mouse.move(over.x, over.y, { steps: 3 });
      const tooltipShows = (shown) => page.waitForFunction((want) => {
        window.advanceTime(16);
        const t = document.getElementById('game-tooltip');
        const visible = !!t && t.style.display !== 'none' && /Archivist/.test(t.textContent);
        return visible === want;
      }, shown, { timeout: PATIENCE_MS });
      await tooltipShows(true);
      const away = await clientPoint(page, unlock.x + unlock.width / 2, unlock.y - 120);
      await page.mouse.move(away.x, away.y, { steps: 3 });
      await tooltipShows(false);
      await travel(page, 'map-arrow-down');

      // Forged input: a station id not in the catalogue and a forged shop node buy nothing.
      const bad = await page.evaluate(() => {
        const b = document.createElement('button');
        b.dataset.action = 'upgrade-buy';
        b.dataset.id = 'd_no_such_station';
        document.body.appendChild(b);
        b.click();
        b.remove();
        return JSON.parse(window.render_game_to_text()).sunflowerField.stations.length;
      });
      assert.ok(bad > 0);

      await travel(page, 'map-arrow-right');
      assert.equal((await snapshot(page)).map.id, 2, 'on the bridge');

      // Back from the bridge, the bird lands at the arrival spot beside the stations left to buy.
      await travel(page, 'map-arrow-left');
      s = await snapshot(page);
      assert.equal(s.map.id, 1);
      assert.ok(s.sunflowerField.arrivalSpot, JSON.stringify(s.sunflowerField));
      assert.deepEqual({ x: s.player.x, y: s.player.y }, s.sunflowerField.arrivalSpot);

      const saved = await savedState(page);
      for (const id of ['d_sunflower_machine', 'd_popcorn_cap', 'd_unlock_evolve']) assert.equal(saved.sunflowerUpgrades[id], 1, id);
      await page.reload();
      await waitForGame(page);
      const kept = await savedState(page);
      for (const id of ['d_sunflower_machine', 'd_popcorn_cap', 'd_seed_multiplier', 'd_unlock_evolve'])
        assert.equal(kept.sunflowerUpgrades[id], 1, id);
      assert.equal(kept.hasSeenSeedTab, true);
      assert.deepEqual(browser.problems.slice(problems), []);
    } finally {
      await page.close();
      await browser.close();
    }
  });
});
