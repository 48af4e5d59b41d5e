// The renderer in Chromium: the render fixture draws scenes of the real maps with the real art
// (a fixed camera, the pigeon, kernels, creatures) through the C++ command buffer. Screenshots of
// each scene go to test-results/ for review; chunked and unchunked drawing of the same frame must
// give the same pixels.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { distDir, drawUntilLoaded, launchBrowser, PATIENCE_MS, startServer } from './harness.mjs';

const here = path.dirname(new URL(import.meta.url).pathname);
const root = path.resolve(here, '../..');
const fixtureDir = path.resolve(distDir, '../e2e/render');
const results = path.join(root, 'test-results');
let server;
let browser;
let page;

before(async () => {
  server = await startServer({ '/e2e/render': fixtureDir, '/e2e/render/assets': path.join(distDir, 'assets') });
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.goto(`${server.url}e2e/render/`);
  await page.waitForFunction(() => window.fixture && JSON.parse(window.fixture.report()).ready, null, { timeout: PATIENCE_MS });
  mkdirSync(results, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Draws a scene until every image it asked for has arrived, then once more.
async function draw(scene, chunking = false) {
  await drawUntilLoaded(page, scene, chunking);
  return JSON.parse(await page.evaluate(([s, c]) => window.fixture.drawScene(s, c), [scene, chunking]));
}

// Keeps the canvas's pixels in the page under a name (they are too many to ship to the test).
async function keepPixels(name) {
  await page.evaluate((n) => {
    const c = document.getElementById('scene');
    window.kept = window.kept || {};
    window.kept[n] = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  }, name);
}

// How many channels of two kept images differ, and where the first difference is.
async function comparePixels(a, b) {
  return page.evaluate(([x, y]) => {
    const one = window.kept[x], two = window.kept[y];
    let differing = 0;
    let first = -1;
    for (let i = 0; i < one.length; i++) {
      if (one[i] !== two[i]) {
        differing++;
        if (first < 0) first = i;
      }
    }
    return { differing, first: first < 0 ? null : [(first >> 2) % 1280, Math.floor((first >> 2) / 1280)] };
  }, [a, b]);
}

// The colours of the canvas at these points, as [r, g, b].
function pixelsAt(points) {
  return page.evaluate((list) => {
    const ctx = document.getElementById('scene').getContext('2d');
    return list.map(([x, y]) => Array.from(ctx.getImageData(x, y, 1, 1).data.slice(0, 3)));
  }, points);
}

function assertNear(actual, expected, tolerance, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - expected[i]) <= tolerance), `${what}: ${actual} against ${expected}`);
}

const scenes = [
  // name, least objects drawn, least lights
  ['meadow', 40, 0],
  ['castle', 40, 3],
  ['bridge', 20, 2],
  ['desert-sandstorm', 20, 0],
  ['night', 30, 4],
  ['nest', 30, 0],
  ['sunflower-field', 10, 0],
  ['nest-silo', 10, 0],
  ['hub-wall', 20, 3],
  ['field-desert', 10, 0],
  ['fight-floor-1', 10, 0],
  ['fight-night', 10, 0],
  ['boss-floor-9', 10, 0],
  ['boss-floor-9-chains', 10, 0],
  ['boss-anubis', 10, 0],
  ['aquarium', 20, 1],
  ['fish-market', 30, 2],
  ['bridge-reeling', 20, 2],
  ['catch-popup', 20, 2],
  ['aquarium-shiny', 10, 1],
  ['twig-room', 10, 2],
  ['castle-evolution-6', 40, 3],
  ['bridge-gulls', 20, 2],
  ['sacrifice-room', 20, 5],
  ['hats', 0, 0],
  ['mine-ores', 40, 0],
  ['mine-ride', 1, 0],
  ['mine-boss-clock', 1, 0],
  ['mine-collapse', 1, 0],
  ['mine-hand', 20, 0],
  ['parrot-reqwib-room', 200, 3],
  ['secret-room-crow', 20, 1],
];

