// Shared set-up for the browser tests: the web build served by qwib-serve on
// 127.0.0.1 and Debian's Chromium driven headless by playwright-core.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterEach, beforeEach } from 'node:test';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const distDir = path.resolve(root, process.env.QWIB_DIST ?? 'build/web/dist');
const serveBin = path.resolve(root, process.env.QWIB_SERVE ?? 'build/native/tools/qwib-serve');

// The deadline of every wait for a page condition: a busy machine makes the tests
// slower, never makes them fail (a page can take tens of seconds to start at a load of
// several times the cores). It only turns a hang into a failure: no wait lasts it out.
export const PATIENCE_MS = 120000;

// Starts qwib-serve on a free port; extra mounts as {'/prefix': dir}.
export async function startServer(mounts = {}) {
  const args = ['--root', distDir, '--port', '0'];
  for (const [prefix, dir] of Object.entries(mounts)) args.push('--mount', `${prefix}=${dir}`);
  const proc = spawn(serveBin, args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve(m[0]);
    });
    proc.on('exit', (code) => reject(new Error(`qwib-serve exited with ${code}`)));
  });
  return { url, close: () => proc.kill('SIGTERM') };
}

// Pages a test opened and left open (it failed before closing them) are closed after it: a game
// page left behind would hold the save's writer lease, and every later page of the profile would
// start as a second tab. Pages opened outside a test (in `before`) are shared and kept.
let testRunning = false;
const pagesOfThisTest = new Set();
beforeEach(() => { testRunning = true; });
afterEach(async () => {
  testRunning = false;
  const left = [...pagesOfThisTest].filter((page) => !page.isClosed());
  pagesOfThisTest.clear();
  await Promise.all(left.map((page) => page.close().catch(() => {})));
});

// The test runner sets QWIB_E2E_BASELINE_WASM=1: the page's WebAssembly then runs on V8's baseline
// compiler only. The code does the same; what goes is the optimizing compile of a 3 MB module on every
// page load, nearly half of a game's start on a two-core machine. Benches leave it unset and measure the
// optimized code a player runs.
const BASELINE_WASM = process.env.QWIB_E2E_BASELINE_WASM === '1' ? ['--js-flags=--liftoff-only'] : [];

