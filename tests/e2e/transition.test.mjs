// The slide between maps in Chromium: the old frame's picture and the canvas both
// run their slide animation to its end (animationend, never animationcancel), and
// the picture is removed only after that, on a first visit (whose map is built
// during the change) as on the tree-view slide, on a wide window and a phone.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, startServer, waitForGame } from './harness.mjs';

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

const ROAD_OPEN = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
  sunflowerUpgrades: { d_unlock_desert_tree: 1 },
  // Past the desert's meadow dialogue, which hides the arrows until it is seen.
  hasSeenDesertMapIntro: true,
};

// Records the animation events of the game area and when the picture goes, then
// presses the arrow; resolves once the transition is over.
async function slideAndRecord(page, arrowId) {
  await page.evaluate((id) => {
    const log = [];
    window.slideLog = log;
    const at = () => performance.now();
    for (const type of ['animationstart', 'animationend', 'animationcancel']) {
      document.addEventListener(type, (e) => log.push({ type, id: e.target.id, name: e.animationName, at: at() }), true);
    }
    new MutationObserver((changes) => {
      for (const change of changes) {
        for (const node of change.removedNodes) if (node.id) log.push({ type: 'removed', id: node.id, at: at() });
      }
    }).observe(document.getElementById('game-area'), { childList: true });
    document.getElementById(id).dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
  }, arrowId);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
    { timeout: PATIENCE_MS });
  return page.evaluate(() => window.slideLog);
}

function assertFullSlide(log, { out, into }) {
  const find = (type, id) => log.find((e) => e.type === type && e.id === id);
  // The slide's own animations are never cut (an arrow's pulse ends as the arrows hide).
  const slide = (e) => e.id === 'game-canvas' || e.id === 'map-transition-snapshot';
  assert.deepEqual(log.filter((e) => e.type === 'animationcancel' && slide(e)), [], JSON.stringify(log));
  const canvasStart = find('animationstart', 'game-canvas');
  const canvasEnd = find('animationend', 'game-canvas');
  const pictureEnd = find('animationend', 'map-transition-snapshot');
  const removed = find('removed', 'map-transition-snapshot');
  assert.ok(canvasStart && canvasEnd && pictureEnd && removed, JSON.stringify(log));
  assert.equal(canvasStart.name, into);
  assert.equal(canvasEnd.name, into);
  assert.equal(pictureEnd.name, out);
  assert.ok(removed.at >= canvasEnd.at && removed.at >= pictureEnd.at, JSON.stringify(log));
}

describe('the slide between maps', () => {
  const sizes = [{ name: '1280 x 720', width: 1280, height: 720 }, { name: 'a phone', width: 390, height: 844 }];
  for (const size of sizes) {
    test(`on ${size.name} the slide and the tree-view slide run their full course`, async () => {
      const page = await browser.context.newPage();
      await page.setViewportSize({ width: size.width, height: size.height });
      await page.addInitScript((s) => localStorage.setItem('qwib_save', JSON.stringify(s)), ROAD_OPEN);
      await page.goto(server.url);
      await waitForGame(page);
      const problems = browser.problems.length;

      // The first visit to the sunflower field builds its world-sized background.
      const toField = await slideAndRecord(page, 'map-arrow-right');
      assertFullSlide(toField, { out: 'map-out-left', into: 'map-in-right' });
      const field = JSON.parse(await page.evaluate(() => window.render_game_to_text()));
      assert.equal(field.map.id, 1);

      const upTheTree = await slideAndRecord(page, 'map-arrow-up');
      assertFullSlide(upTheTree, { out: 'map-out-down', into: 'map-in-top' });
      assert.deepEqual(browser.problems.slice(problems), []);
      await page.close();
    });
  }
});