test('every scene draws from the real map data and art', async () => {
  const report = JSON.parse(await page.evaluate(() => window.fixture.report()));
  assert.equal(report.error, '');
  assert.equal(report.bound, true);
  for (const [scene, objects, lights] of scenes) {
    const stats = await draw(scene);
    assert.ok(stats.objectsDrawn >= objects, `${scene}: ${stats.objectsDrawn} objects`);
    assert.ok(stats.lightsDrawn >= lights, `${scene}: ${stats.lightsDrawn} lights`);
    assert.equal(stats.imagesLoading, 0, scene);
    await page.locator('#scene').screenshot({ path: path.join(results, `render-${scene}.png`) });
  }
  assert.deepEqual(browser.problems, []);
});

test('every expedition floor and secret room draws from its map and art', async () => {
  const views = [];
  for (let n = 1; n <= 8; n++) for (const part of ['top', 'middle', 'bottom']) views.push(`floor-${n}-${part}`);
  for (const room of [17, 18, 19, 20, 21]) views.push(`room-${room}`);
  for (const scene of views) {
    const stats = await draw(scene);
    assert.ok(stats.objectsDrawn >= 20, `${scene}: ${stats.objectsDrawn} objects`);
    assert.ok(stats.lightsDrawn >= 1, `${scene}: ${stats.lightsDrawn} lights`);
    assert.equal(stats.imagesLoading, 0, scene);
    await page.locator('#scene').screenshot({ path: path.join(results, `render-${scene}.png`) });
  }
  assert.deepEqual(browser.problems, []);
});

test("the companions: the meadow's flock of 16, Dave with his sons and wife on the desert meadow", async () => {
  const drawn = {};
  for (const scene of ['meadow', 'desert', 'desert-sandstorm', 'castle']) drawn[scene] = await draw(scene);
  assert.equal(drawn.meadow.sparrowsDrawn, 16);
  assert.equal(drawn.meadow.dovesDrawn, 0);
  for (const scene of ['desert', 'desert-sandstorm']) {
    assert.equal(drawn[scene].dovesDrawn, 4, scene);
    assert.equal(drawn[scene].sparrowsDrawn, 0, scene);
  }
  assert.deepEqual([drawn.castle.sparrowsDrawn, drawn.castle.dovesDrawn], [0, 0]);
  await draw('desert');
  await page.locator('#scene').screenshot({ path: path.join(results, 'render-desert.png') });
});

test('the sandstorm veils the desert', async () => {
  await draw('desert');
  await keepPixels('calm');
  await draw('desert-sandstorm');
  await keepPixels('storm');
  const [calm, storm] = await page.evaluate(() => ['calm', 'storm'].map((n) => {
    const d = window.kept[n];
    const sum = [0, 0, 0];
    for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; k++) sum[k] += d[i + k];
    return sum.map((v) => v / (d.length / 4));
  }));
  // The tan veil and the blowing dust pale the sand: brighter and bluer on average.
  assert.ok(storm[2] > calm[2] + 4, `blue ${calm[2].toFixed(1)} → ${storm[2].toFixed(1)}`);
  const { differing } = await comparePixels('calm', 'storm');
  assert.ok(differing > 1280 * 720, 'the storm covers the whole screen');
});

test('chunked and unchunked drawing of the same frame are pixel-identical', async () => {
  for (const scene of ['meadow-zoom', 'castle-zoom']) {
    const plain = await draw(scene, false);
    await keepPixels(`${scene}-plain`);
    const chunked = await draw(scene, true);
    await keepPixels(`${scene}-chunked`);
    assert.equal(plain.chunksDrawn, 0, scene);
    assert.ok(chunked.chunksDrawn > 0, `${scene}: no chunks drawn`);
    assert.equal(chunked.bandsDrawnByObject, 0, scene);
    const { differing, first } = await comparePixels(`${scene}-plain`, `${scene}-chunked`);
    assert.equal(differing, 0, `${scene}: ${differing} channels differ, the first at ${first}`);
    await page.locator('#scene').screenshot({ path: path.join(results, `render-${scene}-chunked.png`) });
  }
});