// A fresh browser profile per call. Console errors and page errors are collected. Every action
// and wait without its own timeout gets the suite's patience (Playwright's 30 s default is too
// short on a loaded machine).
// `device`: playwright's viewport, isMobile, hasTouch and deviceScaleFactor, for an emulated phone.
export async function launchBrowser({ locale = 'en-US', device = {} } = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'qwib-e2e-'));
  const context = await chromium.launchPersistentContext(dir, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    locale,
    ...device,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', ...BASELINE_WASM],
    env: { ...process.env, TMPDIR: dir },
  });
  const problems = [];
  const watch = (page) => {
    page.on('console', (msg) => { if (msg.type() === 'error') problems.push(msg.text()); });
    page.on('pageerror', (err) => problems.push(String(err)));
  };
  context.setDefaultTimeout(PATIENCE_MS);
  context.pages().forEach(watch);
  context.on('page', (page) => {
    watch(page);
    if (testRunning) pagesOfThisTest.add(page);
  });
  return {
    context,
    problems,
    async newPage() {
      const existing = context.pages().find((p) => p.url() === 'about:blank');
      return existing ?? context.newPage();
    },
    async close() {
      await context.close();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Every save of the page's origin lives twice: in localStorage and in this database.
export const SAVE_DATABASE = 'qwib-local-persistence';

// Before the next load of `page` (once; later reloads keep what the game saved): removes every
// stored save, both copies (the game's own open of the database waits behind the deletion), then
// stores `items` (key -> text, or a value stored as its JSON). Staged this way, not from the live
// page, because a live game writes its own save back when the page leaves. `clear: false` keeps the
// origin's other localStorage keys.
export async function stageStorage(page, items = {}, { clear = true } = {}) {
  const flag = `qwib-staged-${Math.random().toString(36).slice(2)}`;
  const entries = Object.entries(items).map(([k, v]) => [k, typeof v === 'string' ? v : JSON.stringify(v)]);
  await page.addInitScript(([once, database, wipe, values]) => {
    if (sessionStorage.getItem(once)) return;
    sessionStorage.setItem(once, '1');
    if (wipe) {
      localStorage.clear();
    } else {
      for (const key of Object.keys(localStorage)) {
        if (key === 'qwib_save' || key.startsWith('qwib_save_') || key.startsWith('qwib_persistence_')) {
          localStorage.removeItem(key);
        }
      }
    }
    indexedDB.deleteDatabase(database);
    for (const [key, value] of values) localStorage.setItem(key, value);
  }, [flag, SAVE_DATABASE, clear, entries]);
}

// Forces a save from the page's current state; answers the play time it holds and the number of
// writes the save manager had finished before it. A write already under way when the save is forced
// finishes first (the store keeps the order) but no longer counts: the first write to count after the
// force is this save's.
export function forceSave(page) {
  return page.evaluate(() => {
    const writes = JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0;
    window.game.save(true);
    return { writes, playTime: window.game.playTime };
  });
}

// Waits until the save manager has finished a write after `writes` (see forceSave): both copies
// then hold that save or a newer one.
export async function writeSettled(page, writes) {
  await page.waitForFunction((w) => (JSON.parse(window.qwibModule.saveWriteTimings())?.writes ?? 0) > w, writes,
    { timeout: PATIENCE_MS });
}

// Forces a save and waits until the store has written it; answers the stored text.
export async function saveAndSettle(page) {
  await writeSettled(page, (await forceSave(page)).writes);
  return page.evaluate(() => localStorage.getItem('qwib_save'));
}

// Forces a save, waits until it is stored and answers the state it holds.
export async function savedState(page) {
  const text = await saveAndSettle(page);
  return page.evaluate((t) => JSON.parse(window.qwibModule.decodeSaveText(t)), text);
}

// Stops the clock of the page's browser context (installed with clock.install() before the page
// loaded): from then on the game moves only by advanceTime and the clock's runFor and fastForward,
// however long the test's steps take on a busy machine. A pause is set ahead of the page's time, which
// runs on meanwhile: the clock first jumps a minute, the timers due by then fire once and the next
// tick simulates no more than its cap. The clock is the whole context's: give such a page a browser
// of its own.
export async function pauseClock(page) {
  await page.clock.pauseAt(await page.evaluate(() => Date.now()) + 60000);
}

// Presses the arrow and waits until the bird has arrived on the next map. A page just up on a busy
// machine may still be in a transition of its own, which takes no press: the arrow is pressed again
// whenever the page stands still on the map it started on.
export async function pressArrow(page, id) {
  const from = await page.evaluate(() => JSON.parse(window.render_game_to_text()).map.id);
  await page.waitForFunction(([arrowId, map]) => {
    const { map: on, modes } = JSON.parse(window.render_game_to_text());
    if (on.id !== map) return !modes.isTransitioning;
    if (!modes.isTransitioning) {
      document.getElementById(arrowId)
        .dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
    }
    return false;
  }, [id, from], { timeout: PATIENCE_MS, polling: 100 });
}

// Waits until the page's WebAssembly module is up (window.qwibModule).
export async function waitForModule(page) {
  await page.waitForFunction(() => window.qwibModule !== undefined, null, { timeout: PATIENCE_MS });
}

// Waits until the game page has published window.game and its loading overlay is gone.
export async function waitForGame(page) {
  await page.waitForFunction(() => window.game !== undefined, null, { timeout: PATIENCE_MS });
  await page.waitForFunction(() => !document.getElementById('loading-screen'), null, { timeout: PATIENCE_MS });
}

// Walks the bird with the keys to the nearest kernel of the current map, one short step at a time,
// until it holds `count` popcorn (or `steps` steps have passed); answers the last snapshot. The page's
// own frames move the bird between steps too, so each step steers again from where the bird is. A
// kernel it gets no nearer to (behind a house, past a fence) is walked around: sideways one way, then
// the other, then further; after that it is passed over. The ground holds only so many kernels and
// they all may lie out of reach for a while, so passed-over kernels are tried again when nothing else
// is left.
export async function collectKernels(page, count, { steps = 4000 } = {}) {
  const held = new Set();
  const hold = async (keys) => {
    for (const key of [...held]) if (!keys.has(key)) { await page.keyboard.up(key); held.delete(key); }
    for (const key of keys) if (!held.has(key)) { await page.keyboard.down(key); held.add(key); }
  };
  const toward = (dx, dy) => {
    const keys = new Set();
    if (Math.abs(dx) > 6) keys.add(dx > 0 ? 'd' : 'a');
    if (Math.abs(dy) > 6) keys.add(dy > 0 ? 's' : 'w');
    return keys;
  };
  const passedOver = new Set();
  let target = null;
  let nearest = Infinity;
  let stale = 0;
  let detours = 0;
  let detour = null;  // {keys, left}: steps still to walk sideways
  let snapshot;
  try {
    for (let i = 0; i < steps; i++) {
      const step = await page.evaluate(() => ({ snapshot: JSON.parse(window.advanceTime(50)), popcorn: window.qwibPopcornDebug() }));
      snapshot = step.snapshot;
      if (snapshot.resources.popcorn >= count) break;
      const { pickupX, pickupY } = step.popcorn;
      const distance = (k) => Math.hypot(k.x - pickupX, k.y - pickupY);
      if (step.popcorn.kernels.length && step.popcorn.kernels.every((k) => passedOver.has(k.id))) passedOver.clear();
      const kernels = step.popcorn.kernels.filter((k) => !passedOver.has(k.id));
      let kernel = kernels.find((k) => k.id === target);
      if (!kernel) {
        kernel = kernels.sort((a, b) => distance(a) - distance(b))[0];
        target = kernel?.id ?? null;
        nearest = Infinity;
        stale = 0;
        detours = 0;
        detour = null;
      }
      if (!kernel) {
        await hold(new Set());  // the next one lands soon
        continue;
      }
      const dx = kernel.x - pickupX;
      const dy = kernel.y - pickupY;
      if (detour) {
        await hold(detour.keys);
        if (--detour.left <= 0) {
          detour = null;
          nearest = Infinity;
          stale = 0;
        }
        continue;
      }
      const d = distance(kernel);
      if (d < nearest - 2) {
        nearest = d;
        stale = 0;
      } else if (++stale > 20) {
        if (++detours > 6) {
          passedOver.add(kernel.id);
          target = null;
          continue;
        }
        // Sideways across the blocked direction, alternating sides, each time further.
        const side = detours % 2 ? 1 : -1;
        const keys = Math.abs(dx) >= Math.abs(dy) ? new Set([side > 0 ? 's' : 'w']) : new Set([side > 0 ? 'd' : 'a']);
        detour = { keys, left: 10 * Math.ceil(detours / 2) };
        continue;
      }
      await hold(toward(dx, dy));
    }
  } finally {
    await hold(new Set());
  }
  return snapshot;
}

// Waits until the page has run `count` animation frames (at most 60 a second, so at
// least count / 60 s pass, more on a busy machine): the window in which something that
// must not happen would have shown.
export async function animationFrames(page, count) {
  await page.evaluate((n) => new Promise((done) => {
    let seen = 0;
    const frame = () => (++seen >= n ? done() : requestAnimationFrame(frame));
    requestAnimationFrame(frame);
  }), count);
}

// Draws `scene` of the render fixture until the images it asks for have all arrived
// (the first draw asks for them), however long they take.
export async function drawUntilLoaded(page, scene, chunking = false) {
  try {
    await page.waitForFunction(([s, c]) => JSON.parse(window.fixture.drawScene(s, c)).imagesLoading === 0,
      [scene, chunking], { timeout: PATIENCE_MS, polling: 100 });
  } catch (error) {
    throw new Error(`the images of the scene "${scene}" did not arrive: ${error.message}`);
  }
}

// A save far into the game: every badge's currency held, the mine and the nest open.
export const LATE_GAME_SAVE = {
  saveVersion: 14,
  resources: {
    popcorn: 1.25e9, goldenPopcorn: 3400, echoPopcorn: 120, goldenFeathers: 88, sunflowerSeeds: 5600,
    monetariaMoneta: 900, twigs: 450, bruteOre: 75,
  },
  evolutionCount: 5,
  rebirthCount: 12,
  hasUnlockedEvolve: true,
  hasEnteredDungeon: true,
  hasUnlockedDesertMap: true,
  hasSeenDesertMapIntro: true,
  desertMapTutorialStage: 'complete',
  floorOneMineEntranceOpened: true,
  hasSeenMineTab: true,
  totalFishCaught: 340,
  sunflowerUpgrades: { d_sunflower_machine: 1, d_archivist_popcorn_echo: 1 },
  mine: { milestoneLevel: 2, goldOre: 14 },
};
