// The game in Chromium: the bootstrap publishes window.game and the automation
// hooks, the loading overlay goes even when every image fails, the loops run,
// the keyboard moves the bird, and a reload keeps the saved state.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { animationFrames, launchBrowser, PATIENCE_MS, saveAndSettle, stageStorage, startServer, waitForGame } from './harness.mjs';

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

async function openGame(page) {
  await page.goto(server.url);
  await waitForGame(page);
}

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));

describe('the game page', () => {
  test('with every image failing the overlay still goes and init runs once', async () => {
    const page = await browser.context.newPage();
    const failed = new Set();
    await page.route('**/*.png', (route) => {
      failed.add(new URL(route.request().url()).pathname.replace(/\?.*$/, ''));
      return route.fulfill({ status: 404, body: 'missing' });
    });
    await openGame(page);
    const state = await page.evaluate(() => ({ init: window.game.initCount, running: window.game.isRunning }));
    assert.deepEqual(state, { init: 1, running: true });
    assert.ok(failed.has('/assets/sprites/pigeon.png'), [...failed].join(', '));
    // Later frames change nothing: init stays at one.
    await animationFrames(page, 30);
    assert.equal(await page.evaluate(() => window.game.initCount), 1);
    await page.close();
  });

  test('with the real assets the loops run, without console errors', async () => {
    const page = await browser.context.newPage();
    const problems = browser.problems.length;
    await openGame(page);
    const first = await page.evaluate(() => ({ time: window.game.time, frame: window.game.frame }));
    // Both loops move on by themselves: game time from the ticks, frames from drawing.
    await page.waitForFunction((f) => window.game.time > f.time + 0.2 && window.game.frame > f.frame, first,
      { timeout: PATIENCE_MS });
    const text = await snapshot(page);
    assert.equal(text.modes.isRunning, true);
    assert.equal(text.map.name, 'Meadow');
    // The canvas shows the meadow: mostly grass, with the bird standing where the game says it is.
    const { green, bird } = await page.evaluate(() => {
      const c = document.getElementById('game-canvas');
      const probe = document.createElement('canvas');
      probe.width = c.width;
      probe.height = c.height;
      const ctx = probe.getContext('2d');
      ctx.drawImage(c, 0, 0);
      const grass = ([r, g, b]) => g > r + 20 && g > b + 20;
      const at = (x, y) => [...ctx.getImageData(Math.floor(x), Math.floor(y), 1, 1).data];
      let count = 0;
      for (let i = 0; i < 16; i++) {
        for (let j = 0; j < 9; j++) {
          if (grass(at((i + 0.5) * c.width / 16, (j + 0.5) * c.height / 9))) count++;
        }
      }
      // The bird's body: the box above its feet, in canvas pixels.
      const { player, camera } = JSON.parse(window.render_game_to_text());
      const k = camera.zoom * (c.width / c.clientWidth);
      const fx = (player.x - camera.x) * k, fy = (player.y - camera.y) * k;
      let plumage = 0, samples = 0;
      for (let dx = -24; dx <= 24; dx += 4) {
        for (let dy = 8; dy <= 40; dy += 4) {
          samples++;
          if (!grass(at(fx + dx * k, fy - dy * k))) plumage++;
        }
      }
      return { green: count / 144, bird: { share: plumage / samples, at: [fx, fy] } };
    });
    assert.ok(green > 0.6, `only ${Math.round(green * 100)} % of the samples are grass`);
    assert.ok(bird.share > 0.5, `no bird at ${bird.at}: ${Math.round(bird.share * 100)} % of its box is not grass`);
    assert.deepEqual(browser.problems.slice(problems), []);
    await page.close();
  });

  test('advanceTime runs the game clock and returns the snapshot', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    const result = await page.evaluate(() => {
      const before = window.game.time;
      const text = window.advanceTime(1000);
      return { advanced: window.game.time - before, text: JSON.parse(text), drawOnly: window.advanceTime(0) };
    });
    // Inside one task no real tick lands: 60 ticks of 0.016 s each.
    assert.ok(Math.abs(result.advanced - 0.96) < 1e-9, String(result.advanced));
    assert.equal(result.text.coordinateSystem, 'origin=top-left,+x=right,+y=down, units=pixels');
    assert.equal(typeof result.drawOnly, 'string');
    const dave = await page.evaluate(() => window.debugDave.add('sweep', 2));
    assert.equal(dave.instincts.sweep, 2);
    // Before any gesture the keepalive has built nothing yet.
    assert.deepEqual(await page.evaluate(() => window.N()),
      { contextState: 'uninitialized', mediaElementReady: false, mediaElementPaused: true, documentHidden: false });
    await page.close();
  });

  test('advanceTime(1000) is always 60 steps, however slowly the page runs', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    const counts = await page.evaluate(() => {
      const steps = [];
      const run = () => {
        for (let i = 0; i < 25; i++) {
          const before = window.game.logicFrame;
          window.advanceTime(1000);
          steps.push(window.game.logicFrame - before);
        }
      };
      run();
      // A clock that moves half a millisecond on every reading: real time passing
      // between the loop's reads, as on a busy machine.
      const realNow = performance.now;
      let drift = 0;
      performance.now = () => realNow.call(performance) + (drift += 0.5);
      try {
        run();
      } finally {
        performance.now = realNow;
      }
      return steps;
    });
    assert.deepEqual(counts, Array(50).fill(60));
    await page.close();
  });

  test('holding "d" moves the bird right', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    const start = (await snapshot(page)).player;
    await page.keyboard.down('d');
    await page.waitForFunction((x) => JSON.parse(window.render_game_to_text()).player.x > x + 10, start.x,
      { timeout: PATIENCE_MS });
    const moving = (await snapshot(page)).player;
    await page.keyboard.up('d');
    assert.ok(moving.x > start.x + 10, `x ${start.x} -> ${moving.x}`);
    assert.ok(moving.vx > 0);
    assert.equal(moving.facingRight, true);
    assert.equal(moving.y, start.y);
    await page.close();
  });

  test('a reload keeps the saved state', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    // A save written by an earlier session of the plain provider (the text alone, no second copy),
    // picked up by the next start.
    await stageStorage(page, { qwib_save: { saveVersion: 14, resources: { popcorn: 12345 }, playTime: 50 } });
    await page.reload();
    await openGame(page);
    assert.equal((await snapshot(page)).resources.popcorn, 12345);
    const played = await page.evaluate(() => {
      window.advanceTime(1000);
      return window.game.playTime;
    });
    await saveAndSettle(page);
    assert.ok(played > 50, String(played));
    await page.reload();
    await openGame(page);
    const after = await page.evaluate(() => window.game.playTime);
    assert.ok(after >= played, `${after} < ${played}`);
    assert.equal((await snapshot(page)).resources.popcorn, 12345);
    await page.close();
  });
});
