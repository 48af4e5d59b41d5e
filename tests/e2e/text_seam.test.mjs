// Text crossing between JavaScript and the C++ page, both ways, in Chromium: a lone
// surrogate becomes U+FFFD and never takes its neighbour with it.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, saveAndSettle, stageStorage, startServer, waitForGame, waitForModule } from './harness.mjs';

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

const PROBE = 'x\ud800y"z';
const MENDED = 'x\ufffdy"z';

describe('the text seam', () => {
  test('web storage through the C++ storage wrapper keeps every neighbour of a lone surrogate', async () => {
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await waitForModule(page);
    const cases = [
      { text: PROBE, expected: MENDED },
      { text: '\udc00ab\ud83d', expected: '\ufffdab\ufffd' },
      { text: 'a\ud83d\ude00b \u00e9\u4e2d', expected: 'a\ud83d\ude00b \u00e9\u4e2d' },
      { text: '\ufeffBOM\u0000NUL', expected: '\ufeffBOM\u0000NUL' },
      { text: `${'long '.repeat(20)}\ud800${'tail '.repeat(20)}`,
        expected: `${'long '.repeat(20)}\ufffd${'tail '.repeat(20)}` },
    ];
    const results = await page.evaluate((list) => list.map(({ text }, i) => {
      const m = window.qwibModule;
      // A key of its own per case: the page keeps what it read, and this write goes around it.
      localStorage.setItem(`qwib_seam_raw_${i}`, text);
      const read = m.getLocalItem(`qwib_seam_raw_${i}`);  // storage -> C++ -> JS
      m.setLocalItem('qwib_seam_written', text);      // JS -> C++ -> storage
      const written = localStorage.getItem('qwib_seam_written');
      m.setLocalItem(`qwib_seam_key_${text}`, 'v');   // keys cross as well
      const key = Object.keys(localStorage).find((k) => k.startsWith('qwib_seam_key_'));
      localStorage.removeItem(key);
      return { read, written, key: key.slice('qwib_seam_key_'.length) };
    }), cases);
    results.forEach((r, i) => {
      const { expected } = cases[i];
      assert.deepEqual(r, { read: expected, written: expected, key: expected }, JSON.stringify(cases[i].text));
    });
    await page.close();
  });

  test('a save holding a lone surrogate loads, and the game writes it back mended', async () => {
    // The save as a browser could hold it: the surrogate raw in the text, or as the
    // escape JSON.stringify writes for it.
    const state = (probe) => `{"saveVersion":14,"resources":{"popcorn":5},"playTime":12,"seamProbe":${probe}}`;
    const cases = [
      { name: 'raw', text: state(`"${PROBE.replace('"', '\\"')}"`) },
      { name: 'escaped', text: state(JSON.stringify(PROBE)) },
    ];
    assert.match(cases[1].text, /\\ud800/);
    for (const c of cases) {
      const page = await browser.context.newPage();
      await stageStorage(page, { qwib_save: c.text });
      await page.goto(server.url);
      await waitForGame(page);
      await saveAndSettle(page);
      const saved = await page.evaluate(() => {
        const text = window.qwibModule.decodeSaveText(localStorage.getItem('qwib_save'));
        const recovery = Object.keys(localStorage).filter((k) => k.startsWith('qwib_save_unreadable_recovery_'));
        return { state: JSON.parse(text), recovery };
      });
      assert.deepEqual(saved.recovery, [], `${c.name}: the save was read`);
      assert.equal(saved.state.seamProbe, MENDED, c.name);
      assert.equal(saved.state.playTime >= 12, true, `${c.name}: the stored progress was loaded`);
      await page.close();
    }
  });

  test('JSON handed to C++ carries a lone surrogate as U+FFFD', async () => {
    const page = await browser.context.newPage();
    await page.addInitScript(() => {
      window.qwibHostSent = [];
      window.qwibShell = {
        invoke(cmd, args) {
          window.qwibHostSent.push({ cmd, args });
          return Promise.resolve({ echo: args.name, back: 'b\udfffc' });
        },
      };
    });
    await page.goto(server.url);
    await waitForModule(page);
    const reply = await page.evaluate(() => new Promise((resolve) => {
      window.qwibModule.invokeShell('echo', { name: 'x\ud800y"z', '\udc00key': 1 }, resolve);
    }));
    // The page puts its own questions to the shell as it starts; only the echo is ours.
    const sent = await page.evaluate(() => window.qwibHostSent.filter((m) => m.cmd === 'echo'));
    assert.deepEqual(sent.map((m) => m.args), [{ name: MENDED, '\ufffdkey': 1 }]);
    assert.deepEqual(reply, { echo: MENDED, back: 'b\ufffdc' });
    await page.close();
  });
});
