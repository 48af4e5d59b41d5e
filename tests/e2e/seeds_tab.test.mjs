// The shop's seed tab in Chromium as a new profile plays it: the seed machine bought at its station
// opens tab "S" with its rows, one level and MAX are bought with seeds, and the MAX preview leaves
// every card where it was; the castle's requirement cell draws the popcorn icon. Time is driven with
// advanceTime; waits are for page conditions.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, savedState, stageStorage, startServer, waitForGame } from './harness.mjs';

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  mkdirSync('test-results', { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

const snapshot = (page) => page.evaluate(() => JSON.parse(window.render_game_to_text()));
const advance = (page, ms) => page.evaluate((t) => JSON.parse(window.advanceTime(t)), ms);
const text = (page, selector) => page.locator(selector).innerText();

// A page of the shared profile, its first load reading `save`; `before` runs in the page ahead of the game.
async function openGame(save, before = null, viewport = { width: 1280, height: 720 }) {
  const page = await browser.context.newPage();
  await page.setViewportSize(viewport);
  if (before) await page.addInitScript(before);
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await waitForGame(page);
  return page;
}

// Takes the map arrow and waits for the transition to end.
async function takeArrow(page, id) {
  await page.evaluate((arrow) => document.getElementById(arrow)
    .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true })), id);
  await page.waitForFunction(() => !JSON.parse(window.render_game_to_text()).modes.isTransitioning, null,
    { timeout: PATIENCE_MS });
}

// A press and release on a field station, at its centre in page pixels.
async function pressStation(page, id) {
  const s = await snapshot(page);
  const st = s.sunflowerField.stations.find((one) => one.id === id);
  assert.ok(st, `${id} is shown`);
  const box = await page.locator('#game-canvas').boundingBox();
  const { screen } = s.sunflowerField;
  const x = box.x + (st.x + st.width / 2 - s.camera.x) * s.camera.zoom * (box.width / screen.width);
  const y = box.y + (st.y + st.height / 2 - s.camera.y) * s.camera.zoom * (box.height / screen.height);
  assert.ok(x > box.x && x < box.x + box.width && y > box.y && y < box.y + box.height, `${id} is on screen`);
  await page.mouse.move(x, y);
  await page.mouse.down();
  await advance(page, 16);
  await page.mouse.up();
  await advance(page, 16);
}

// Clicks a shop button and answers how many seeds it took, read in the same task.
const seedsSpentBy = (page, id) => page.evaluate((button) => {
  const seeds = () => JSON.parse(window.render_game_to_text()).resources.sunflowerSeeds;
  const before = seeds();
  document.getElementById(button).click();
  return before - seeds();
}, id);

const boxes = (page, ids) => page.evaluate((list) => list.map((id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return { id, x: r.x, y: r.y, width: r.width, height: r.height };
}), ids);

describe('the seed tab', () => {
  test('the seed machine opens tab S with its rows; one level and MAX buy with seeds, the preview moves no card',
    async () => {
      const page = await openGame({
        saveVersion: 14,
        resources: { popcorn: 0, goldenFeathers: 150, sunflowerSeeds: 20 },
        playTime: 7200,
        rebirthCount: 1,
        hasSeenSeedTab: false,
      });
      try {
        const problems = browser.problems.length;
        assert.ok(await page.locator('#tab-btn-s').isHidden(), 'no seed tab before the machine');
        await takeArrow(page, 'map-arrow-right');
        assert.equal((await snapshot(page)).map.id, 1);
        await pressStation(page, 'd_sunflower_machine');
        await page.waitForSelector('#tab-btn-s', { state: 'visible', timeout: PATIENCE_MS });
        assert.ok(await page.locator('#tab-badge-s').isVisible(), 'the new tab shows its badge');

        await page.click('#tab-btn-s');
        await page.waitForSelector('#upgrade-node-s_more_popcorn', { timeout: PATIENCE_MS });
        assert.ok(await page.locator('#tab-badge-s').isHidden(), 'opening the tab clears its badge');
        const rows = await page.$$eval('#upgrade-tree .upgrade-node', (nodes) => nodes.map((n) => n.dataset.id));
        assert.deepEqual(rows, ['s_more_popcorn', 's_more_feathers'], 'MORE SEEDS waits for its node');
        assert.equal(await text(page, '#upgrade-level-s_more_popcorn'), '1/999');
        assert.equal(await text(page, '#upgrade-buy-s_more_popcorn'), '5');
        assert.match(await text(page, '#upgrade-title-s_more_popcorn'), /MORE POPCORN/);

        // One level costs 5; then MAX buys the levels at 6 and 8 and stops before 10.
        assert.equal(await seedsSpentBy(page, 'upgrade-buy-s_more_popcorn'), 5);
        assert.equal(await text(page, '#upgrade-level-s_more_popcorn'), '2/999');
        const cards = ['upgrade-node-s_more_popcorn', 'upgrade-node-s_more_feathers', 'upgrade-max-s_more_popcorn'];
        // The tab's content slides in when chosen: measure once it has settled.
        await page.waitForFunction(() => document.getElementById('tab-content').getAnimations().length === 0, null,
          { timeout: PATIENCE_MS });
        const plain = await boxes(page, cards);
        await page.hover('#upgrade-max-s_more_popcorn');
        await page.waitForFunction(() => document.getElementById('upgrade-level-s_more_popcorn').textContent === '2 >> 4/999',
          null, { timeout: PATIENCE_MS });
        assert.equal(await text(page, '#upgrade-buy-s_more_popcorn'), '-14');
        assert.deepEqual(await boxes(page, cards), plain, 'the preview moves no card and not the MAX button');
        await page.screenshot({ path: 'test-results/seeds-tab-preview.png' });

        assert.equal(await seedsSpentBy(page, 'upgrade-max-s_more_popcorn'), 14);
        assert.equal(await text(page, '#upgrade-level-s_more_popcorn'), '4/999');
        await page.screenshot({ path: 'test-results/seeds-tab.png' });
        const saved = await savedState(page);
        assert.equal(saved.upgrades.s_more_popcorn, 4);
        assert.equal(saved.sunflowerUpgrades.d_sunflower_machine, 1);
        assert.deepEqual(browser.problems.slice(problems), []);
      } finally {
        await page.close();
      }
    });
});

