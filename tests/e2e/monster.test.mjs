// The castle monster in Chromium: from a save on the road to the castle, the bridge's
// enter button opens it, a click on the monster opens its dialogue (the first talk), and
// holding the feed button feeds it popcorn while simulated time runs; the save and a
// reload keep the counters. From saves at full feeding: the first evolution's cinematic,
// started by the evolve button, to the reset on the meadow, and the portal that ends the
// fifth. From saves after an evolution: the monster's evolved looks.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, PATIENCE_MS, pauseClock, pressArrow, savedState, stageStorage, startServer, waitForGame,
} from './harness.mjs';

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
  resources: { popcorn: 5000000 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
};

// Records, on the page's canvases, the monster's drawn frames (the sheet's file and the
// source and drawn sizes) and every text drawn.
function recordCanvas() {
  const draws = [];
  const texts = new Set();
  const proto = CanvasRenderingContext2D.prototype;
  const drawImage = proto.drawImage;
  proto.drawImage = function (img, ...args) {
    if (img instanceof HTMLImageElement && /\/monster-[a-z0-9]+\.png/.test(img.src) && args.length === 8) {
      draws.push({ file: img.src.split('/').pop(), sx: args[0], sy: args[1], sw: args[2], sh: args[3], dw: args[6] });
      if (draws.length > 20) draws.shift();
    }
    return drawImage.call(this, img, ...args);
  };
  const fillText = proto.fillText;
  proto.fillText = function (text, ...args) {
    texts.add(String(text));
    return fillText.call(this, text, ...args);
  };
  window.qwibTestCanvas = { draws, texts };
}

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);

// The client point over a world point.
async function clientAt(page, x, y) {
  const text = await snapshot(page);
  const box = await page.evaluate(() => {
    const r = document.getElementById('game-canvas').getBoundingClientRect();
    return { left: r.left, top: r.top };
  });
  return { x: box.left + (x - text.camera.x) * text.camera.zoom, y: box.top + (y - text.camera.y) * text.camera.zoom };
}