test('the bird stands on its feet point: feet at the collision point, the shadow showing below them', async () => {
  await draw('pigeon-hidden');
  await keepPixels('floor');
  const { player } = await draw('pigeon');
  await keepPixels('bird');
  await page.locator('#scene').screenshot({ path: path.join(results, 'render-pigeon.png') });
  // A changed pixel is shadow when it is the floor darkened by half, else the bird itself.
  const found = await page.evaluate(() => {
    const floor = window.kept.floor, bird = window.kept.bird;
    const out = { birdTop: Infinity, birdBottom: -1, birdLeft: Infinity, birdRight: -1, shadowBelow: 0 };
    const shadowRows = [];
    for (let i = 0; i < bird.length; i += 4) {
      if (bird[i] === floor[i] && bird[i + 1] === floor[i + 1] && bird[i + 2] === floor[i + 2]) continue;
      const x = (i >> 2) % 1280, y = Math.floor((i >> 2) / 1280);
      const shade = [0, 1, 2].every((k) => Math.abs(bird[i + k] - floor[i + k] / 2) <= 2);
      if (shade) {
        shadowRows.push(y);
        continue;
      }
      out.birdTop = Math.min(out.birdTop, y);
      out.birdBottom = Math.max(out.birdBottom, y);
      out.birdLeft = Math.min(out.birdLeft, x);
      out.birdRight = Math.max(out.birdRight, x);
    }
    out.shadowBelow = shadowRows.filter((y) => y > out.birdBottom).length;
    return out;
  });
  const [px, py] = player;
  // The feet (the lowest row of the bird) end at the point the bird collides at.
  assert.ok(found.birdBottom >= py - 4 && found.birdBottom < py, `feet at ${found.birdBottom}, the point at ${py}`);
  assert.ok(found.birdTop > py - 60, `the bird's top at ${found.birdTop}`);
  assert.ok(Math.abs((found.birdLeft + found.birdRight) / 2 - px) < 12, `the bird spans ${found.birdLeft}..${found.birdRight}`);
  // The flattened shadow lies on the ground under and below the feet.
  assert.ok(found.shadowBelow > 100, `${found.shadowBelow} shadow pixels below the feet`);
});

// The "lights" scene (tests/e2e/render_fixture/render_scenes.h): the flat Echo Field
// (#813fa0) under its darkness of 0.24, a lamp with a neighbour, the same lamp alone
// ("twin", at 900, 240, radius 90) and a cone shining down from (600, 540).
test('the lighting darkens the map, and each light cuts a hole and glows, at a third of the resolution', async () => {
  const stats = await draw('lights');
  assert.equal(stats.lightsDrawn, 4);
  const dark = [129, 63, 160].map((v) => v * (1 - 0.24));
  const [far, farToo] = await pixelsAt([[1200, 650], [60, 660]]);
  assertNear(far, dark, 1, 'far from the lights');
  assert.deepEqual(farToo, far);

  // The lamp: brightest at its centre, fading to the darkness by 1.3 radii, alike in every direction.
  const twin = [900, 240];
  const ring = (d) => [[twin[0] + d, twin[1]], [twin[0] - 1 - d, twin[1]], [twin[0], twin[1] + d], [twin[0], twin[1] - 1 - d]];
  const [centre] = await pixelsAt([twin]);
  for (let k = 0; k < 3; k++) assert.ok(centre[k] >= far[k] + 20, `centre ${centre} against ${far}`);
  let previous = centre;
  for (const d of [30, 60, 96]) {
    const around = await pixelsAt(ring(d));
    for (const p of around) assertNear(p, around[0], 1, `the ring at ${d}`);
    assert.ok(around[0][2] < previous[2] && around[0][2] > far[2], `at ${d}: ${around[0]} after ${previous}`);
    previous = around[0];
  }
  for (const p of await pixelsAt([...ring(124), ...ring(160)])) assert.deepEqual(p, far);

  // The cone lights below itself, not above.
  const [above, below] = await pixelsAt([[600, 480], [600, 600]]);
  assert.deepEqual(above, far);
  for (let k = 0; k < 3; k++) assert.ok(below[k] >= far[k] + 10, `below the cone ${below}`);

  // The lighting is drawn at a third of the resolution: three by three pixels alike.
  const row = await pixelsAt(Array.from({ length: 90 }, (_, i) => [780 + i, 241]));
  for (let i = 0; i < row.length; i++) assert.deepEqual(row[i], row[i - (i % 3)], `x ${780 + i}`);
});

