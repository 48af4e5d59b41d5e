// Sound in Chromium: the keepalive waits for the first gesture, then the meadow's
// track plays; travel up the sunflower tree switches to the desert track while the
// meadow's fades out. No sound file is fetched before the first frame is on screen.
// Read through hook `N` and the sound manager's debug query.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { firstFrameProbe } from '../bench/first_frame_probe.mjs';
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

// A player's browser refuses sound before the first gesture. Headless Chromium allows it (and
// reports the page as activated from the start), so the page gets the player's rule here.
function refuseSoundBeforeGesture() {
  let gestured = false;
  for (const type of ['pointerdown', 'mousedown', 'keydown', 'click']) {
    window.addEventListener(type, (e) => { if (e.isTrusted) gestured = true; }, true);
  }
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function () {
    if (gestured) return play.call(this);
    return Promise.reject(new DOMException('play() needs a user gesture', 'NotAllowedError'));
  };
}

describe('sound', () => {
  test('the first click starts the audio and music follows the map', async () => {
    const page = await browser.newPage();
    await page.addInitScript((s) => localStorage.setItem('qwib_save', JSON.stringify(s)), ROAD_OPEN);
    await page.addInitScript(refuseSoundBeforeGesture);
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

  test('no sound file is fetched before the first frame, and a click before the music has arrived starts it on arrival',
    async () => {
      const page = await browser.newPage();
      await page.addInitScript((s) => localStorage.setItem('qwib_save', JSON.stringify(s)), ROAD_OPEN);
      await page.addInitScript(refuseSoundBeforeGesture);
      await page.addInitScript(firstFrameProbe);
      // When the page hands a sound file to an element: the browser's own fetch may start later.
      await page.addInitScript(() => {
        window.qwibSoundSources = [];
        const src = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, 'src');
        Object.defineProperty(HTMLMediaElement.prototype, 'src', {
          get: src.get,
          set(value) {
            window.qwibSoundSources.push({ file: String(value), at: performance.now() });
            src.set.call(this, value);
          },
        });
      });
      // The soundtrack is held back until the click has been made.
      let releaseTrack;
      const held = new Promise((resolve) => { releaseTrack = resolve; });
      let trackAsked;
      const asked = new Promise((resolve) => { trackAsked = resolve; });
      await page.route('**/assets/sounds/general-soundtrack.mp3', async (route) => {
        trackAsked();
        await held;
        await route.continue();
      });
      await page.goto(server.url);
      await asked;
      await waitForGame(page);
      const sources = await page.evaluate(() => window.qwibSoundSources
        .map((s) => ({ ...s, early: !(s.at >= window.qwibFirstFrameShownAt) })));
      assert.ok(sources.some((s) => s.file.endsWith('sounds/general-soundtrack.mp3')), JSON.stringify(sources));
      assert.deepEqual(sources.filter((s) => s.early), []);

      const canvas = await page.locator('#game-canvas').boundingBox();
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      await page.waitForFunction(() => window.N().contextState === 'running', null, { timeout: PATIENCE_MS });
      assert.equal(await page.evaluate(playing, 'general'), false);
      releaseTrack();
      await page.waitForFunction(playing, 'general', { timeout: PATIENCE_MS });
      await page.close();
    });
});
