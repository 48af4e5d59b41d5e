// The interface frame in Chromium: the chat dock's resize handle (pointer and
// keys) keeps its size across a reload and is clamped after the window shrinks;
// the HUD, a window, the chat dock and a tooltip in the Tiny5 font and in the
// Chinese pack, at desktop size and on an emulated phone (portrait and landscape),
// measured so that no text runs out of its box, with screenshots under
// test-results/frame/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { LATE_GAME_SAVE as LATE_GAME, launchBrowser, PATIENCE_MS, stageStorage, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const results = path.join(root, 'test-results', 'frame');
mkdirSync(results, { recursive: true });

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

async function openGame(page, { width = 1280, height = 720, items = {} } = {}) {
  await page.setViewportSize({ width, height });
  await stageStorage(page, { qwib_save: { saveVersion: 14, resources: { popcorn: 0 }, rebirthCount: 0 }, ...items });
  await page.goto(server.url);
  await waitForGame(page);
  await page.evaluate(() => window.advanceTime(1500));
}

const fixture = (page, name, arg = '') =>
  page.evaluate(([n, a]) => JSON.parse(window.qwibModule.debugWindowFixture(n, a)), [name, arg]);

const chatBox = (page) => page.evaluate(() => {
  const el = document.getElementById('field-journal-chat');
  const r = el.getBoundingClientRect();
  return { left: Math.round(r.left), top: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height),
    viewWidth: innerWidth, viewHeight: innerHeight };
});

const storedChat = (page) => page.evaluate(() =>
  JSON.parse(localStorage.getItem('qwib_field_journal_positions_v1') || '{}').chat ?? null);