test('lights whose glows meet are each blended once', async () => {
  await draw('lights');
  // The neighbour's glow ends before the lamp's centre, so the lamp looks like its twin.
  const [lamp, twin, neighbour] = await pixelsAt([[300, 240], [900, 240], [417, 240]]);
  assert.deepEqual(lamp, twin);
  assert.deepEqual(neighbour, twin);
});

// The lighting buffers are patched only where the last frame's lights were, or not redrawn at
// all when nothing changed: either way the lights scene looks as it does drawn from scratch.
test('lighting kept from the frame before gives the pixels of a fresh frame', async () => {
  await draw('meadow'); // another darkness: the next frame draws both buffers whole
  await draw('lights');
  await keepPixels('lights-fresh');
  await draw('nest'); // the same darkness with another light: only its patch is reset
  await draw('lights');
  await keepPixels('lights-patched');
  await draw('lights'); // nothing changed: the buffers are stamped on the screen as they are
  await keepPixels('lights-kept');
  for (const name of ['lights-patched', 'lights-kept']) {
    const { differing, first } = await comparePixels('lights-fresh', name);
    assert.equal(differing, 0, `${name}: ${differing} channels differ, the first at ${first}`);
  }
});

test("the bridge's deep water fills the world's lower half", async () => {
  await draw('bridge');
  // Open water left of the boat, below and above the middle (y 700) of the 1400 pixels of the
  // world; the camera is at (60, 170) and the bridge's darkness is 0.2.
  const [deep, shallow] = await pixelsAt([[360, 720 - 170 + 20], [360, 690 - 170]]);
  assertNear(deep, [0x59, 0xab, 0xc9].map((v) => v * 0.8), 1, 'below the middle');
  assertNear(shallow, [0x62, 0xab, 0xd4].map((v) => v * 0.8), 1, 'above the middle');
});

// For review, not a check: with QWIB_MAP_PICTURES naming a folder, each run floor and secret room is
// drawn whole by the renderer (views put side by side, the bird off the map) into
// render-<scene>.png, and every enemy kind's and the parrot's animations, frame by frame as the
// game slices their sheets, into animations-<kind>.png and animations.png; what looks amiss in
// the sheets (a sheet that does not match its kind's grid, empty or blank frames) goes to
// animations.txt.
const pictures = process.env.QWIB_MAP_PICTURES;
const noPictures = !pictures && 'set QWIB_MAP_PICTURES to a folder to get the pictures';

