// The DOM, timers and media seams in Chromium, through the fixture page of
// tests/e2e/dom_fixture: C++ builds a panel, answers its clicks and keys, and
// reports what its timers, the tick worker and media queries did.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { animationFrames, distDir, launchBrowser, PATIENCE_MS, startServer } from './harness.mjs';

const HOSTILE_NAME = '<img src=x onerror="window.pwned=1"><script>window.pwned=2</script> O\'Hara & "Co"';
let server;
let browser;

before(async () => {
  server = await startServer({ '/dom/': path.resolve(distDir, '../e2e/dom') });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openFixture(init) {
  const page = await browser.context.newPage();
  if (init) await page.addInitScript(init);
  await page.goto(`${server.url}dom/`);
  await page.waitForFunction(() => window.fixture !== undefined, null, { timeout: PATIENCE_MS });
  return page;
}

test('C++ builds the panel with every outside text escaped', async () => {
  const page = await openFixture();
  await page.evaluate((name) => window.fixture.buildPanel(name), HOSTILE_NAME);
  const panel = await page.evaluate(() => ({
    text: document.getElementById('player-name').textContent,
    title: document.getElementById('player-name').title,
    input: document.getElementById('name-input').value,
    bird: document.querySelector('[data-action="pet"]').dataset.birdName,
    injected: document.querySelectorAll('#fixture-panel img, #fixture-panel script').length,
    pwned: window.pwned ?? null,
  }));
  assert.deepEqual(panel, { text: HOSTILE_NAME, title: HOSTILE_NAME, input: HOSTILE_NAME, bird: HOSTILE_NAME,
    injected: 0, pwned: null });
  await page.close();
});

test('a click reaches C++ as a record of the nearest element with an id or an action', async () => {
  const page = await openFixture();
  await page.evaluate((name) => window.fixture.buildPanel(name), 'Bo');
  const box = await page.locator('#feed-button .icon').boundingBox();
  const x = Math.round(box.x + box.width / 2);
  const y = Math.round(box.y + box.height / 2);
  await page.keyboard.down('Shift');
  await page.mouse.click(x, y);
  await page.keyboard.up('Shift');
  const after = await page.evaluate(() => ({
    count: document.getElementById('feed-count').textContent,
    fed: document.getElementById('fixture-panel').classList.contains('fed'),
    cssVariable: document.getElementById('fixture-panel').style.getPropertyValue('--feed-count'),
    record: JSON.parse(window.fixture.lastEvent()),
  }));
  assert.equal(after.count, '1');
  assert.equal(after.fed, true);
  assert.equal(after.cssVariable, '1');
  assert.deepEqual(after.record, {
    type: 'click', targetId: 'feed-button', data: { action: 'feed', seedKind: 'golden' }, key: '', code: '',
    clientX: x, clientY: y, button: 0, buttons: 0, altKey: false, ctrlKey: false, shiftKey: true, metaKey: false,
  });

  await page.click('[data-action="pet"] span');
  const pet = JSON.parse(await page.evaluate(() => window.fixture.lastEvent()));
  assert.equal(pet.targetId, '');
  assert.deepEqual(pet.data, { action: 'pet', birdName: 'Bo' });
  assert.equal(await page.locator('#feed-count').textContent(), '1');
  await page.close();
});

test('keys arrive with key and code, and C++ can prevent the default', async () => {
  const page = await openFixture();
  await page.evaluate((name) => window.fixture.buildPanel(name), 'Bo');
  await page.evaluate(() => {
    window.prevented = [];
    window.addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented));
  });
  await page.focus('#name-input');
  await page.keyboard.press('KeyQ');
  await page.keyboard.press('Enter');
  const keys = JSON.parse(await page.evaluate(() => window.fixture.keyLog()));
  assert.deepEqual(keys.map((k) => [k.type, k.targetId, k.key, k.code]),
    [['keydown', 'name-input', 'q', 'KeyQ'], ['keydown', 'name-input', 'Enter', 'Enter']]);
  assert.deepEqual(await page.evaluate(() => window.prevented), [false, true]);
  await page.close();
});

