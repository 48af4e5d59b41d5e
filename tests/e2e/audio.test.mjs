// Sound in Chromium: the keepalive waits for the first gesture, then the meadow's
// track plays; travel up the sunflower tree switches to the desert track while the
// meadow's fades out. Read through hook `N` and the sound manager's debug query.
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
  hasSeenDesertMapIntro: true,
};

const playing = (key) => {
  const t = window.qwibSoundDebug().tracks[key];
  return Boolean(t && t.playing && t.volume > 0);
};

async function travel(page, arrowId) {
  await page.evaluate((id) => {
    document.getElementById(id).dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
  }, arrowId);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
    { timeout: PATIENCE_MS });
}

describe('sound', () => {
  test('the first click starts the audio and music follows the map', async () => {
    const page = await browser.newPage();
    await page.addInitScript((s) => localStorage.setItem('qwib_save', JSON.stringify(s)), ROAD_OPEN);
    // A player's browser refuses sound before the first gesture. Headless Chromium allows it (and
    // reports the page as activated from the start), so the page gets the player's rule here.
    await page.addInitScript(() => {
      let gestured = false;
      for (const type of ['pointerdown', 'mousedown', 'keydown', 'click']) {
        window.addEventListener(type, (e) => { if (e.isTrusted) gestured = true; }, true);
      }
      const play = HTMLMediaElement.prototype.play;
      HTMLMediaElement.prototype.play = function () {
        if (gestured) return play.call(this);
        return Promise.reject(new DOMException('play() needs a user gesture', 'NotAllowedError'));
      };
    });
    await page.goto(server.url);
    await waitForGame(page);
    const problems = browser.problems.length;

    const before = await page.evaluate(() => window.N());
    assert.equal(before.contextState, 'uninitialized');
    assert.equal(before.mediaElementReady, false);
    assert.equal(await page.evaluate(() => window.qwibSoundDebug().currentTrack), 'general');
    // Autoplay refused the track: it waits for the gesture.
    assert.equal(await page.evaluate(playing, 'general'), false);

    const canvas = await page.locator('#game-canvas').boundingBox();
    await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
    await page.waitForFunction(() => window.N().contextState === 'running', null, { timeout: PATIENCE_MS });
    const after = await page.evaluate(() => window.N());
    assert.equal(after.mediaElementReady, true);
    assert.equal(after.documentHidden, false);
    await page.waitForFunction(playing, 'general', { timeout: PATIENCE_MS });

    await travel(page, 'map-arrow-right');
    assert.equal(await page.evaluate(() => window.qwibSoundDebug().currentTrack), 'general');
    await travel(page, 'map-arrow-up');
    await page.waitForFunction(() => window.qwibSoundDebug().currentTrack === 'desert', null, { timeout: PATIENCE_MS });
    await page.waitForFunction(playing, 'desert', { timeout: PATIENCE_MS });
    await page.waitForFunction(() => !window.qwibSoundDebug().tracks.general.playing, null, { timeout: PATIENCE_MS });
    assert.deepEqual(browser.problems.slice(problems), []);
    await page.close();
  });
});