function writeDataUrl(file, url) {
  writeFileSync(path.join(pictures, file), Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'));
}

test('pictures of the run floors and secret rooms for review', { skip: noPictures }, async () => {
  mkdirSync(pictures, { recursive: true });
  const maps = [];
  for (let n = 1; n <= 8; n++) maps.push([`floor-${n}`, 0.5]);
  maps.push(['floor-night', 0.5]);
  for (const room of [17, 18, 19, 20, 21]) maps.push([`room-${room}`, 1]);
  for (const [scene, zoom] of maps) {
    const { world } = JSON.parse(await page.evaluate(([s, z]) => window.fixture.drawView(s, 0, 0, z), [scene, zoom]));
    const [width, height] = world.map((v) => Math.round(v * zoom));
    await page.evaluate(([w, h]) => {
      window.review = document.createElement('canvas');
      window.review.width = w;
      window.review.height = h;
    }, [width, height]);
    for (let y = 0; y < height; y += 720) {
      for (let x = 0; x < width; x += 1280) {
        await page.waitForFunction(([s, cx, cy, z]) => JSON.parse(window.fixture.drawView(s, cx, cy, z)).imagesLoading === 0,
          [scene, x / zoom, y / zoom, zoom], { timeout: PATIENCE_MS, polling: 100 });
        await page.evaluate(([s, cx, cy, z, px, py]) => {
          window.fixture.drawView(s, cx, cy, z);
          window.review.getContext('2d').drawImage(document.getElementById('scene'), px, py);
        }, [scene, x / zoom, y / zoom, zoom, x, y]);
      }
    }
    writeDataUrl(`render-${scene}.png`, await page.evaluate(() => window.review.toDataURL('image/png')));
  }
});

test('pictures of the enemies and the parrot, animation by animation, for review', { skip: noPictures }, async () => {
  mkdirSync(pictures, { recursive: true });
  await page.evaluate(() => window.fixture.loadReviewSheets());
  await page.waitForFunction(() => JSON.parse(window.fixture.reviewSheets()).pending === 0, null,
    { timeout: PATIENCE_MS, polling: 100 });
  const review = JSON.parse(await page.evaluate(() => window.fixture.reviewSheets()));
  // The sheets without lists of their own: rows of square cells.
  const nightRows = ['idle', 'move', 'attack', 'damage', 'death'];
  const parrotRows = ['idle', 'look about', 'moving', 'flying', 'cheer', 'attack dash', 'pecking', 'hurt', 'death'];
  const blocks = review.kinds.map((k) => ({ name: k.type, kind: k, url: `assets/sprites/enemies/${k.sheet}.png`,
    cell: k.columns ? 0 : 48, rowNames: nightRows }));
  blocks.push({ name: 'parrot', url: 'assets/sprites/parrot.png', cell: 32, columns: 8, rows: 9, rowNames: parrotRows });
  const out = await page.evaluate(async ([sheets, blocks]) => {
    const issues = [];
    const pages = {};
    const load = (url) => new Promise((done) => {
      const img = new Image();
      img.onload = () => done(img);
      img.onerror = () => done(null);
      img.src = url;
    });
    const drawn = [];
    for (const b of blocks) {
      const sheet = sheets.find((s) => s.url === b.url);
      const img = sheet && sheet.ok ? await load(b.url) : null;
      if (!img) {
        issues.push(`${b.name}: ${b.url} did not load`);
        continue;
      }
      // The sheet's pixels, to tell blank frames.
      const src = document.createElement('canvas');
      src.width = img.width;
      src.height = img.height;
      const sctx = src.getContext('2d');
      sctx.drawImage(img, 0, 0);
      const pixels = sctx.getImageData(0, 0, img.width, img.height).data;
      const blank = (x, y, w, h) => {
        for (let v = Math.max(0, y); v < Math.min(img.height, y + h); v++)
          for (let u = Math.max(0, x); u < Math.min(img.width, x + w); u++) if (pixels[(v * img.width + u) * 4 + 3] > 0) return false;
        return true;
      };
      const notes = [];
      const k = b.kind;
      if (k && k.columns && (k.columns * k.frameWidth !== img.width || k.rows * k.frameHeight !== img.height)) {
        notes.push(`catalog grid ${k.columns}x${k.rows} of ${k.frameWidth}x${k.frameHeight} is ` +
          `${k.columns * k.frameWidth}x${k.rows * k.frameHeight}, the sheet ${img.width}x${img.height}`);
      }
      let lists = sheet.lists;
      if (!lists) {
        const columns = b.columns ?? Math.floor(img.width / b.cell), rows = b.rows ?? Math.floor(img.height / b.cell);
        if (img.width % b.cell || img.height % b.cell) notes.push(`the sheet ${img.width}x${img.height} is not in ${b.cell}-px cells`);
        lists = [];
        for (let r = 0; r < rows; r++) {
          const frames = [];
          for (let c = 0; c < columns; c++) frames.push([c * b.cell, r * b.cell, b.cell, b.cell, 0]);
          lists.push({ name: `row ${r}${b.rowNames[r] ? ' ' + b.rowNames[r] : ''}`, frames });
        }
      }
      for (const l of lists) {
        if (!l.frames.length) notes.push(`"${l.name}" has no frames`);
        const out = l.frames.filter(([x, y, w, h]) => x < 0 || y < 0 || x + w > img.width || y + h > img.height).length;
        const empty = l.frames.filter(([x, y, w, h]) => blank(x, y, w, h)).length;
        if (out) notes.push(`"${l.name}": ${out} of ${l.frames.length} frames reach outside the sheet`);
        if (empty && !(b.cell && !sheet.lists)) notes.push(`"${l.name}": ${empty} of ${l.frames.length} frames are blank`);
      }
      for (const n of notes) issues.push(`${b.name}: ${n}`);
      // The layout: a title, then a row per list, frames at twice their size when small.
      const fw = Math.max(...lists.flatMap((l) => l.frames.map((f) => f[2])), 16);
      const fh = Math.max(...lists.flatMap((l) => l.frames.map((f) => f[3])), 16);
      const scale = fw <= 48 && fh <= 48 ? 2 : 1;
      const labelW = 230, gap = 4, titleH = 22 + 14 * notes.length;
      const widest = Math.max(...lists.map((l) => l.frames.length), 1);
      const canvas = document.createElement('canvas');
      canvas.width = Math.max(labelW + widest * (fw * scale + gap) + gap, 700);
      canvas.height = titleH + lists.length * (fh * scale + gap) + gap;
      const ctx = canvas.getContext('2d');
      ctx.imageSmoothingEnabled = false;
      ctx.fillStyle = '#1d1d22';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.font = '13px monospace';
      ctx.textBaseline = 'top';
      ctx.fillStyle = '#ffffff';
      ctx.fillText(`${b.name}  ${b.url}  ${img.width}x${img.height}` +
        (k && k.columns ? `  grid ${k.columns}x${k.rows} of ${k.frameWidth}x${k.frameHeight}` : ''), 6, 4);
      ctx.fillStyle = '#ff6b6b';
      notes.forEach((n, i) => ctx.fillText(n, 6, 20 + 14 * i));
      lists.forEach((l, r) => {
        const top = titleH + r * (fh * scale + gap);
        ctx.fillStyle = l.frames.length ? '#d8d8d8' : '#ff6b6b';
        const ms = l.frames.length && l.frames[0][4] ? ` ${l.frames[0][4]}ms` : '';
        ctx.fillText(`${l.name} (${l.frames.length}${ms})`, 6, top + 2);
        l.frames.forEach(([x, y, w, h], i) => {
          const left = labelW + i * (fw * scale + gap);
          ctx.fillStyle = '#34343c';
          ctx.fillRect(left, top, w * scale, h * scale);
          ctx.drawImage(img, x, y, w, h, left, top, w * scale, h * scale);
          if (blank(x, y, w, h)) {
            ctx.strokeStyle = '#ff6b6b';
            ctx.strokeRect(left + 0.5, top + 0.5, w * scale - 1, h * scale - 1);
          }
        });
      });
      pages[b.name] = canvas.toDataURL('image/png');
      drawn.push(canvas);
    }
    // All of them in one tall picture, two columns.
    const half = Math.ceil(drawn.length / 2);
    const columns = [drawn.slice(0, half), drawn.slice(half)];
    const colW = columns.map((c) => Math.max(...c.map((d) => d.width), 0));
    const all = document.createElement('canvas');
    all.width = colW[0] + colW[1] + 8;
    all.height = Math.max(...columns.map((c) => c.reduce((h, d) => h + d.height + 8, 0)));
    const actx = all.getContext('2d');
    actx.fillStyle = '#000000';
    actx.fillRect(0, 0, all.width, all.height);
    columns.forEach((c, i) => {
      let y = 0;
      for (const d of c) {
        actx.drawImage(d, i ? colW[0] + 8 : 0, y);
        y += d.height + 8;
      }
    });
    return { pages, all: all.toDataURL('image/png'), issues };
  }, [review.sheets, blocks]);
  for (const [name, url] of Object.entries(out.pages)) writeDataUrl(`animations-${name}.png`, url);
  writeDataUrl('animations.png', out.all);
  writeFileSync(path.join(pictures, 'animations.txt'), out.issues.join('\n') + '\n');
});