describe('the chat dock resize handle', () => {
  test('a resized dock keeps its size after a reload and is clamped after the window shrinks', async () => {
    const page = await browser.context.newPage();
    try {
      await openGame(page);
      await fixture(page, 'chat');
      const before = await chatBox(page);
      const handle = await page.evaluate(() => {
        const r = document.getElementById('field-journal-resize-chat').getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.mouse.move(handle.x, handle.y);
      await page.mouse.down();
      await page.mouse.move(handle.x + 200, handle.y - 150, { steps: 4 });
      assert.equal(await page.evaluate(() =>
        document.getElementById('field-journal-chat').classList.contains('is-resizing')), true);
      await page.mouse.up();
      const resized = await chatBox(page);
      assert.deepEqual({ width: resized.width, height: resized.height, bottom: resized.top + resized.height },
        { width: before.width + 200, height: before.height + 150, bottom: before.top + before.height });
      // The handle was pressed, not the header: no drag moved the dock.
      assert.equal(resized.left, before.left);
      assert.deepEqual(await storedChat(page),
        { left: resized.left, top: resized.top, width: resized.width, height: resized.height });

      // The keys step it by 20 px, 40 with Shift.
      await page.focus('#field-journal-resize-chat');
      await page.keyboard.press('Shift+ArrowRight');
      await page.keyboard.press('ArrowDown');
      const keyed = await chatBox(page);
      assert.deepEqual([keyed.width, keyed.height], [resized.width + 40, resized.height - 20]);

      await page.reload();
      await waitForGame(page);
      await fixture(page, 'chat');
      assert.deepEqual(await chatBox(page), keyed, 'same place and size after the reload');

      await page.setViewportSize({ width: 640, height: 400 });
      await page.waitForFunction(() => {
        const r = document.getElementById('field-journal-chat').getBoundingClientRect();
        return r.right <= innerWidth - 8 && r.bottom <= innerHeight - 8;
      }, null, { timeout: PATIENCE_MS });
      const shrunk = await chatBox(page);
      assert.ok(shrunk.left >= 8 && shrunk.top >= 8, JSON.stringify(shrunk));
      assert.ok(shrunk.width >= 300 && shrunk.height >= 260, JSON.stringify(shrunk));
    } finally {
      await page.close();
    }
  });
});

// Every visible text inside `selector`'s elements lies within its own element's box, no box
// clips its text (sideways, or at all when it hides its overflow), no two texts of one element
// (its own and its children's, a corner badge over a label) cover each other, and no two
// buttons of one row overlap. Answers the offenders.
// The text-box measure of text_boxes.js, loaded into the page once.
const TEXT_BOXES = path.join(root, 'tests', 'e2e', 'text_boxes.js');
async function loadTextBoxes(page) {
  if (!(await page.evaluate(() => typeof window.qwibTextOverflows === 'function'))) {
    await page.addScriptTag({ path: TEXT_BOXES });
  }
}
async function overflows(page, selector) {
  await loadTextBoxes(page);
  return page.evaluate((sel) => window.qwibTextOverflows(sel), selector);
}

async function plantedFaultsAreSeen(page) {
  await loadTextBoxes(page);
  assert.deepEqual(await page.evaluate(() => window.qwibPlantedTextFaults()), { clipped: true, overlap: true, cover: true });
}

async function settle(page) {
  await page.evaluate(() => window.advanceTime(600));
  await page.waitForFunction(() => document.getAnimations()
    .every((a) => a.playState !== 'running' || !a.effect?.target?.closest?.('.qwib-hud-container')),
  null, { timeout: PATIENCE_MS });
  await page.evaluate(() => document.fonts.ready);
}

const FACES = [
  { name: 'tiny5', items: {}, settings: { gameFont: 'tiny5' }, resolved: 'tiny5' },
  { name: 'chinese', items: { qwib_language: 'zh' }, settings: {}, resolved: 'chinese' },
];

// Desktop runs in the shared browser; each phone view in a browser of its own, its
// context emulating the device (touch, mobile viewport, a phone's pixel ratio).
const phone = (width, height) => ({ viewport: { width, height }, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
const VIEWS = [
  { name: '1280x720', width: 1280, height: 720 },
  { name: '390x844-phone', width: 390, height: 844, device: phone(390, 844) },
  { name: '844x390-phone', width: 844, height: 390, device: phone(844, 390) },
];

for (const view of VIEWS) {
  describe(`the frame in other fonts at ${view.name}`, () => {
    let own;
    before(async () => {
      if (view.device) own = await launchBrowser({ device: view.device });
    });
    after(async () => {
      await own?.close();
    });
    for (const face of FACES) {
      test(`${face.name}: the HUD, a window, the chat dock and a tooltip keep their texts inside`, async () => {
        const page = await (own ?? browser).context.newPage();
        const shot = (what) => page.screenshot({ path: path.join(results, `${what}-${face.name}-${view.name}.png`) });
        try {
          await openGame(page, { width: view.width, height: view.height,
            items: { ...face.items, qwib_save: { ...LATE_GAME, settings: face.settings } } });
          await page.waitForFunction((r) => document.documentElement.dataset.gameFontResolved === r, face.resolved,
            { timeout: PATIENCE_MS });
          if (face.name === 'chinese') {
            await page.waitForFunction(() => document.getElementById('val-popcorn') &&
              /[\u4e00-\u9fff]/.test(document.getElementById('ui-panel')?.textContent ?? ''), null, { timeout: PATIENCE_MS });
          }
          await settle(page);
          await plantedFaultsAreSeen(page);
          const hud = await overflows(page, '.currency-badge, #hud-utility-bar, #ui-panel');
          assert.ok(hud.count >= 3, JSON.stringify(hud));
          await shot('hud');
          assert.deepEqual(hud.bad, []);

          await fixture(page, 'windows');
          await fixture(page, 'confirm');
          await fixture(page, 'chat', 'opacity');
          await settle(page);
          const windows = await overflows(page, '.qwib-hud-container, #field-journal-chat, #field-journal-config-panel-chat');
          assert.ok(windows.count >= 5, JSON.stringify(windows));
          await shot('windows');
          assert.deepEqual(windows.bad, []);

          await page.keyboard.press('Escape');
          await page.keyboard.press('Escape');
          await page.focus('#badge-moneta');
          await page.waitForFunction(() => {
            const t = document.getElementById('game-tooltip');
            return t && getComputedStyle(t).display !== 'none' && t.textContent.trim();
          }, null, { timeout: PATIENCE_MS });
          const tip = await overflows(page, '#game-tooltip');
          const inView = await page.evaluate(() => {
            const r = document.getElementById('game-tooltip').getBoundingClientRect();
            return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
          });
          await shot('tooltip');
          assert.deepEqual(tip.bad, []);
          assert.equal(inView, true);
        } finally {
          await page.close();
        }
      });
    }
  });
}
