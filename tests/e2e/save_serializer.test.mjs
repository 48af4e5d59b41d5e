// The save serializer's worker in a real page: a large state is serialized off
// the main thread and its save text decodes, in the page, back to the same JSON.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, startServer, waitForModule } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const saveKey = readFileSync(path.join(root, 'game/persistence/save_text.h'), 'utf8')
  .match(/kSaveKey = "([^"]+)"/)[1];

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

// Records how workers are made: the Blob's type, the worker's URL, revoked URLs.
function watchWorkers() {
  window.__workerLog = { blobs: [], workers: [], revoked: [] };
  const NativeBlob = window.Blob;
  window.Blob = function (parts, options) {
    window.__workerLog.blobs.push(options && options.type);
    return new NativeBlob(parts, options);
  };
  window.Blob.prototype = NativeBlob.prototype;
  // The page also runs its tick worker; only workers made from the serializer's
  // script type are the save worker.
  const typeOfUrl = new Map();
  const createUrl = URL.createObjectURL.bind(URL);
  URL.createObjectURL = (blob) => {
    const url = createUrl(blob);
    typeOfUrl.set(url, blob.type);
    return url;
  };
  const NativeWorker = window.Worker;
  window.Worker = function (url, options) {
    if (typeOfUrl.get(String(url)) === 'application/javascript') window.__workerLog.workers.push(String(url));
    return new NativeWorker(url, options);
  };
  const revoke = URL.revokeObjectURL.bind(URL);
  URL.revokeObjectURL = (url) => {
    window.__workerLog.revoked.push(url);
    revoke(url);
  };
}

async function openPage() {
  const page = await browser.newPage();
  await page.addInitScript(watchWorkers);
  await page.goto(server.url);
  await waitForModule(page);
  return page;
}

// Serializes a generated late-game-sized state and checks its text in the page:
// the module's decoder and the browser's own atob + XOR + strict UTF-8. `made`: the
// serializer's workers and script Blobs this call started (the game may start its own
// for its saves at any time, also on this page).
async function serializeLargeState(page, key) {
  return page.evaluate(async (saveKey) => {
    const fish = [];
    for (let i = 0; i < 12000; i++) {
      fish.push({ fishId: `fish_${i}`, count: i * 7, weightKg: i / 3, note: 'Pombo 🐦 é 鸽 \uFFFD' });
    }
    const state = {
      saveVersion: 14,
      playTime: 2 ** 60,
      resources: { popcorn: 2 ** 60, goldenPopcorn: '1.5e400' },
      player: { x: 10.5, y: -3, customization: { hue: 200 } },
      fishInventory: fish,
    };
    const json = JSON.stringify(state);
    const log = window.__workerLog ?? { workers: [], blobs: [] };
    const made = { workers: log.workers.length, blobs: log.blobs.length };
    const result = await new Promise((resolve) => {
      window.qwibModule.serializeSave(json, resolve);
      made.workers = log.workers.slice(made.workers);
      made.blobs = log.blobs.slice(made.blobs).filter((type) => type === 'application/javascript');
    });
    const bytes = Uint8Array.from(atob(result.encoded), (c, i) => c.charCodeAt(0) ^ saveKey.charCodeAt(i % saveKey.length));
    return {
      jsonLength: json.length,
      sameJson: result.json === json,
      moduleDecodes: window.qwibModule.decodeSaveText(result.encoded) === json,
      browserDecodes: new TextDecoder('utf-8', { fatal: true }).decode(bytes) === json,
      unsafePaths: result.unsafePaths,
      inWorker: result.inWorker,
      workerError: result.workerError,
      error: result.error ?? null,
      made,
    };
  }, key);
}

test('the worker serializes a state over 1 MB and its text decodes to the same JSON', async () => {
  const page = await openPage();
  const got = await serializeLargeState(page, saveKey);
  assert.ok(got.jsonLength >= 1_000_000, `state JSON is ${got.jsonLength} characters`);
  const made = got.made;
  assert.deepEqual(
    { ...got, jsonLength: undefined, made: undefined },
    {
      jsonLength: undefined,
      made: undefined,
      sameJson: true,
      moduleDecodes: true,
      browserDecodes: true,
      unsafePaths: ['state.playTime (1152921504606847000)'],
      inWorker: true,
      workerError: null,
      error: null,
    },
  );
  assert.equal(made.workers.length, 1);
  assert.match(made.workers[0], /^blob:/);
  assert.deepEqual(made.blobs, ['application/javascript']);
  const again = await serializeLargeState(page, saveKey);
  assert.equal(again.inWorker, true);
  assert.deepEqual(again.made, { workers: [], blobs: [] }, 'one worker serves both saves');
  const log = await page.evaluate(() => window.__workerLog);
  assert.ok(log.revoked.includes(made.workers[0]), 'the Blob URL is revoked once the worker exists');
  // Missing page assets are the page shell's business; the save path logs nothing.
  assert.deepEqual(browser.problems.filter((p) => !p.startsWith('Failed to load resource')), []);
});

test('a worker that throws rests for one save, then a fresh worker serializes again', async () => {
  const page = await browser.newPage();
  await page.addInitScript(() => {
    // Workers made while the flag is up throw as they start.
    const NativeWorker = window.Worker;
    window.Worker = function (url, options) {
      if (!window.__breakWorkers) return new NativeWorker(url, options);
      const broken = new Blob(['throw new Error("broken worker")'], { type: 'application/javascript' });
      return new NativeWorker(URL.createObjectURL(broken));
    };
  });
  await page.goto(server.url);
  await waitForModule(page);
  await page.evaluate(() => { window.__breakWorkers = true; });
  const first = await serializeLargeState(page, saveKey);
  assert.equal(first.inWorker, false);
  assert.equal(first.workerError, 'save_worker_failed');
  assert.equal(first.sameJson && first.moduleDecodes && first.browserDecodes, true);
  const resting = await serializeLargeState(page, saveKey);
  assert.equal(resting.inWorker, false);
  assert.equal(resting.workerError, null, 'the save after the failure does not try a worker');
  await page.evaluate(() => { window.__breakWorkers = false; });
  const again = await serializeLargeState(page, saveKey);
  assert.equal(again.inWorker, true, 'the worker is not given up for the rest of the page');
  assert.equal(again.sameJson && again.moduleDecodes && again.browserDecodes, true);
  await page.close();
});