test('timeouts, intervals and frames fire in time order; cleared ones never', async () => {
  const page = await openFixture();
  await page.evaluate(() => window.fixture.startTimerProbe());
  await page.waitForFunction(() => {
    const log = JSON.parse(window.fixture.timerLog());
    return ['done', 'timeout-60', 'frame'].every((e) => log.includes(e));
  }, null, { timeout: PATIENCE_MS });
  const log = JSON.parse(await page.evaluate(() => window.fixture.timerLog()));
  assert.deepEqual([...log].sort(), ['done', 'frame', 'interval-1', 'interval-2', 'timeout-10', 'timeout-60'],
    log.join(', '));
  // Each timer before any set after it with a longer delay, however late they all run.
  const at = (e) => log.indexOf(e);
  for (const [first, later] of [['timeout-10', 'interval-1'], ['timeout-10', 'timeout-60'],
    ['interval-1', 'timeout-60'], ['interval-1', 'interval-2'], ['interval-2', 'done']]) {
    assert.ok(at(first) < at(later), `${first} before ${later}: ${log.join(', ')}`);
  }
  await page.close();
});

test('the tick worker keeps at most one tick pending until the page says ready', async () => {
  const page = await openFixture();
  const ticks = () => page.evaluate(() => window.fixture.workerTicks());
  const ticksReach = (n) => page.waitForFunction((k) => window.fixture.workerTicks() >= k, n, { timeout: PATIENCE_MS });
  assert.equal(await page.evaluate(() => window.fixture.startTickWorker()), true);
  await ticksReach(1);
  // The worker's timer runs on every 16 ms meanwhile; none of its turns posts again.
  await animationFrames(page, 20);
  assert.equal(await ticks(), 1);
  await page.evaluate(() => window.fixture.workerReady());
  await ticksReach(2);
  await animationFrames(page, 20);
  assert.equal(await ticks(), 2);
  await page.evaluate(() => {
    window.fixture.workerStop();
    window.fixture.workerReady();
  });
  await animationFrames(page, 20);
  assert.equal(await ticks(), 2);
  await page.close();
});

test('the logic ticker runs on the worker, or on a window interval without workers', async () => {
  for (const [init, worker] of [[null, true], [() => { delete window.Worker; }, false]]) {
    const page = await openFixture(init);
    await page.evaluate(() => window.fixture.startTicker());
    await page.waitForFunction(() => window.fixture.tickerTicks() >= 5, null, { timeout: PATIENCE_MS });
    assert.equal(await page.evaluate(() => window.fixture.tickerUsesWorker()), worker);
    const stopped = await page.evaluate(() => {
      window.fixture.stopTicker();
      return window.fixture.tickerTicks();
    });
    await animationFrames(page, 20);
    assert.equal(await page.evaluate(() => window.fixture.tickerTicks()), stopped);
    await page.close();
  }
});

test('media queries report changes; sizes and visibility come from the window', async () => {
  const page = await openFixture();
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  assert.equal(await page.evaluate(() => window.fixture.watchReducedMotion()), false);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.waitForFunction(() => window.fixture.motionLog() !== '[]');
  assert.deepEqual(JSON.parse(await page.evaluate(() => window.fixture.motionLog())), [true]);
  const sizes = JSON.parse(await page.evaluate(() => window.fixture.viewSizes()));
  const expected = await page.evaluate(() => ({
    viewport: [innerWidth, innerHeight], screen: [screen.width, screen.height], pixelRatio: devicePixelRatio,
    hidden: document.hidden,
  }));
  assert.deepEqual(sizes, expected);
  await page.close();
});

test('page events on window reach C++ by name', async () => {
  const page = await openFixture();
  await page.evaluate(() => {
    window.fixture.listenWindowEvent('qwib-desktop-close-requested');
    window.dispatchEvent(new Event('qwib-desktop-close-requested'));
    window.dispatchEvent(new Event('resize-unrelated'));
    window.dispatchEvent(new Event('qwib-desktop-close-requested'));
  });
  assert.equal(await page.evaluate(() => window.fixture.windowEvents()), 2);
  await page.close();
});
