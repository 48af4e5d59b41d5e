// The volume settings change what the page really outputs. Before the page loads, every
// element's play() is wrapped so that, once the tap is started, each played element is
// routed through the tap's own audio graph: a media-element source into an audio worklet
// that sums squares and keeps the peak on the audio thread (a main-thread processor loses
// the blocks it is too busy to take, and with them whole clicks). Then: music at 100 % and
// 30 % differ by that factor, music off is silent with no play, and a click at 100 % and 50 %
// effect volume peaks in that ratio. Every wait is for a page condition.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { PATIENCE_MS, launchBrowser, stageStorage, startServer, waitForGame } from './harness.mjs';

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

const MEADOW = {
  saveVersion: 14,
  resources: { popcorn: 0 },
  rebirthCount: 1,
  hasUnlockedEvolve: true,
};

function installTap() {
  const tap = { ctx: null, node: null, sources: new Map(), plays: 0, sumSq: 0, n: 0, peak: 0, silentRun: 0, from: 0 };
  const played = new Set();
  const route = (el) => {
    // The keepalive element plays a media stream, not a sound of the game.
    if (!tap.node || el.srcObject || tap.sources.has(el)) return;
    const source = tap.ctx.createMediaElementSource(el);
    source.connect(tap.node);
    tap.sources.set(el, source);
  };
  const play = HTMLMediaElement.prototype.play;
  HTMLMediaElement.prototype.play = function wrappedPlay() {
    if (!this.srcObject) {
      tap.plays += 1;
      played.add(this);
      route(this);
    }
    return play.call(this);
  };
  // Every render quantum is measured on the audio thread; a batch of them reaches the page as
  // one message, stamped with the frame it starts at.
  const processor = `
    class QwibTap extends AudioWorkletProcessor {
      constructor() {
        super();
        this.batch = { start: -1, frames: 0, sumSq: 0, peak: 0, quietTail: 0 };
      }
      process(inputs) {
        const channels = inputs[0];
        const b = this.batch;
        if (b.start < 0) b.start = currentFrame;
        const frames = channels.length ? channels[0].length : 128;
        for (let i = 0; i < frames; i += 1) {
          let loudest = 0;
          for (const data of channels) {
            b.sumSq += data[i] * data[i];
            loudest = Math.max(loudest, Math.abs(data[i]));
          }
          b.peak = Math.max(b.peak, loudest);
          b.quietTail = loudest < 1e-4 ? b.quietTail + 1 : 0;
        }
        b.frames += frames;
        if (b.frames >= 1024) {
          this.port.postMessage(b);
          this.batch = { start: -1, frames: 0, sumSq: 0, peak: 0, quietTail: 0 };
        }
        return true;
      }
    }
    registerProcessor('qwib-tap', QwibTap);`;
  tap.start = async () => {
    tap.ctx = new AudioContext();
    await tap.ctx.audioWorklet.addModule(URL.createObjectURL(new Blob([processor], { type: 'text/javascript' })));
    tap.node = new AudioWorkletNode(tap.ctx, 'qwib-tap',
      { outputChannelCount: [2], channelCount: 2, channelCountMode: 'explicit' });
    tap.node.port.onmessage = ({ data: b }) => {
      // A batch rendered before the last reset belongs to the measurement before it.
      if (b.start < tap.from) return;
      tap.sumSq += b.sumSq;
      tap.n += b.frames * 2;
      tap.peak = Math.max(tap.peak, b.peak);
      tap.silentRun = b.quietTail === b.frames ? tap.silentRun + b.frames : b.quietTail;
    };
    tap.node.connect(tap.ctx.destination);
    for (const el of played) route(el);
    return tap.ctx.resume();
  };
  tap.busy = () => [...played].some((el) => !el.paused && !el.ended);
  tap.reset = () => {
    tap.from = Math.round(tap.ctx.currentTime * tap.ctx.sampleRate);
    tap.silentRun = 0;
    tap.sumSq = 0;
    tap.n = 0;
    tap.peak = 0;
    tap.plays = 0;
  };
  tap.rms = () => Math.sqrt(tap.sumSq / Math.max(1, tap.n));
  window.qwibTestTap = tap;
}

async function setRange(page, id, value) {
  await page.evaluate(([i, v]) => {
    const el = document.getElementById(i);
    el.value = v;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }, [id, value]);
}

const trackVolume = (page) => page.evaluate(() => window.qwibSoundDebug().tracks.general?.volume ?? -1);

// The level over `seconds` of output, measured from now.
async function measure(page, seconds) {
  await page.evaluate(() => window.qwibTestTap.reset());
  await page.waitForFunction((s) => {
    const t = window.qwibTestTap;
    return t.n >= s * t.ctx.sampleRate * 2;
  }, seconds, { timeout: PATIENCE_MS });
  return page.evaluate(() => ({ rms: window.qwibTestTap.rms(), peak: window.qwibTestTap.peak,
    plays: window.qwibTestTap.plays }));
}

