// What the benches read through a CDP session: a CPU profile's top functions, a trace's events,
// and the late-game field save they share.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { PATIENCE_MS, stageStorage } from '../e2e/harness.mjs';

// The functions of most self time in a CPU profile of CDP's Profiler (Profiler.stop), in ms.
export function topSelfTime(profile, count) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const self = new Map();
  const dt = profile.timeDeltas ?? [];
  for (let i = 0; i < profile.samples.length; i++) {
    const f = byId.get(profile.samples[i]).callFrame;
    const name = `${f.functionName || '(anonymous)'} ${f.url ? path.basename(f.url) : ''}`.trim();
    self.set(name, (self.get(name) ?? 0) + (dt[i + 1] ?? 0) / 1000);
  }
  const total = [...self.values()].reduce((s, v) => s + v, 0);
  return { total, top: [...self.entries()].sort((a, b) => b[1] - a[1]).slice(0, count) };
}

// Ends a trace started with Tracing.start (transferMode 'ReturnAsStream') and answers its text.
export async function endTrace(cdp) {
  const done = new Promise((resolve) => cdp.once('Tracing.tracingComplete', resolve));
  await cdp.send('Tracing.end');
  const { stream } = await done;
  const chunks = [];
  for (;;) {
    const chunk = await cdp.send('IO.read', { handle: stream });
    chunks.push(chunk.base64Encoded ? Buffer.from(chunk.data, 'base64').toString() : chunk.data);
    if (chunk.eof) break;
  }
  await cdp.send('IO.close', { handle: stream });
  return chunks.join('');
}

// A late-game save: every station of both trees bought, ten evolutions, plenty of every currency.
export function lateFieldSave(extra = {}) {
  const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
  const ids = [...readFileSync(path.join(root, 'assets/field/stations.def'), 'utf8')
    .matchAll(/^STATION\(\s*\w+,\s*(\w+),/gm)].map((m) => m[1]);
  return {
    saveVersion: 14,
    resources: { popcorn: 1e40, goldenFeathers: 1e25, sunflowerSeeds: 1e45, monetariaMoneta: 1e12 },
    playTime: 3.6e6,
    rebirthCount: 400,
    evolutionCount: 10,
    goldenCascadeBestReqwib: 1e20,
    sunflowerUpgrades: Object.fromEntries(ids.map((id) => [id, 1])),
    hasSeenDesertMapIntro: true,
    hasSeenSeedTab: true,
    hasSatOnSunflowerMachine: true,
    ...extra,
  };
}

// Puts `window.qwibCountCanvasCommands(draw)` into the page: every method call and property set of the
// 2D context made while `draw` runs, counted, the context put back after.
export function installCanvasCommandCounter(page) {
  return page.evaluate(() => {
    window.qwibCountCanvasCommands = (draw) => {
      const counts = { calls: 0, sets: 0 };
      const proto = CanvasRenderingContext2D.prototype;
      const originals = [];
      for (const name of Object.getOwnPropertyNames(proto)) {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (name === 'constructor') continue;
        originals.push([name, d]);
        if (typeof d.value === 'function') {
          const f = d.value;
          Object.defineProperty(proto, name, { ...d, value(...a) { counts.calls++; return f.apply(this, a); } });
        } else if (d.set) {
          const set = d.set;
          Object.defineProperty(proto, name, { ...d, set(v) { counts.sets++; set.call(this, v); } });
        }
      }
      try {
        draw();
      } finally {
        for (const [name, d] of originals) Object.defineProperty(proto, name, d);
      }
      return counts;
    };
  });
}

// A 1280 × 720 page of the game loaded from `save`, served cross-origin isolated (so that the page's
// timers are precise enough for the benches), its loading screen gone.
export async function openIsolatedGame(browser, server, save) {
  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.route(`${server.url}**`, async (route) => {
    const response = await route.fetch();
    await route.fulfill({
      response,
      headers: { ...response.headers(), 'cross-origin-opener-policy': 'same-origin',
        'cross-origin-embedder-policy': 'require-corp' },
    });
  });
  await stageStorage(page, { qwib_save: save });
  await page.goto(server.url);
  await page.waitForFunction(() => window.game && !document.getElementById('loading-screen'), null,
    { timeout: PATIENCE_MS });
  return page;
}
