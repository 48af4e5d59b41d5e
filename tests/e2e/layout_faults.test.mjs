// What a player must click stays in view, as a new player meets it in Chromium: the castle's
// monster with its bar and feed button inside the game area at 1280 x 720 (measured on what
// the canvas draws, against the shop panel's edge); a short tap on an emulated phone in each
// movement mode (the keys: the bird stays; cursor and click: it walks there); and the phone's
// shop, landscape and portrait, showing at least three whole upgrade cards.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const results = path.join(root, 'test-results');
mkdirSync(results, { recursive: true });

// A phone as its browser reports itself: touch, a small viewport and a phone's user agent.
const PHONE_AGENT = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0 Mobile Safari/537.36';
const phone = (width, height) => ({
  viewport: { width, height }, isMobile: true, hasTouch: true, deviceScaleFactor: 2, userAgent: PHONE_AGENT,
});

let server;
before(async () => {
  server = await startServer();
});
after(() => server?.close());

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));

async function openGame(browser, save) {
  const page = await browser.context.newPage();
  await stageStorage(page, save ? { qwib_save: save } : {});
  await page.goto(server.url);
  await waitForGame(page);
  await page.evaluate(() => window.advanceTime(1500));  // the HUD and the shop show the loaded state
  return page;
}

async function pressArrow(page, id) {
  await page.evaluate((arrowId) => {
    document.getElementById(arrowId).dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
  }, id);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null, {
    timeout: PATIENCE_MS,
  });
}

// Two drawn frames after the last change: what the screenshot shows is what was measured.
const frames = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));

describe('the castle at 1280 x 720', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ device: { viewport: { width: 1280, height: 720 } } });
  });
  after(async () => browser?.close());

  test('the monster, its SATISFACTION bar and HOLD TO FEED lie inside the game area, clear of the shop', async () => {
    const page = await browser.context.newPage();
    // Records, in page pixels, the box of every monster frame and of the texts of its bar and button.
    await page.addInitScript(() => {
      const boxes = {};
      const toPage = (ctx, x0, y0, x1, y1) => {
        const m = ctx.getTransform();
        const r = ctx.canvas.getBoundingClientRect();
        const sx = r.width / ctx.canvas.width, sy = r.height / ctx.canvas.height;
        const xs = [x0, x1].map((x) => x * m.a + m.e), ys = [y0, y1].map((y) => y * m.d + m.f);
        return { left: r.left + Math.min(...xs) * sx, right: r.left + Math.max(...xs) * sx,
          top: r.top + Math.min(...ys) * sy, bottom: r.top + Math.max(...ys) * sy };
      };
      const proto = CanvasRenderingContext2D.prototype;
      const drawImage = proto.drawImage;
      proto.drawImage = function (img, ...a) {
        if (img instanceof HTMLImageElement && /\/monster-[a-z0-9]+\.png/.test(img.src) && a.length === 8) {
          boxes.monster = toPage(this, a[4], a[5], a[4] + a[6], a[5] + a[7]);
        }
        return drawImage.call(this, img, ...a);
      };
      const fillText = proto.fillText;
      proto.fillText = function (text, x, y, ...rest) {
        const key = /^SATISFACTION/.test(text) ? 'bar' : text === 'HOLD TO FEED' ? 'button' : null;
        if (key) {
          const w = Math.min(this.measureText(text).width, rest[0] ?? Infinity);
          boxes[key] = toPage(this, x - w / 2, y - 6, x + w / 2, y + 6);
        }
        return fillText.call(this, text, x, y, ...rest);
      };
      window.qwibDrawnBoxes = boxes;
    });
    await stageStorage(page, { qwib_save: {
      saveVersion: 14, resources: { popcorn: 5000000 }, rebirthCount: 1, hasUnlockedEvolve: true,
      hasEnteredDungeon: true, hasTalkedToMonster: true,
    } });
    await page.goto(server.url);
    await waitForGame(page);
    for (let i = 0; i < 3; i += 1) await pressArrow(page, 'map-arrow-right');
    assert.equal((await snapshot(page)).map.id, 3);
    await page.waitForFunction(() => ['monster', 'bar', 'button'].every((k) => window.qwibDrawnBoxes[k]), null,
      { timeout: PATIENCE_MS });
    await frames(page);
    const m = await page.evaluate(() => ({
      boxes: window.qwibDrawnBoxes,
      area: document.getElementById('game-area').getBoundingClientRect().toJSON(),
      shopLeft: document.getElementById('ui-panel').getBoundingClientRect().left,
    }));
    await page.screenshot({ path: path.join(results, 'castle-1280x720.png') });
    assert.ok(m.shopLeft < 1280 && m.shopLeft >= m.area.right - 1, JSON.stringify(m));
    for (const [what, box] of Object.entries(m.boxes)) {
      const inside = box.left >= m.area.left && box.top >= m.area.top && box.bottom <= m.area.bottom &&
        box.right <= m.shopLeft;
      assert.ok(inside, `${what} ${JSON.stringify(box)} outside ${JSON.stringify(m.area)} (shop at ${m.shopLeft})`);
    }

    // A press where HOLD TO FEED is drawn feeds the monster.
    const b = m.boxes.button;
    await page.mouse.move((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    await page.mouse.down();
    await page.evaluate(() => window.advanceTime(1000));
    await page.mouse.up();
    assert.ok((await savedState(page)).monsterPopcornFed > 0);
    await page.close();
  });
});

