// Input in Chromium, read back through advanceTime and render_game_to_text: the
// W, A, S, D keys by their physical place, the "c" key's movement modes (cursor
// and click movement), and the on-screen joystick of touch screens.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  launchBrowser, pauseClock, saveAndSettle, stageStorage, startServer, waitForGame,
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

// Every test starts from a new game: the pages share one browser profile.
async function openGame(page) {
  await stageStorage(page);
  await page.goto(server.url);
  await waitForGame(page);
}

// A new game in a browser of its own whose clock stops once the game is up: the bird then moves only
// by advanceTime, however long the test's steps take on a busy machine.
async function withPausedGame(body) {
  const own = await launchBrowser();
  try {
    const page = await own.context.newPage();
    await page.clock.install();
    await openGame(page);
    await pauseClock(page);
    await body(page);
  } finally {
    await own.close();
  }
}

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const canvasBox = (page) => page.evaluate(() => {
  const r = document.getElementById('game-canvas').getBoundingClientRect();
  return { left: r.left, top: r.top, width: r.width, height: r.height };
});

// The world point under a client point (the page runs at interface scale 1 here).
function worldAt(text, box, x, y) {
  return { x: (x - box.left) / text.camera.zoom + text.camera.x, y: (y - box.top) / text.camera.zoom + text.camera.y };
}

describe('input', () => {
  test('W, A, S, D move the bird by their physical keys, and blur stops it', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    const start = (await snapshot(page)).player;
    // An AZERTY keyboard: the key labelled "z" sits where W is.
    await page.evaluate(() => document.body.dispatchEvent(
      new KeyboardEvent('keydown', { code: 'KeyW', key: 'z', bubbles: true })));
    const up = (await advance(page, 500)).player;
    assert.ok(up.y < start.y - 20, `y ${start.y} -> ${up.y}`);
    assert.equal(up.x, start.x);
    await page.evaluate(() => document.body.dispatchEvent(
      new KeyboardEvent('keyup', { code: 'KeyW', key: 'z', bubbles: true })));
    await page.keyboard.down('d');
    const right = (await advance(page, 500)).player;
    assert.ok(right.vx > 0 && right.x > up.x, JSON.stringify(right));
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    const stopped = (await advance(page, 2000)).player;
    assert.ok(Math.abs(stopped.vx) < 0.5, String(stopped.vx));
    await page.keyboard.up('d');
    await page.close();
  });

  test('"c" switches to cursor movement: the bird follows the pointer', () => withPausedGame(async (page) => {
    await page.keyboard.press('c');
    let text = await snapshot(page);
    assert.equal(text.modes.movementMode, 'cursor');
    const box = await canvasBox(page);
    const start = text.player;
    const aim = worldAt(text, box, box.left + box.width * 0.7, box.top + box.height / 2);
    assert.ok(aim.x > start.x + 100);
    await page.mouse.move(box.left + box.width * 0.7, box.top + box.height / 2);
    await page.clock.runFor(20);  // the pointer is read on the next frame
    text = await advance(page, 600);
    assert.ok(text.player.x > start.x + 30, `x ${start.x} -> ${text.player.x}`);
    assert.ok(text.player.vx > 0);
    // At the pointer the pull stops.
    text = await advance(page, 8000);
    assert.ok(Math.abs(text.player.x - aim.x) < 25, `x ${text.player.x} vs ${aim.x}`);
    assert.equal(await page.evaluate(() => document.getElementById('game-canvas').style.cursor), 'default');
  }));

  test('"c" twice is click movement: the bird walks to the click and the target clears', () => withPausedGame(async (page) => {
    await page.keyboard.press('c');
    await page.keyboard.press('c');
    let text = await snapshot(page);
    assert.equal(text.modes.movementMode, 'click');
    const box = await canvasBox(page);
    const at = { x: box.left + 150, y: box.top + 120 };
    const aim = worldAt(text, box, at.x, at.y);
    await page.mouse.click(at.x, at.y);
    text = await snapshot(page);
    assert.ok(Math.abs(text.player.clickTargetX - aim.x) <= 0.1, `${text.player.clickTargetX} vs ${aim.x}`);
    assert.ok(Math.abs(text.player.clickTargetY - aim.y) <= 0.1, `${text.player.clickTargetY} vs ${aim.y}`);
    text = await advance(page, 8000);
    assert.equal(text.player.clickTargetX, null);
    assert.ok(Math.hypot(text.player.x - aim.x, text.player.y - aim.y) < 20, JSON.stringify(text.player));
    // The mode is a setting: it survives a reload (the clock runs again for the page's start).
    await saveAndSettle(page);
    await page.clock.resume();
    await page.reload();
    await waitForGame(page);
    assert.equal((await snapshot(page)).modes.movementMode, 'click');
  }));

  test('the touch joystick shows after a hold, its stick follows the push, a tap is a click', () => withPausedGame(async (page) => {
    const box = await canvasBox(page);
    const cx = box.left + box.width / 2;
    const cy = box.top + box.height / 2;
    // Pointer events in order, then the joystick as it stands, all in one task: no
    // timer runs in between, however long the page takes.
    const pointers = (events) => page.evaluate((list) => {
      for (const [t, px, py] of list) {
        document.getElementById('game-canvas').dispatchEvent(new PointerEvent(t, {
          pointerId: 9, pointerType: 'touch', isPrimary: true, button: t === 'pointermove' ? -1 : 0,
          clientX: px, clientY: py, bubbles: true, cancelable: true,
        }));
      }
      return {
        base: document.getElementById('joystick-base').style.display,
        transform: document.getElementById('joystick-stick').style.transform,
        text: JSON.parse(window.render_game_to_text()),
      };
    }, events);
    const pointer = (type, x, y) => pointers([[type, x, y]]);
    assert.equal((await pointer('pointerdown', cx, cy)).base, 'none');
    // The hold shows the joystick once its timer has run (180 ms of the page's stopped clock).
    await page.clock.runFor(200);
    assert.equal(await page.evaluate(() => document.getElementById('joystick-base').style.display), 'block');
    const magnitudes = [];
    for (const push of [4, 20, 40, 120]) magnitudes.push((await pointer('pointermove', cx - push, cy)).transform);
    // Within 5 px no push; then offset / 40 px, at most the full radius.
    assert.deepEqual(magnitudes, ['translate(0px, 0px)', 'translate(-20px, 0px)', 'translate(-40px, 0px)',
      'translate(-40px, 0px)']);
    const start = (await snapshot(page)).player;
    const moved = (await advance(page, 800)).player;
    assert.ok(moved.x < start.x - 30 && moved.vx < 0, JSON.stringify(moved));
    assert.equal((await pointer('pointerup', cx - 120, cy)).base, 'none');

    // In click mode a quick tap sets the target where the finger lifted.
    await page.keyboard.press('c');
    await page.keyboard.press('c');
    const tapped = await pointers([['pointerdown', cx + 100, cy], ['pointerup', cx + 100, cy]]);
    const { text } = tapped;
    const aim = worldAt(text, box, cx + 100, cy);
    assert.ok(Math.abs(text.player.clickTargetX - aim.x) <= 0.1, `${text.player.clickTargetX} vs ${aim.x}`);
    assert.equal(tapped.base, 'none');
  }));
});
