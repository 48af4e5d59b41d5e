// The pigeon's hat in the game page, in Chromium from prepared saves: the worn hat is drawn over the
// bird's head standing, flying over the meadow and walking the bridge; a tinted beany comes from its turned copy; a
// locked hat that the save says is worn is not drawn and its id stays in the save; a bridge crossing
// is timed into the hat record, and the record decides whether the bunny is worn. The page's own
// drawImage calls are watched (hat_draws.mjs).
// Screenshots go to test-results/hats/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  forceSave, launchBrowser, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';
import { assertOnHead, takeBirds, watchDraws } from './hat_draws.mjs';

const SHOTS = 'test-results/hats';
let server;

before(async () => {
  server = await startServer();
  mkdirSync(SHOTS, { recursive: true });
});
after(() => server?.close());

const saveWearing = (hatId, extra = {}) => ({
  saveVersion: 14, evolutionCount: 1, rebirthCount: 1, hasUnlockedEvolve: true,
  ...extra,
  player: { customization: { equippedHatId: hatId, ...(extra.customization ?? {}) } },
});

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

async function openGame(own, save, { clock = false } = {}) {
  const page = await own.context.newPage();
  await page.addInitScript(watchDraws);
  if (clock) await page.clock.install();
  await page.setViewportSize({ width: 1280, height: 720 });
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url + '?seed=5');
  await waitForGame(page);
  await page.evaluate(() => { window.__watchHats = true; });
  return page;
}