describe('a tap on a phone', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ device: phone(844, 390) });
  });
  after(async () => browser?.close());

  // The new game's own mode first, then the two others as the settings store them.
  for (const c of [{ mode: null, walks: false }, { mode: 'cursor', walks: true }, { mode: 'click', walks: true }]) {
    const name = c.mode ?? 'a new game (wasd)';
    test(`${name}: a short tap on the meadow ${c.walks ? 'walks the bird there' : 'leaves the bird where it is'}`, async () => {
      const page = await openGame(browser, c.mode ? { saveVersion: 14, resources: { popcorn: 0 }, settings: { movementMode: c.mode } } : null);
      const start = await snapshot(page);
      assert.equal(start.modes.movementMode, c.mode ?? 'wasd');
      assert.ok(await page.evaluate(() => document.body.classList.contains('is-mobile')));
      // A free spot of the map a little right of and below the bird, and the world point under it.
      const spot = await page.evaluate(({ camera, player }) => {
        const canvas = document.getElementById('game-canvas');
        const r = canvas.getBoundingClientRect();
        // One logical pixel per canvas pixel on a phone (no desktop scale).
        const perPixel = r.width / canvas.width * camera.zoom;
        const x = r.left + (player.x - camera.x) * perPixel + 140;
        const y = r.top + (player.y - camera.y) * perPixel + 50;
        return { x, y, free: document.elementFromPoint(x, y) === canvas,
          world: { x: camera.x + (x - r.left) / perPixel, y: camera.y + (y - r.top) / perPixel } };
      }, start);
      assert.ok(spot.free, JSON.stringify(spot));
      await page.touchscreen.tap(spot.x, spot.y);
      await page.waitForFunction(() => !document.getElementById('joystick-base') ||
        getComputedStyle(document.getElementById('joystick-base')).display === 'none', null, { timeout: PATIENCE_MS });
      const moved = await page.evaluate(() => JSON.parse(window.advanceTime(4000)).player);
      await frames(page);
      await page.screenshot({ path: path.join(results, `phone-tap-${c.mode ?? 'wasd'}-844x390.png`) });
      if (c.walks) {
        assert.ok(Math.hypot(moved.x - spot.world.x, moved.y - spot.world.y) < 20,
          `${JSON.stringify(moved)} is not at ${JSON.stringify(spot.world)}`);
      } else {
        assert.ok(Math.hypot(moved.x - start.player.x, moved.y - start.player.y) < 1,
          `${JSON.stringify(moved)} left ${JSON.stringify(start.player)}`);
      }
      await page.close();
    });
  }
});

for (const [width, height] of [[844, 390], [390, 844]]) {
  describe(`the phone's shop at ${width} x ${height}`, () => {
    let browser;
    before(async () => {
      browser = await launchBrowser({ device: phone(width, height) });
    });
    after(async () => browser?.close());

    test('a new player sees at least three whole upgrade cards', async () => {
      const page = await openGame(browser, null);
      await page.waitForFunction(() => document.querySelectorAll('#tab-content .upgrade-node').length >= 3, null,
        { timeout: PATIENCE_MS });
      await frames(page);
      const shop = await page.evaluate(() => {
        const list = document.getElementById('tab-content').getBoundingClientRect();
        const inView = (r) => r.top >= Math.max(0, list.top) - 0.5 && r.bottom <= Math.min(innerHeight, list.bottom) + 0.5 &&
          r.left >= -0.5 && r.right <= innerWidth + 0.5;
        const cards = [...document.querySelectorAll('#tab-content .upgrade-node')].map((n) => n.getBoundingClientRect());
        return { whole: cards.filter(inView).length, cards: cards.length, list: list.toJSON(),
          hint: document.getElementById('onboarding-controls-hint')?.closest('#ui-panel') ? 'in the shop' : 'not in the shop' };
      });
      await page.screenshot({ path: path.join(results, `phone-shop-${width}x${height}.png`) });
      assert.equal(shop.hint, 'not in the shop');
      assert.ok(shop.whole >= 3, JSON.stringify(shop));
      await page.close();
    });
  });
}