describe('the shop frame', () => {
  // The seed tab shown beside the popcorn and Reqwib tabs, and a Reqwib that pays billions.
  const THREE_TABS = {
    saveVersion: 14,
    resources: { popcorn: 5e13, goldenFeathers: 10 },
    playTime: 7200,
    rebirthCount: 1,
    sunflowerUpgrades: { d_sunflower_machine: 1 },
    hasSeenSeedTab: true,
  };

  // The rows the visible tabs take, with every label and badge checked whole and inside the bar.
  async function tabRows(page) {
    const bar = await page.locator('#tab-bar').boundingBox();
    const tabs = await page.$$eval('#tab-bar .tab-btn', (buttons) => buttons.filter((b) => b.offsetWidth > 0).map((b) => {
      const box = (e) => e.getBoundingClientRect();
      const whole = (e) => e.scrollWidth <= e.clientWidth && box(e).left >= box(b).left && box(e).right <= box(b).right;
      const badge = b.querySelector('.tab-badge:not([hidden])');
      return { tab: b.dataset.tab, top: box(b).top, right: box(b).right,
               whole: whole(b.querySelector('.tab-label')) && (!badge || whole(badge)) };
    }));
    assert.deepEqual(tabs.map((t) => t.tab), ['P', 'PR', 'S']);
    assert.ok(tabs.every((t) => t.right <= bar.x + bar.width), `inside the bar: ${JSON.stringify(tabs)}`);
    assert.ok(tabs.every((t) => t.whole), `every label and badge whole: ${JSON.stringify(tabs)}`);
    return new Set(tabs.map((t) => t.top)).size;
  }

  // On a desktop the three tabs share one row; on a small screen the minimise tab shares their row too, so
  // they may take two, but never more for a badge.
  for (const [name, viewport, rows, shot] of [
    ['a desktop window', { width: 1280, height: 720 }, 1, 'shop-tabs-badge.png'],
    ['a small screen', { width: 800, height: 450 }, 2, 'shop-tabs-badge-small.png'],
  ]) {
    test(`the Reqwib tab's payout badge adds no row to the tab bar, on ${name}`, async () => {
      const plain = await openGame({ ...THREE_TABS, resources: { popcorn: 0, goldenFeathers: 10 } }, null, viewport);
      try {
        assert.ok(await plain.locator('#tab-badge-pr').isHidden());
        assert.equal(await tabRows(plain), rows);
      } finally {
        await plain.close();
      }
      const page = await openGame(THREE_TABS, null, viewport);
      try {
        await page.waitForFunction(() => /^\+ \S+/.test(document.getElementById('tab-badge-pr').textContent), null,
          { timeout: PATIENCE_MS });
        assert.equal(await tabRows(page), rows);
        await page.screenshot({ path: `test-results/${shot}` });
      } finally {
        await page.close();
      }
    });
  }
});

describe('the castle', () => {
  // Records every currency icon drawn on a canvas, with its drawn size.
  function recordIcons() {
    const icons = [];
    const proto = CanvasRenderingContext2D.prototype;
    const drawImage = proto.drawImage;
    proto.drawImage = function (img, ...args) {
      if (img instanceof HTMLImageElement && /\/currency-[a-z]+\.png$/.test(img.src) && args.length === 8) {
        icons.push({ file: img.src.split('/').pop(), w: args[6], h: args[7] });
        if (icons.length > 50) icons.shift();
      }
      return drawImage.call(this, img, ...args);
    };
    window.qwibIconDraws = icons;
  }

  test('the requirement cell of the next evolution draws the popcorn icon', async () => {
    const page = await openGame({
      saveVersion: 14,
      resources: { popcorn: 5000000 },
      rebirthCount: 1,
      hasUnlockedEvolve: true,
      hasEnteredDungeon: true,
      hasTalkedToMonster: true,
    }, recordIcons);
    try {
      for (let i = 0; i < 3; i += 1) await takeArrow(page, 'map-arrow-right');
      const s = await snapshot(page);
      assert.equal(s.map.id, 3);

      // Hovering the feed button turns the stage list into the requirements of the next evolution.
      const box = await page.locator('#game-canvas').boundingBox();
      await page.mouse.move(box.x + (1138 - s.camera.x) * s.camera.zoom, box.y + (580 - s.camera.y) * s.camera.zoom);
      await page.waitForFunction(() => {
        window.advanceTime(16);
        return window.qwibIconDraws.some((d) => d.file === 'currency-popcorn.png' && d.w === 22 && d.h === 22);
      }, null, { timeout: PATIENCE_MS });
      await page.screenshot({ path: 'test-results/castle-requirement-icon.png' });
    } finally {
      await page.close();
    }
  });
});
