// The echo tree in Chromium: a save with the archivist branch and the whole echo tree bought
// walks from the meadow through the desert meadow onto the echo field (three mushrooms, the
// grove trees), then right into the archivist view of the sunflower field, where every echo
// station stands at its place and every pipe between them is drawn. The render fixture draws
// the whole field with two spawn effects playing. Screenshots go to test-results/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  distDir, drawUntilLoaded, launchBrowser, PATIENCE_MS, pressArrow, stageStorage, startServer, waitForGame,
} from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const results = path.resolve(here, '../../test-results');
let server;
let browser;

before(async () => {
  server = await startServer({
    '/e2e/render': path.resolve(distDir, '../e2e/render'),
    '/e2e/render/assets': path.join(distDir, 'assets'),
  });
  browser = await launchBrowser();
  mkdirSync(results, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// Every archivist station, its key and its top-left corner and size.
const E = [
  ['E0', 'd_archivist_popcorn_echo', 420, 556], ['E1', 'd_archivist_auric_reqwib', 700, 556],
  ['E2', 'd_archivist_golden_ascension', 700, 396], ['E3', 'd_archivist_echo_chance', 980, 556],
  ['E4', 'd_archivist_echo_value_milestones', 1260, 556], ['E5', 'd_archivist_echo_capacity_expansion', 1260, 396],
].map(([key, id, x, y]) => ({ key, id, x, y, width: 230, height: 104 }));
const TREE = [
  ['R1', 'd_archivist_echo_near_response', 700, 712], ['R2', 'd_archivist_echo_duet', 980, 712],
  ['R3', 'd_archivist_echo_tuning', 1260, 712], ['R4', 'd_archivist_echo_trail', 1540, 712],
  ['R5', 'd_archivist_echo_chord', 1820, 712], ['R6', 'd_archivist_echo_harvest', 2100, 712],
  ['A1', 'd_archivist_echo_mycelium', 980, 872], ['A2', 'd_archivist_echo_meeting', 1260, 872],
  ['A3', 'd_archivist_echo_network', 1540, 872], ['A4', 'd_archivist_echo_roots', 1820, 872],
  ['A5', 'd_archivist_echo_coordination', 2100, 872], ['A6', 'd_archivist_echo_route', 2380, 872],
  ['V1', 'd_archivist_echo_flock_memory', 980, 392], ['V2', 'd_archivist_echo_golden_memory', 1260, 232],
  ['V3', 'd_archivist_echo_veil', 1540, 72], ['V4', 'd_archivist_echo_knowledge', 1540, 232],
  ['V5', 'd_archivist_echo_ancient_roots', 1820, 232], ['V6', 'd_archivist_echo_deep_memory', 2100, 232],
  ['F1', 'd_archivist_echo_resonant_grove', 2370, 712], ['F2', 'd_archivist_echo_forever', 2650, 712],
].map(([key, id, x, y]) => ({ key, id, x, y, width: key[0] === 'F' ? 250 : 230, height: 112 }));
const STATIONS = [...E, ...TREE];
const byKey = Object.fromEntries(STATIONS.map((s) => [s.key, s.id]));
// Every parent-child pair of the archivist view with a pipe (Flock Memory and F2 stay unjoined).
const PIPES = [
  'E0>E1', 'E0>E2', 'E1>E3', 'E3>E4', 'E3>E5',
  'E0>R1', 'R1>R2', 'R2>R3', 'E3>R3', 'R3>R4', 'R4>R5', 'R5>R6', 'E4>R6',
  'R1>A1', 'A1>A2', 'A2>A3', 'A3>A4', 'A4>A5', 'A5>A6',
  'E1>V1', 'V1>V2', 'V2>V3', 'V2>V4', 'V4>V5', 'V5>V6', 'V3>V6',
  'R6>F1', 'A6>F1', 'F1>F2',
].map((pair) => pair.split('>').map((k) => byKey[k]).join('>'));

const SAVE = {
  saveVersion: 14,
  resources: { popcorn: 1e6, echoPopcorn: 0, goldenFeathers: 100 },
  rebirthCount: 3,
  evolutionCount: 6,
  hasUnlockedEvolve: true,
  hasUnlockedDesertMap: true,
  hasSeenDesertMapIntro: true,
  desertMapTutorialStage: 'complete',
  hasSeenEchoFieldIntro: true,
  sunflowerUpgrades: Object.fromEntries(
    ['d_unlock_desert_tree', 'd_unlock_archivist_tree', ...STATIONS.map((s) => s.id)].map((id) => [id, 1])),
};

describe('the echo tree', () => {
  test('the echo field shows its mushrooms and grove; the archivist view every echo station and pipe', async () => {
    const page = await browser.context.newPage();
    try {
      await page.setViewportSize({ width: 1280, height: 720 });
      await stageStorage(page, { qwib_save: SAVE });
      await page.goto(server.url);
      await waitForGame(page);
      const problems = browser.problems.length;

      await pressArrow(page, 'map-arrow-up');
      assert.equal((await advance(page, 0)).map.id, 9);
      await pressArrow(page, 'map-arrow-up');
      let s = await advance(page, 16);
      assert.equal(s.map.id, 30);
      assert.deepEqual(s.echoFieldScene.mushrooms, [[480, 460], [1120, 460], [800, 820]]);
      assert.equal(s.echoFieldScene.groveTrees, true);
      // The wheel zooms out until the grove trees at the field's corners are in view; the
      // easing runs on frame time, so the zoom is waited for until it rests on a level.
      const box = await page.locator('#game-canvas').boundingBox();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      await page.mouse.wheel(0, 400);
      await page.waitForFunction((before) => {
        const z = JSON.parse(window.render_game_to_text()).camera.zoom;
        const resting = z < before && Math.abs(z * 10 - Math.round(z * 10)) < 1e-9 && z === window.echoLastZoom;
        window.echoLastZoom = z;
        return resting;
      }, s.camera.zoom, { timeout: PATIENCE_MS, polling: 200 });
      for (let i = 0; i < 30; i++) await advance(page, 16);
      await page.screenshot({ path: path.join(results, 'echo-field-grove.png') });

      await pressArrow(page, 'map-arrow-right');
      s = await advance(page, 0);
      assert.equal(s.map.id, 1);
      assert.equal(s.sunflowerField.view, 'archivist');
      const shown = Object.fromEntries(s.sunflowerField.stations.map((st) => [st.id, st]));
      for (const want of STATIONS) {
        const st = shown[want.id];
        assert.ok(st, `${want.key} (${want.id}) is shown`);
        assert.deepEqual([st.x, st.y, st.width, st.height], [want.x, want.y, want.width, want.height], want.key);
      }
      assert.equal(s.sunflowerField.stations.length, STATIONS.length, 'nothing else stands in the view');
      const pipes = s.sunflowerField.pipes.map((p) => `${p.parent}>${p.child}`).sort();
      assert.deepEqual(pipes, [...PIPES].sort());
      for (const p of s.sunflowerField.pipes) {
        for (let i = 1; i < p.points.length; i++) {
          const [a, b] = [p.points[i - 1], p.points[i]];
          assert.ok(a[0] === b[0] || a[1] === b[1], `${p.parent}>${p.child} bends at a right angle`);
        }
      }
      // The cards fade in over some 40 drawn frames.
      for (let i = 0; i < 60; i++) await advance(page, 16);
      await page.screenshot({ path: path.join(results, 'echo-archivist-view.png') });
      assert.deepEqual(browser.problems.slice(problems), []);
    } finally {
      await page.close();
    }
  });

  test('the echo field drawn whole: ground, collectors, grove trees and spawn effects', async () => {
    const page = await browser.context.newPage();
    try {
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.goto(`${server.url}e2e/render/`);
      await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null,
        { timeout: PATIENCE_MS });
      assert.equal(JSON.parse(await page.evaluate(() => window.fixture.report())).error, '');
      await drawUntilLoaded(page, 'echo-field');
      await page.evaluate(() => window.fixture.drawScene('echo-field', false));
      // The effect's own violet (#a43be9 under the field's darkness) where the first one plays
      // (field 640, 560 at zoom 0.6): bluer than anything else on the field.
      const purple = await page.evaluate(() => {
        const ctx = document.getElementById('scene').getContext('2d');
        const x0 = Math.round((640 - (1600 - 1280 / 0.6) / 2) * 0.6), y0 = Math.round(560 * 0.6);
        const d = ctx.getImageData(x0 - 20, y0 - 20, 40, 40).data;
        let n = 0;
        for (let i = 0; i < d.length; i += 4) if (d[i + 2] - d[i] > 40 && d[i + 1] < 60) n++;
        return n;
      });
      await page.locator('#scene').screenshot({ path: path.join(results, 'echo-field-spawns.png') });
      assert.ok(purple > 0, 'the spawn effect is drawn');
    } finally {
      await page.close();
    }
  });
});