// Clicks the dialogue's Next button until the box is gone: each click either completes
// the line on screen or moves on to the next.
async function readDialogue(page) {
  await page.waitForSelector('#monster-dialogue-overlay', { timeout: PATIENCE_MS });
  for (let guard = 0; guard < 60; guard += 1) {
    const before = await page.evaluate(() => {
      const next = document.getElementById('dialogue-next-btn');
      if (!next) return null;
      const text = document.getElementById('dialogue-text').textContent;
      next.click();
      return `${next.dataset.dialogueState}|${text}`;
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

async function toCastle(page) {
  for (let i = 0; i < 3; i += 1) await pressArrow(page, 'map-arrow-right');
  assert.equal((await snapshot(page)).map.id, 3);
}


describe('the castle monster', () => {
  test('enter the castle, talk to the monster, hold feed; a reload keeps the fed popcorn', async () => {
    // A browser of its own: its clock stops while the feed button is held.
    const own = await launchBrowser();
    try {
      const page = await own.context.newPage();
      await page.clock.install();
      await page.setViewportSize({ width: 1280, height: 720 });
      const problems = own.problems.length;
      const missing = [];
      page.on('response', (r) => { if (r.status() === 404) missing.push(r.url()); });
      await stageStorage(page, { qwib_save: ROAD_OPEN });
      await page.goto(server.url);
      await waitForGame(page);
      await pressArrow(page, 'map-arrow-right');
      await pressArrow(page, 'map-arrow-right');
      assert.equal((await snapshot(page)).map.id, 2);
      assert.match(await page.textContent('#map-arrow-right'), /ENTER THE CASTLE/);
      await pressArrow(page, 'map-arrow-right');
      assert.equal((await snapshot(page)).map.id, 3);

      // The first click on the monster opens its dialogue; once read, the feed button and the bar show.
      const monster = await clientAt(page, 1138, 553);
      await page.mouse.click(monster.x, monster.y);
      await page.waitForSelector('#monster-dialogue-overlay', { timeout: PATIENCE_MS });
      await page.waitForFunction(() => document.getElementById('dialogue-text').textContent.length > 8, null, {
        timeout: PATIENCE_MS,
      });
      mkdirSync('test-results', { recursive: true });
      await page.screenshot({ path: 'test-results/monster-dialogue.png' });
      assert.equal((await savedState(page)).hasTalkedToMonster, false);
      await readDialogue(page);
      await page.screenshot({ path: 'test-results/monster-castle-stage-list.png' });
      // The feed counts the simulated time the button is held: from here only advanceTime moves the
      // game, not its own frames on the real clock, however long the hold and its screenshot take.
      await pauseClock(page);
      const button = await clientAt(page, 1138, 580);
      await page.mouse.move(button.x, button.y);
      await page.mouse.down();
      await advance(page, 2000);
      await page.screenshot({ path: 'test-results/monster-castle-feeding.png' });
      await page.mouse.up();
      const held = await savedState(page);
      assert.equal(held.hasTalkedToMonster, true);
      assert.equal(held.hasEnteredDungeon, true);
      // 1 % on the press, then 10 % of the 10^7 asked per simulated second.
      assert.ok(held.monsterPopcornFed > 1e6 && held.monsterPopcornFed < 5e6, JSON.stringify(held.monsterPopcornFed));
      assert.ok(Math.abs(held.monsterFeedProgress - held.monsterPopcornFed / 1e5) < 1e-6);
      const after = await snapshot(page);
      assert.ok(Math.abs(after.resources.popcorn + held.monsterPopcornFed - 5e6) <= 1, JSON.stringify(after.resources));

      // Released: nothing more is fed.
      await advance(page, 1000);
      assert.equal((await savedState(page)).monsterPopcornFed, held.monsterPopcornFed);

      await page.clock.resume();
      await page.reload();
      await waitForGame(page);
      const reloaded = await savedState(page);
      // Kept to the stored amounts' precision.
      assert.ok(Math.abs(reloaded.monsterPopcornFed - held.monsterPopcornFed) < 1e-3, `${reloaded.monsterPopcornFed}`);
      assert.ok(Math.abs(reloaded.monsterFeedProgress - held.monsterFeedProgress) < 1e-6);
      // The Tiny5 font files fonts.css names are not shipped yet (reported); any other missing file fails.
      assert.deepEqual(missing.filter((url) => !/\/assets\/fonts\/tiny5-/.test(url)), []);
      const fontMisses = missing.length;
      const others = own.problems.slice(problems).filter((p) => !p.includes('status of 404'));
      assert.deepEqual(others, []);
      assert.ok(own.problems.slice(problems).length - others.length <= fontMisses);
    } finally {
      await own.close();
    }
  });

  // A save at full feeding on the road to the castle.
  const fullyFed = (evolution, fed) => ({
    ...ROAD_OPEN,
    hasEnteredDungeon: true,
    hasTalkedToMonster: true,
    evolutionCount: evolution,
    monsterFeedProgress: 100,
    ...fed,
    upgrades: { p_value: 2 },
    sunflowerUpgrades: { d_unlock_evolve: 1 },
  });

  async function pressFeed(page) {
    const button = await clientAt(page, 1138, 580);
    await page.mouse.move(button.x, button.y);
    await page.mouse.down();
    await page.mouse.up();
  }

  test('the first evolution: the evolve button, the monster speaks, the pigeon answers, the reset lands on the meadow', async () => {
    const page = await browser.context.newPage();
    const sounds = [];
    page.on('response', (r) => { if (/evolution-sound\.mp3$/.test(r.url())) sounds.push(r.status()); });
    try {
      await page.setViewportSize({ width: 1280, height: 720 });
      await page.addInitScript(recordCanvas);
      await stageStorage(page, { qwib_save: fullyFed(0, { monsterPopcornFed: 1e7 }) });
      await page.goto(server.url);
      await waitForGame(page);
      await toCastle(page);
      await page.waitForSelector('#evolve-btn', { state: 'visible', timeout: PATIENCE_MS });
      assert.equal((await page.textContent('#evolve-btn')).trim(), 'EVOLVE');
      await page.screenshot({ path: 'test-results/monster-ready-to-evolve.png' });
      await page.click('#evolve-btn');
      await page.waitForSelector('#monster-dialogue-overlay', { timeout: PATIENCE_MS });
      await page.waitForFunction(() => document.getElementById('dialogue-text').textContent.length > 8, null, {
        timeout: PATIENCE_MS,
      });
      await page.screenshot({ path: 'test-results/monster-evolution-dialogue.png' });
      await readDialogue(page);
      // The zoom on the pigeon, then the flash and the meadow.
      await page.waitForFunction(() => document.getElementById('game-canvas').style.transform.includes('scale'), null, {
        timeout: PATIENCE_MS,
      });
      await page.screenshot({ path: 'test-results/monster-evolution-zoom.png' });
      // The pigeon's "pruu" over its head, drawn on the canvas.
      await page.waitForFunction(() => window.qwibTestCanvas.texts.has('pruu'), null, { timeout: PATIENCE_MS });
      await page.screenshot({ path: 'test-results/monster-evolution-pruu.png' });
      await page.waitForFunction(() => JSON.parse(window.render_game_to_text()).map.id === 0, null, {
        timeout: PATIENCE_MS,
      });
      await page.waitForFunction(() => !document.getElementById('evolution-flash'), null, { timeout: PATIENCE_MS });
      await page.screenshot({ path: 'test-results/monster-evolution-meadow.png' });
      const saved = await savedState(page);
      assert.equal(saved.evolutionCount, 1);
      assert.equal(saved.monsterFeedProgress, 0);
      assert.ok(sounds.includes(200), `the evolution sound was not fetched: ${sounds}`);
      assert.equal(await page.$('#evolve-btn'), null);
      assert.equal(saved.upgrades.p_value, undefined);
      assert.equal(saved.sunflowerUpgrades.d_unlock_evolve, 1);
      await page.reload();
      await waitForGame(page);
      assert.equal((await savedState(page)).evolutionCount, 1);
    } finally {
      await page.close();
    }
  });

  test('the fifth evolution: the portal opens, the beam takes the monster, the reset follows', async () => {
    const page = await browser.context.newPage();
    try {
      await page.setViewportSize({ width: 1280, height: 720 });
      await stageStorage(page, { qwib_save: fullyFed(4, { monsterPopcornFed: 1e18, monsterTwigsFed: 1e6 }) });
      await page.goto(server.url);
      await waitForGame(page);
      await toCastle(page);
      await pressFeed(page);
      await page.waitForSelector('#evolution-portal-overlay.is-portal-tone', { timeout: PATIENCE_MS });
      await page.waitForFunction(() => document.getElementById('evolution-portal-line').textContent.length > 10, null, {
        timeout: PATIENCE_MS,
      });
      await page.screenshot({ path: 'test-results/monster-portal.png' });
      await page.waitForFunction(() => !document.getElementById('evolution-portal-overlay'), null, {
        timeout: PATIENCE_MS,
      });
      await page.waitForFunction(() => !document.getElementById('evolution-flash'), null, { timeout: PATIENCE_MS });
      assert.equal((await savedState(page)).evolutionCount, 5);
    } finally {
      await page.close();
    }
  });

  // The monster after one and after two evolutions: its sheet and cell as drawn on the canvas.
  test('the evolved looks: the final form after the first evolution, the spirit from the second', async () => {
    const looks = [
      { evolution: 1, file: 'monster-final.png', cell: 96, drawn: 192, shot: 'monster-look-final.png' },
      { evolution: 2, file: 'monster-evolved2.png', cell: 64, drawn: 224, shot: 'monster-look-spirit.png' },
    ];
    for (const look of looks) {
      const page = await browser.context.newPage();
      try {
        await page.setViewportSize({ width: 1280, height: 720 });
        await page.addInitScript(recordCanvas);
        await stageStorage(page, {
          qwib_save: { ...ROAD_OPEN, hasEnteredDungeon: true, hasTalkedToMonster: true, evolutionCount: look.evolution },
        });
        await page.goto(server.url);
        await waitForGame(page);
        await toCastle(page);
        await page.waitForFunction((file) => window.qwibTestCanvas.draws.some((d) => d.file === file), look.file, {
          timeout: PATIENCE_MS,
        });
        const drawn = await page.evaluate(() => window.qwibTestCanvas.draws.at(-1));
        assert.equal(drawn.file, look.file);
        assert.equal(drawn.sw, look.cell);
        assert.equal(drawn.sh, look.cell);
        assert.equal(drawn.dw, look.drawn);
        await page.screenshot({ path: `test-results/${look.shot}` });
      } finally {
        await page.close();
      }
    }
  });
});