describe('hats in the game page', () => {
  test('the worn cap sits on the head standing and flying', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, saveWearing('regular-cap'));
      const rows = new Map();
      const keep = (birds) => { for (const b of birds) if (!rows.has(b.row)) rows.set(b.row, b); };
      await advance(page, 200);
      keep(await takeBirds(page));
      assert.ok(rows.has(0), 'the idle row was drawn');
      await page.screenshot({ path: `${SHOTS}/idle.png` });
      // Moving on the meadow the bird takes to the air: the flight row.
      await page.keyboard.down('d');
      for (let i = 0; i < 20 && !rows.has(3); i++) {
        await advance(page, 50);
        keep(await takeBirds(page));
      }
      await page.keyboard.up('d');
      // (The walk row is drawn on the bridge, where the bird never flies: the crossing below; every
      // row and frame of every hat is drawn by the render fixture: hats_fixture.test.mjs.)
      assert.ok(rows.has(3), `the flight row was drawn: rows ${[...rows.keys()]}`);
      for (const [row, bird] of rows) assertOnHead(bird, `row ${row}`);
      assert.equal(rows.get(0).hat.source, 'hats.png', 'hue 0: straight from the sheet');
    } finally {
      await own.close();
    }
  });

  test('a tinted beany comes from its turned copy and looks unlike the plain one', async () => {
    const own = await launchBrowser();
    try {
      const hatPixels = async (hue) => {
        const page = await openGame(own, saveWearing('beany', {
          customization: { hatCustomizations: { beany: { hue, saturation: 100, brightness: 100 } } },
        }));
        await advance(page, 200);
        const bird = (await takeBirds(page)).at(-1);
        assertOnHead(bird, `beany at hue ${hue}`);
        await page.screenshot({ path: `${SHOTS}/beany-${hue}.png` });
        // The drawn hat's box, read back from the canvas.
        const px = await page.evaluate(({ x, y, w }) => Array.from(
          document.getElementById('game-canvas').getContext('2d')
            .getImageData(Math.round(x - w / 2), Math.round(y - w / 2), Math.round(w), Math.round(w)).data,
        ), bird.hat);
        await page.close();
        return { source: bird.hat.source, px };
      };
      const plain = await hatPixels(0);
      const tinted = await hatPixels(200);
      assert.equal(plain.source, 'hats.png');
      assert.equal(tinted.source, 'HTMLCanvasElement', 'the turned copy');
      const differing = plain.px.filter((v, i) => Math.abs(v - tinted.px[i]) > 24).length;
      assert.ok(differing > 60, `only ${differing} channels differ`);
    } finally {
      await own.close();
    }
  });

  test('a locked hat the save wears is not drawn, and its id stays in the save', async () => {
    const own = await launchBrowser();
    try {
      const page = await openGame(own, saveWearing('holy'));
      await advance(page, 300);
      const birds = await takeBirds(page);
      assert.ok(birds.length > 0, 'the bird was drawn');
      assert.ok(birds.every((b) => !b.hat), 'no hat over a bird');
      await forceSave(page);
      assert.equal((await savedState(page)).player.customization.equippedHatId, 'holy');
      await page.screenshot({ path: `${SHOTS}/locked-holy.png` });
    } finally {
      await own.close();
    }
  });

  test('a bridge crossing is timed into the hat record, which decides the bunny', async () => {
    const own = await launchBrowser();
    try {
      // The record of an earlier crossing: 2.9 s wears the bunny, 3.1 s does not.
      for (const [best, worn] of [[2900, true], [3100, false]]) {
        const page = await openGame(own, saveWearing('bunny', { hatUnlockProgress: { bestBridgeCrossingMs: best } }));
        await advance(page, 200);
        const birds = await takeBirds(page);
        assert.equal(birds.at(-1).hat !== null, worn, `best ${best} ms`);
        await page.close();
      }

      // A crossing played: the bird runs the bridge end to end on the page's own frames, whose clock
      // is the one the crossing is timed by.
      const page = await openGame(own, saveWearing('regular-cap'), { clock: true });
      const walked = new Map();
      const keep = (birds) => { for (const b of birds) if (b.hat && !walked.has(b.row)) walked.set(b.row, b); };
      await pressArrow(page, 'map-arrow-right');
      await pressArrow(page, 'map-arrow-right');
      await pauseClock(page);
      let s = await advance(page, 100);
      assert.equal(s.map.id, 2, 'the bridge');
      // Back to the left end first, then all the way right.
      await page.keyboard.down('a');
      for (let i = 0; i < 100 && s.player.x > 120; i++) {
        await page.clock.runFor(200);
        s = JSON.parse(await page.evaluate(() => window.render_game_to_text()));
      }
      await page.keyboard.up('a');
      assert.ok(s.player.x <= 120, `at the left end: x ${s.player.x}`);
      const width = s.map.worldWidth;
      const edge = Math.min(160, Math.max(96, Math.round(0.08 * width)));
      // Each end of the timed stretch is seen within one 100 ms step of the page's clock.
      let leftAt = null, endAt = null;
      await page.keyboard.down('d');
      for (let i = 0; i < 600 && endAt === null; i++) {
        await page.clock.runFor(100);
        s = JSON.parse(await page.evaluate(() => window.render_game_to_text()));
        const now = await page.evaluate(() => performance.now());
        if (leftAt === null && s.player.x > edge) leftAt = now;
        if (s.player.x >= width - edge) endAt = now;
        if (i % 20 === 0) keep(await takeBirds(page)); else await takeBirds(page);
      }
      await page.keyboard.up('d');
      assert.ok(endAt !== null, `at the right end: x ${s.player.x} of ${width}`);
      await forceSave(page);
      const best = (await savedState(page)).hatUnlockProgress.bestBridgeCrossingMs;
      assert.ok(Math.abs(best - (endAt - leftAt)) <= 250, `best ${best} ms, seen ${endAt - leftAt} ms`);
      // On the bridge the bird never flies: the walk row, with its cap on.
      assert.ok(walked.has(1), 'the walk row was drawn on the bridge');
      assertOnHead(walked.get(1), 'walking the bridge');
      await page.screenshot({ path: `${SHOTS}/bridge-crossed.png` });
    } finally {
      await own.close();
    }
  });
});
