// Canvas2D in Chromium: the canvas fixture draws sprites, a pattern, a gradient,
// blending, Tiny5 text and filtered sprites through the C++ command buffer; the
// page's pixels are read with getImageData. The same scene drawn with the
// software filter (as in a web view without `filter`) must match the browser's own.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { distDir, launchBrowser, PATIENCE_MS, startServer } from './harness.mjs';
import { spritePixel } from './canvas_fixture/make_sprite.mjs';
import { filterTable, filters, pixels as filterPixels } from '../fixtures/gen_css_filter_cases.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const fixtureDir = path.resolve(distDir, '../e2e/canvas');
let server;
let browser;

before(async () => {
  server = await startServer({ '/e2e/canvas': fixtureDir });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openFixture(software) {
  const page = await browser.newPage();
  await page.goto(`${server.url}e2e/canvas/canvas_fixture.html${software ? '?software=1' : ''}`);
  await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null,
    { timeout: PATIENCE_MS });
  const report = await page.evaluate(() => JSON.parse(window.fixture.report()));
  const pixels = await page.evaluate(() => {
    const c = document.getElementById('scene');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
  });
  const at = (x, y) => pixels.slice((y * 128 + x) * 4, (y * 128 + x) * 4 + 4);
  return { page, report, pixels, at };
}

const background = [0x20, 0x30, 0x40, 255];
// What a sprite pixel looks like drawn over the background (source-over, 8-bit).
function overBackground(p) {
  const a = p[3] / 255;
  return [0, 1, 2].map((i) => Math.round(p[i] * a + background[i] * (1 - a))).concat(255);
}
function near(got, want, tolerance, label) {
  const off = got.map((v, i) => Math.abs(v - want[i]));
  assert.ok(Math.max(...off) <= tolerance, `${label}: got ${got}, want ${want}`);
}

test('the fixture draws sprites, pattern, gradient, blending and Tiny5 text', async () => {
  const { page, report, at } = await openFixture(false);
  assert.equal(report.bound, true);
  assert.deepEqual(report.sprite, { ok: true, width: 16, height: 16 });
  assert.equal(report.missingImageOk, false);
  assert.deepEqual(report.fetch, { status: 200, hasCanvas: true });
  assert.equal(report.fontLoaded, true);
  assert.equal(report.tiny5Loaded, true);
  assert.equal(report.nativeFilter, true, 'Chromium filters by itself');
  assert.notEqual(report.tiny5Width, report.monospaceWidth, 'measured in Tiny5, not a fallback');
  assert.deepEqual(report.offscreen, [10, 20, 30, 255, 40, 50, 60, 255]);

  for (const [x, y] of [[0, 0], [1, 1], [3, 3], [12, 4], [4, 12], [12, 12], [15, 8]]) {
    near(at(x, y), overBackground(spritePixel(x, y)), 1, `sprite (${x}, ${y})`);
    near(at(16 + 2 * x + 1, 2 * y), overBackground(spritePixel(x, y)), 1, `scaled sprite (${x}, ${y})`);
    near(at(64 + (x % 32), 32 + (y % 32)), overBackground(spritePixel(x % 16, y % 16)), 1, `pattern (${x}, ${y})`);
  }
  near(at(48 + 3, 5), overBackground(spritePixel(8 + 1, 8 + 2)), 1, 'source rectangle');
  near(at(0, 36), [0, 0, 0, 255], 2, 'gradient start');
  near(at(32, 36), [130, 130, 130, 255], 3, 'gradient middle');
  near(at(63, 36), [251, 251, 251, 255], 3, 'gradient end');
  near(at(100, 40), [0x10, 0x18, 0x20, 255], 1, 'multiply');
  const white = await page.evaluate(() => {
    const d = document.getElementById('scene').getContext('2d').getImageData(0, 66, 64, 24).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) n++;
    return n;
  });
  assert.ok(white > 40, `the text has white pixels (${white})`);
  near(at(100, 20), [255, 255, 255, 255], 0, 'white silhouette');

  mkdirSync(path.join(root, 'test-results'), { recursive: true });
  await page.locator('#scene').screenshot({ path: path.join(root, 'test-results', 'canvas-fixture.png') });
  assert.deepEqual(browser.problems, []);
});

test('the software filter draws the same picture as Chromium\'s own', async (t) => {
  const native = await openFixture(false);
  const software = await openFixture(true);
  assert.equal(software.report.nativeFilter, false);
  let worst = 0;
  for (let i = 0; i < native.pixels.length; i++) {
    worst = Math.max(worst, Math.abs(native.pixels[i] - software.pixels[i]));
  }
  t.diagnostic(`largest channel difference ${worst}`);
  assert.ok(worst <= 1, `largest channel difference ${worst}`);
  // The filter did something: the filtered copy differs from the plain sprite.
  assert.notDeepEqual(software.at(64 + 6, 6), software.at(16 + 6, 6));
  assert.deepEqual(browser.problems, []);
});

test('the stored filter table still holds what Chromium computes', async () => {
  const stored = JSON.parse(readFileSync(path.join(root, 'tests/fixtures/css_filter_cases.json'), 'utf8'));
  const page = await browser.newPage();
  await page.goto('about:blank');
  const live = await page.evaluate(filterTable, { pixels: filterPixels, filters });
  assert.deepEqual(live, stored);
});

test('fonts.css gives every pixel face of the page', async () => {
  const page = await browser.newPage();
  await page.goto(`${server.url}e2e/canvas/canvas_fixture.html`);
  const loaded = await page.evaluate(async () => {
    const out = {};
    for (const font of ['16px "Tiny5"', '16px "Tiny5 Fixed"', '16px "Pixel Operator"', 'bold 16px "Pixel Operator"',
      '16px "Pixel Operator Mono"', '16px "FashionBitmap16"']) {
      const text = font.includes('FashionBitmap16') ? '像素鸽子' : 'Qwib Ёж';
      out[font] = (await document.fonts.load(font, text)).length > 0;
    }
    return out;
  });
  assert.deepEqual(Object.values(loaded), [true, true, true, true, true, true], JSON.stringify(loaded));
});
