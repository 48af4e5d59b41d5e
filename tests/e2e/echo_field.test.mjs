// The echo field in Chromium: with the mushrooms grown, the field keeps producing while the
// player stands on the desert meadow (echo popcorn rises), and a modal (the settings) stops it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, pressArrow, stageStorage, startServer, waitForGame } from './harness.mjs';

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

const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const echoOf = (snapshot) => Number(snapshot.resources.echoPopcorn);

const mushroomSave = {
  saveVersion: 14,
  resources: { popcorn: 0, echoPopcorn: 0 },
  rebirthCount: 1,
  evolutionCount: 6,
  hasUnlockedEvolve: true,
  hasUnlockedDesertMap: true,
  hasSeenDesertMapIntro: true,
  desertMapTutorialStage: 'completed',
  upgrades: { p_echo_capacity: 10 },
  echoUpgradeLevelVersion: 1,
  echoGrove: { version: 2, lifetimeEarned: 0 },
  sunflowerUpgrades: {
    d_unlock_desert_tree: 1, d_unlock_archivist_tree: 1, d_archivist_popcorn_echo: 1,
    d_archivist_echo_near_response: 1, d_archivist_echo_mycelium: 1, d_archivist_echo_meeting: 1,
    d_archivist_echo_network: 1, d_archivist_echo_roots: 1, d_archivist_echo_coordination: 1,
    d_archivist_echo_route: 1,
  },
};

describe('The echo field', () => {
  test('the mushrooms collect while the player is on the desert meadow, and stop under a modal', async () => {
    const page = await browser.context.newPage();
    await stageStorage(page, { qwib_save: mushroomSave });
    await page.goto(server.url);
    await waitForGame(page);
    await pressArrow(page, 'map-arrow-up');  // the meadow's way up is the desert meadow
    await pauseClock(page);  // only advanceTime moves the game from here
    let s = await advance(page, 0);
    assert.equal(s.map.id, 9);

    for (let i = 0; i < 60 && echoOf(s) === 0; i++) s = await advance(page, 1000);
    const earned = echoOf(s);
    assert.ok(earned > 0, JSON.stringify(s.resources));
    assert.equal(s.map.id, 9, 'the player stayed on the desert meadow');

    await page.evaluate(() => window.game.toggleSettings());
    await page.waitForFunction(() => document.querySelector('.qwib-modal-overlay'), null, { timeout: PATIENCE_MS });
    for (let i = 0; i < 20; i++) s = await advance(page, 1000);
    assert.equal(echoOf(s), earned, 'nothing was collected under the modal');

    await page.evaluate(() => window.game.toggleSettings());
    await page.waitForFunction(() => !document.querySelector('.qwib-modal-overlay'), null, { timeout: PATIENCE_MS });
    for (let i = 0; i < 60 && echoOf(s) === earned; i++) s = await advance(page, 1000);
    assert.ok(echoOf(s) > earned, 'the field works again once the modal is gone');
    await page.close();
  });
});
