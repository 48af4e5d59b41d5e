// Every hat on every cell of the pigeon's sheet (rows idle, walk, peck and flight, frames 0 to 3),
// drawn by the render fixture in Chromium: each sits on the bird's head (hat_draws.mjs watches the
// draws), and the 36 × 16 birds, then the tintable four turned, are laid into contact sheets in
// test-results/hats/ for review.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { distDir, drawUntilLoaded, launchBrowser, PATIENCE_MS, startServer } from './harness.mjs';
import { assertOnHead, takeBirds, watchDraws } from './hat_draws.mjs';

const SHOTS = 'test-results/hats';
// The catalogue in sheet order; the tintable four take a hue.
const HATS = ['regular-cap', 'ash-cap', 'beany', 'boss-1', 'boss-2', 'boss-3', 'boss-4', 'boss-5', 'jell-o',
  'captain', 'link', 'holy', 'builder', 'bunny', 'chef', 'cowboy', 'cowboy-black', 'dave', 'gull', 'devil',
  'geode-helmet', 'deal-with-it', 'egg', 'porkpie', 'lucky', 'magic', 'magic-blue', 'pirate', 'rasta', 'santa',
  'skull', 'spring', 'top', 'top-black', 'pilgrim', 'waldo'];
const TINTABLE = ['regular-cap', 'beany', 'devil', 'waldo'];
const CELL = 120;  // the crop around the bird, in canvas pixels

let server;
let browser;
let page;

before(async () => {
  mkdirSync(SHOTS, { recursive: true });
  const fixtureDir = path.resolve(distDir, '../e2e/render');
  server = await startServer({ '/e2e/render': fixtureDir, '/e2e/render/assets': path.join(distDir, 'assets') });
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.addInitScript(watchDraws);
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.goto(`${server.url}e2e/render/`);
  await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null,
    { timeout: PATIENCE_MS });
  await drawUntilLoaded(page, `hat-pose:${HATS[0]}:0:0:0`);
  await page.evaluate(() => { window.__watchHats = true; });
  // The hat sheet is drawn from once it has decoded, which a loaded machine may finish a few frames
  // after the fixture reports its images in: draw until the first hat shows.
  for (let i = 0; i < 600; i++) {
    await takeBirds(page);
    await page.evaluate((scene) => window.fixture.drawScene(scene, false), `hat-pose:${HATS[0]}:0:0:0`);
    if ((await takeBirds(page)).some((b) => b.hat)) break;
    await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
  }
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Draws each hat on the 16 cells, checks it on the head and lays the crops into one sheet: a block
// of 4 × 4 birds a hat, `across` blocks a row. Answers the sheet as PNG bytes.
async function contactSheet(hats, hue, across) {
  const rows = Math.ceil(hats.length / across);
  await page.evaluate(([w, h]) => {
    window.__sheet = document.createElement('canvas');
    window.__sheet.width = w;
    window.__sheet.height = h;
    const g = window.__sheet.getContext('2d');
    g.fillStyle = '#202020';
    g.fillRect(0, 0, w, h);
  }, [across * 4 * CELL + across * 8, rows * 4 * CELL + rows * 8]);
  for (const [n, hat] of hats.entries()) {
    for (let row = 0; row < 4; row++) {
      for (let frame = 0; frame < 4; frame++) {
        await takeBirds(page);
        await page.evaluate((s) => window.fixture.drawScene(s, false), `hat-pose:${hat}:${row}:${frame}:${hue}`);
        const birds = await takeBirds(page);
        const bird = birds.find((b) => b.row === row && b.frame === frame);
        const what = `${hat} on row ${row}, frame ${frame}`;
        assert.ok(bird, `${what}: the bird's cell was drawn`);
        assertOnHead(bird, what);
        if (hue) assert.equal(bird.hat.source, 'HTMLCanvasElement', `${what}: the turned copy`);
        const x = (n % across) * (4 * CELL + 8) + frame * CELL;
        const y = Math.floor(n / across) * (4 * CELL + 8) + row * CELL;
        await page.evaluate(([bx, by, dx, dy, c]) => {
          window.__sheet.getContext('2d').drawImage(document.getElementById('scene'),
            Math.round(bx - c / 2), Math.round(by - c * 0.6), c, c, dx, dy, c, c);
        }, [bird.x, bird.y, x, y, CELL]);
      }
    }
  }
  const url = await page.evaluate(() => window.__sheet.toDataURL('image/png'));
  return Buffer.from(url.slice(url.indexOf(',') + 1), 'base64');
}

test('every hat sits on the head in all 16 cells of the sheet', async () => {
  writeFileSync(path.join(SHOTS, 'all-hats-16-frames.png'), await contactSheet(HATS, 0, 6));
});

test('the tintable four, turned, sit on the head in all 16 cells', async () => {
  writeFileSync(path.join(SHOTS, 'tinted-four-16-frames.png'), await contactSheet(TINTABLE, 200, 4));
});

test("the room's birds wear the hats their customisation records name, the tintable ones turned", async () => {
  await drawUntilLoaded(page, 'hats');
  await takeBirds(page);
  await page.evaluate(() => window.fixture.drawScene('hats', false));
  const birds = await takeBirds(page);
  // The 36 birds of the room, one a hat, and the player's own in a tinted beany.
  assert.equal(birds.length, 37);
  for (const [i, bird] of birds.entries()) assertOnHead(bird, `bird ${i}`);
  assert.equal(birds.filter((b) => b.hat.source === 'HTMLCanvasElement').length, 5, 'the four turned, and the beany');
  await page.locator('#scene').screenshot({ path: path.join(SHOTS, 'room-birds-in-hats.png') });
});