// The peak of one click: waits for quiet, clicks `id`, waits until the sound has played out.
async function clickPeak(page, id) {
  await page.waitForFunction(() => window.qwibTestTap.silentRun > 4096, null, { timeout: PATIENCE_MS });
  await page.evaluate(() => window.qwibTestTap.reset());
  await page.click(`#${id}`);
  // Played out: the element is done and the output has been quiet since (a click the audio
  // thread dropped whole then reads 0).
  await page.waitForFunction(() => {
    const t = window.qwibTestTap;
    return t.plays > 0 && !t.busy() && t.silentRun > 8192;
  }, null, { timeout: PATIENCE_MS });
  return page.evaluate(() => window.qwibTestTap.peak);
}

// The loudest of five clicks of the audio page's BACK button (reopening the page between):
// a click lasts a few milliseconds, and on a busy machine the audio thread can drop one.
async function loudestClick(page) {
  let loudest = 0;
  for (let i = 0; i < 5; i += 1) {
    loudest = Math.max(loudest, await clickPeak(page, 'settings-audio-back-btn'));
    await page.click('#settings-audio-btn');
  }
  return loudest;
}

describe('measured output level', () => {
  test('music and effect volumes scale the output; music off is silent and plays nothing', async () => {
    const page = await browser.newPage();
    try {
      await stageStorage(page, { qwib_save: MEADOW });
      await page.addInitScript(installTap);
      await page.goto(server.url);
      await waitForGame(page);

      const canvas = await page.locator('#game-canvas').boundingBox();
      await page.mouse.click(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2);
      await page.waitForFunction(() => window.N().contextState === 'running', null, { timeout: PATIENCE_MS });
      await page.waitForFunction(() => window.qwibSoundDebug().tracks.general?.playing, null,
        { timeout: PATIENCE_MS });
      await page.evaluate(() => window.qwibTestTap.start());
      await page.waitForFunction(() => window.qwibTestTap.ctx.state === 'running' &&
        window.qwibTestTap.sources.size > 0, null, { timeout: PATIENCE_MS });

      await page.click('#hud-settings-btn');
      await page.click('#settings-audio-btn');
      // Every voice of the click's pool plays once now: an element routed to the tap as its
      // play starts loses the start of that play, so none is routed during a measurement.
      for (let i = 0; i < 4; i += 1) {
        await page.click('#settings-audio-back-btn');
        await page.click('#settings-audio-btn');
      }
      await setRange(page, 'sfx-vol', '0');  // no clicks in the music's measurements
      await setRange(page, 'music-vol', '1');
      await page.waitForFunction(() => window.qwibSoundDebug().tracks.general.volume === 1, null,
        { timeout: PATIENCE_MS });
      const full = await measure(page, 3);
      assert.ok(full.rms > 0.005, `music at 100 % is audible (rms ${full.rms})`);

      await setRange(page, 'music-vol', '0.3');
      assert.ok(Math.abs((await trackVolume(page)) - 0.3) < 1e-9);
      const low = await measure(page, 3);
      const ratio = low.rms / full.rms;
      assert.ok(ratio > 0.15 && ratio < 0.5, `music at 30 % measures ${ratio.toFixed(3)} of 100 %`);

      await page.click('#music-toggle');  // off
      const off = await measure(page, 1);
      assert.equal(off.peak, 0, 'music off is silent');
      assert.equal(off.plays, 0, 'and nothing was played');
      assert.equal(await page.evaluate(() => window.qwibSoundDebug().tracks.general.playing), false);

      // Effects, with the music off: the same click at two effect volumes.
      // A starved machine can clip every click of a set of five; the loudest of more clicks only gets
      // nearer the true peak, so up to three sets are taken at each volume. A wrong volume stays wrong.
      let loud = 0;
      let half = 0;
      const ratios = [];
      for (let round = 0; round < 3; round += 1) {
        await setRange(page, 'sfx-vol', '1');
        loud = Math.max(loud, await loudestClick(page));
        await setRange(page, 'sfx-vol', '0.5');
        half = Math.max(half, await loudestClick(page));
        ratios.push(half / loud);
        if (half / loud > 0.4 && half / loud < 0.6) break;
      }
      assert.ok(loud > 0.01, `a click at 100 % is audible (peak ${loud})`);
      const clickRatio = half / loud;
      assert.ok(clickRatio > 0.4 && clickRatio < 0.6,
        `a click at 50 % peaks at ${clickRatio.toFixed(3)} of 100 % (after each set: ${ratios.map((r) => r.toFixed(3))})`);

      // Effects off: a click plays nothing and the output stays silent.
      await page.click('#sfx-toggle');
      await page.waitForFunction(() => window.qwibTestTap.silentRun > 4096, null, { timeout: PATIENCE_MS });
      const quiet = await measure(page, 0.5);
      await page.click('#settings-audio-back-btn');
      const afterClick = await measure(page, 0.5);
      assert.equal(quiet.peak + afterClick.peak, 0);
      assert.equal(afterClick.plays, 0);
    } finally {
      await page.close();
    }
  });
});
