// The world in Chromium: the arrows carry the bird from the meadow to the castle,
// arriving where each map receives it, the camera follows the bird, the wheel
// zooms by levels with easing, each map chooses its music, and solid map
// objects stop the bird.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { animationFrames, launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from './harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

// (A stored save is recognised by its resources.)
const ROAD_OPEN = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
};

async function openGame(page, save) {
  // The save is in place before the page's scripts run.
  if (save) await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await waitForGame(page);
}

const snapshot = (page) => page.evaluate(() => JSON.parse(window.advanceTime(0)));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// Presses an arrow and reads the game in the same task, before any tick runs.
async function pressArrow(page, id) {
  const result = await page.evaluate((arrowId) => {
    const arrow = document.getElementById(arrowId);
    arrow.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
    return JSON.parse(window.render_game_to_text());
  }, id);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null, {
    timeout: PATIENCE_MS,
  });
  return result;
}

describe('travel, the camera and collisions', () => {
  test('the arrows lead from the meadow to the castle, each map with its arrival point and music', async () => {
    const page = await browser.context.newPage();
    const problems = browser.problems.length;
    await openGame(page, ROAD_OPEN);
    assert.equal((await snapshot(page)).map.id, 0);
    assert.equal(await page.evaluate(() => window.game.musicTrack), 'general');

    const field = await pressArrow(page, 'map-arrow-right');
    assert.equal(field.map.id, 1);
    assert.equal(field.modes.isTransitioning, true);
    assert.deepEqual([field.player.x, field.player.y], [60, 650]);
    assert.equal(await page.evaluate(() => window.game.musicTrack), 'general');

    const bridge = await pressArrow(page, 'map-arrow-right');
    assert.equal(bridge.map.id, 2);
    assert.deepEqual([bridge.player.x, bridge.player.y], [420, 600]);
    assert.equal(await page.evaluate(() => window.game.musicTrack), 'bridge');

    const castle = await pressArrow(page, 'map-arrow-right');
    assert.equal(castle.map.id, 3);
    assert.equal(castle.map.name, 'Castle');
    assert.deepEqual([castle.player.x, castle.player.y], [400, 664]);
    assert.equal(await page.evaluate(() => window.game.musicTrack), 'castle');
    // The castle's camera holds its stage: the anchor (640, 576) stays in view, moved off centre only as far
    // as the monster's panel needs to clear the shop (tests/e2e/layout_faults.test.mjs measures the panel).
    const view = await snapshot(page);
    const size = await page.evaluate(() => {
      const c = document.getElementById('game-canvas');
      return { w: c.width, h: c.height };
    });
    const { x, y, zoom } = view.camera;
    assert.ok(x < 640 && 640 < x + size.w / zoom && y < 576 && 576 < y + size.h / zoom, JSON.stringify(view.camera));

    // And back: the left arrow returns to the bridge from its right side.
    const back = await pressArrow(page, 'map-arrow-left');
    assert.equal(back.map.id, 2);
    assert.equal(back.player.y, 600);
    assert.deepEqual(browser.problems.slice(problems), []);
    await page.close();
  });

  test('a locked arrow keeps the bird where it is', async () => {
    const page = await browser.context.newPage();
    await openGame(page, { saveVersion: 14, resources: { popcorn: 0 }, rebirthCount: 0 });
    // The message is a float text over the arrow for a while: read it in the task of the press.
    const { text, message } = await page.evaluate(() => {
      document.getElementById('map-arrow-right').dispatchEvent(
        new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
      return { text: JSON.parse(window.render_game_to_text()),
        message: document.querySelector('.float-text-notice')?.textContent };
    });
    assert.equal(text.map.id, 0);
    assert.equal(text.modes.isTransitioning, false);
    assert.equal(message, 'You need 1 Reqwib to travel there!');
    await page.close();
  });

  test('the camera follows the bird on the sunflower field', async () => {
    const page = await browser.context.newPage();
    await openGame(page, ROAD_OPEN);
    await pressArrow(page, 'map-arrow-right');
    const start = await snapshot(page);
    await page.keyboard.down('s');
    await page.evaluate(() => window.advanceTime(1000));
    await page.keyboard.up('s');
    // The bird glides to a stop; the drawn bird, and with it the camera, eases to its
    // place over 16 ms of frame time, however late the frames come.
    await page.evaluate(() => window.advanceTime(3000));
    const viewH = await page.evaluate(() => document.getElementById('game-canvas').height);
    const centred = (t) => Math.abs(t.camera.y + viewH / t.camera.zoom / 2 - t.player.y) < 3;
    await page.waitForFunction((h) => {
      const t = JSON.parse(window.render_game_to_text());
      return Math.abs(t.camera.y + h / t.camera.zoom / 2 - t.player.y) < 3;
    }, viewH, { timeout: PATIENCE_MS }).catch(() => {});  // the assertion below tells what is off
    const moved = await snapshot(page);
    assert.ok(moved.player.y > start.player.y + 20, `y ${start.player.y} -> ${moved.player.y}`);
    assert.ok(moved.camera.y > start.camera.y + 20, `camera ${start.camera.y} -> ${moved.camera.y}`);
    // The view is centred on the bird: camera + half the view = the bird's height.
    assert.ok(centred(moved), `${JSON.stringify(moved.camera)}, bird at ${moved.player.y}`);
    await page.close();
  });

  test('the wheel zooms by one level per notch, eased, and not on the bridge', async () => {
    const page = await browser.context.newPage();
    await openGame(page, ROAD_OPEN);
    const box = await page.evaluate(() => {
      const r = document.getElementById('game-canvas').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    await page.mouse.move(box.x, box.y);
    const before = (await snapshot(page)).camera.zoom;
    // The easing ends on a level (a tenth); it runs on frame time, so wait for it.
    const zoomSettles = (check, arg) => page.waitForFunction(check, arg, { timeout: PATIENCE_MS }).catch(() => {});
    await page.mouse.wheel(0, -100);
    await zoomSettles((b) => {
      const z = JSON.parse(window.render_game_to_text()).camera.zoom;
      return z > b && Math.abs(z * 10 - Math.round(z * 10)) < 1e-9;
    }, before);
    const zoomedIn = (await snapshot(page)).camera.zoom;
    assert.ok(zoomedIn > before, `${before} -> ${zoomedIn}`);
    assert.ok(Math.abs(zoomedIn * 10 - Math.round(zoomedIn * 10)) < 1e-9, String(zoomedIn));
    await page.mouse.wheel(0, 100);
    await zoomSettles((b) => JSON.parse(window.render_game_to_text()).camera.zoom === b, before);
    assert.equal((await snapshot(page)).camera.zoom, before);

    await pressArrow(page, 'map-arrow-right');
    await pressArrow(page, 'map-arrow-right');
    const onBridge = await snapshot(page);
    assert.equal(onBridge.map.id, 2);
    await page.mouse.move(box.x, box.y);
    await page.mouse.wheel(0, 300);
    // Input reaches the page before the next frame; an easing would show within these.
    await animationFrames(page, 20);
    assert.equal((await snapshot(page)).camera.zoom, onBridge.camera.zoom);
    await page.close();
  });
  test('the pond blocks the bird: walking into it stops at its edge', async () => {
    const page = await browser.context.newPage();
    await openGame(page, ROAD_OPEN);
    await page.keyboard.press('c');
    await page.keyboard.press('c');
    const start = await snapshot(page);
    assert.equal(start.modes.movementMode, 'click');
    const box = await page.evaluate(() => {
      const r = document.getElementById('game-canvas').getBoundingClientRect();
      return { left: r.left, top: r.top };
    });
    // The pond's water (the meadow's collision box): x 52..276, y 590..740.
    const pond = { left: 52, right: 276, top: 590, bottom: 740 };
    const toScreen = (x, y) => ({ x: box.left + (x - start.camera.x) * start.camera.zoom,
                                  y: box.top + (y - start.camera.y) * start.camera.zoom });
    const aim = toScreen(164, 665);
    await page.mouse.click(aim.x, aim.y);
    let text;
    for (let i = 0; i < 40; i++) {
      text = await advance(page, 200);
      // The bird's feet box (16 x 10) never overlaps the water.
      const { x, y } = text.player;
      const inside = x + 8 > pond.left && x - 8 < pond.right && y > pond.top && y - 10 < pond.bottom;
      assert.ok(!inside, `in the pond at ${x}, ${y}`);
    }
    const gap = Math.max(pond.left - text.player.x, text.player.x - pond.right, pond.top - text.player.y, 0);
    assert.ok(gap < 24, `stopped ${gap} px from the pond at ${text.player.x}, ${text.player.y}`);
    await page.close();
  });
});

// Every map of the road, reached by its arrows: the bird's drawn box where it arrives (its body
// above the feet and the shadow below) and the arrows shown, at each supported size.
const ALL_OPEN = {
  ...ROAD_OPEN,
  evolutionCount: 3,
  expedition: { unlocked: true },
  hasUnlockedDesertMap: true,
  hasSeenDesertMapIntro: true,
  sunflowerUpgrades: { d_unlock_desert_tree: 1 },
};
// [arrow, map reached, whether the arrival point is fixed (vertical pairs keep the bird's place)]
const ROUTE = [
  ['map-arrow-right', 1, true], ['map-arrow-right', 2, true], ['map-arrow-right', 3, true],
  ['map-arrow-left', 2, true], ['map-arrow-left', 1, true], ['map-arrow-left', 0, true],
  ['map-arrow-left', 4, true], ['map-arrow-left', 5, true], ['map-arrow-right', 4, true],
  ['map-arrow-right', 0, true], ['map-arrow-up', 9, false], ['map-arrow-left', 4, true],
  ['map-arrow-right', 9, true], ['map-arrow-right', 1, true], ['map-arrow-left', 9, true],
];
// Desktop, full HD, a phone held both ways, the desktop window's smallest size and a small phone.
const SIZES = [[1280, 720], [1920, 1080], [844, 390], [390, 844], [960, 540], [360, 640]];

// The shown arrows and the bird's drawn box, in page pixels.
async function layout(page) {
  return page.evaluate(() => {
    const { player, camera, map } = JSON.parse(window.render_game_to_text());
    const canvas = document.getElementById('game-canvas').getBoundingClientRect();
    const z = camera.zoom;
    const x = canvas.left + (player.x - camera.x) * z, y = canvas.top + (player.y - camera.y) * z;
    const arrows = [...document.querySelectorAll('.map-arrow')]
      .filter((a) => getComputedStyle(a).display !== 'none' && a.getClientRects().length > 0)
      .map((a) => {
        const r = a.getBoundingClientRect();
        return { id: a.id, left: r.left, top: r.top, right: r.right, bottom: r.bottom };
      });
    return { map: map.id, bird: { left: x - 40 * z, right: x + 40 * z, top: y - 54 * z, bottom: y + 14 * z }, arrows };
  });
}

const overlaps = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

function assertClear(view, where, checkBird = true) {
  for (const [i, a] of view.arrows.entries()) {
    if (checkBird) assert.ok(!overlaps(a, view.bird), `${where}: ${a.id} covers the bird ${JSON.stringify([a, view.bird])}`);
    for (const b of view.arrows.slice(i + 1)) {
      assert.ok(!overlaps(a, b), `${where}: ${a.id} and ${b.id} overlap ${JSON.stringify([a, b])}`);
    }
  }
}

describe('the edge arrows', () => {
  for (const [width, height] of SIZES) {
    test(`at ${width} x ${height} they cover neither each other nor the bird where it arrives`, async () => {
      const page = await browser.context.newPage();
      await page.setViewportSize({ width, height });
      // A new game: both side arrows of the meadow locked, the bird where it starts.
      await openGame(page, { saveVersion: 14, resources: { popcorn: 0 } });
      const start = await layout(page);
      assert.equal(start.arrows.length, 2, JSON.stringify(start.arrows));
      assertClear(start, 'a new game');
      await page.close();

      const road = await browser.context.newPage();
      await road.setViewportSize({ width, height });
      // Closed whatever happens: a game left open would hold the saves of the next test's page.
      try {
        await openGame(road, ALL_OPEN);
        for (const [arrow, target, fixed] of ROUTE) {
          await pressArrow(road, arrow);
          const view = await layout(road);
          assert.equal(view.map, target, `${arrow} leads to map ${target}`);
          assert.ok(view.arrows.length > 0, `map ${target} shows its arrows`);
          assertClear(view, `map ${target} by ${arrow}`, fixed);
        }
      } finally {
        await road.close();
      }
    });
  }
});
