// The page before its module runs, in Chromium: a module that never comes up gets
// the start-up failure overlay, and the Kongregate page has its popcorn icon and the
// same loading screen as index.html.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, startServer, waitForModule } from './harness.mjs';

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

// The desktop host's channel, recording what the page sends.
function fakeHost() {
  window.qwibHostSent = [];
  window.qwibShell = {
    invoke(cmd, args) {
      window.qwibHostSent.push(JSON.parse(JSON.stringify({ cmd, args })));
      return Promise.resolve(null);
    },
  };
}

function overlayOf(page) {
  return page.evaluate(() => {
    const section = document.getElementById('runtime-failure');
    return {
      html: section.outerHTML,
      last: document.body.lastElementChild === section,
      inert: [...document.body.children].filter((c) => c !== section).every((c) => c.inert === true),
      focus: document.activeElement.id,
    };
  });
}

describe('a module that never comes up', () => {
  let reference;
  before(async () => {
    // The overlay as the C++ page builds it.
    const page = await browser.context.newPage();
    await page.goto(server.url);
    await waitForModule(page);
    await page.evaluate(() => window.qwibModule.showRuntimeFailure('startup', new Error('x')));
    reference = (await overlayOf(page)).html;
    await page.close();
  });

  const cases = [
    { name: 'the wasm file answers 404', missing: '**/assets/qwib.wasm', message: /^RuntimeError: Aborted\(.*wasm/ },
    { name: 'the module script answers 404', missing: '**/assets/qwib.js', message: /module script did not load/ },
  ];
  for (const c of cases) {
    test(`${c.name}: the start-up failure overlay instead of "Loading..." forever`, async () => {
      const page = await browser.context.newPage();
      await page.addInitScript(fakeHost);
      await page.route(c.missing, (route) => route.fulfill({ status: 404, contentType: 'text/plain', body: 'not found' }));
      await page.goto(server.url);
      await page.waitForSelector('#runtime-failure', { timeout: PATIENCE_MS });
      const overlay = await overlayOf(page);
      assert.equal(overlay.html, reference, 'the same overlay as the module builds');
      assert.equal(overlay.last, true);
      assert.equal(overlay.inert, true, 'the loading screen and the game behind it are inert');
      assert.equal(overlay.focus, 'runtime-failure-reload');
      const sent = await page.evaluate(() => window.qwibHostSent);
      assert.equal(sent.length, 1);
      assert.equal(sent[0].cmd, 'log_runtime_failure');
      assert.equal(sent[0].args.phase, 'startup');
      assert.match(sent[0].args.message, c.message);

      // The reload button reloads: with the file back, the page comes up.
      await page.unroute(c.missing);
      await Promise.all([page.waitForEvent('load'), page.click('#runtime-failure-reload')]);
      await waitForModule(page);
      assert.equal(await page.locator('#runtime-failure').count(), 0);
      await page.close();
    });
  }
});

describe('kongregate.html', () => {
  test('has the popcorn icon and the loading screen of index.html', async () => {
    const page = await browser.context.newPage();
    await page.route('https://cdn1.kongregate.com/**',
      (route) => route.fulfill({ contentType: 'text/javascript', body: 'window.kongregateAPI = {};' }));
    // Hold the module's wasm: the page as it looks before the module runs.
    await page.route('**/assets/qwib.wasm', () => {});
    await page.goto(`${server.url}kongregate.html`);
    const shell = await page.evaluate(async () => {
      const parse = async (name) => new DOMParser().parseFromString(await (await fetch(name)).text(), 'text/html');
      const [index, kongregate] = await Promise.all([parse('./index.html'), parse('./kongregate.html')]);
      const loading = document.getElementById('loading-screen');
      const icons = [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')];
      const load = (src) => new Promise((resolve, reject) => {
        const img = new Image();
        img.onload = () => resolve(img);
        img.onerror = () => reject(new Error(`${src} did not load`));
        img.src = src;
      });
      const pixels = (img, w, h) => {
        const c = document.createElement('canvas');
        c.width = w;
        c.height = h;
        const ctx = c.getContext('2d');
        ctx.drawImage(img, 0, 0);
        return ctx.getImageData(0, 0, w, h).data;
      };
      const icon = await load(icons[0].href);
      const sheet = await load('./assets/sprites/popcorn.png');
      const iconPixels = pixels(icon, 32, 32);
      const sheetPixels = pixels(sheet, sheet.naturalWidth, 16);
      // The icon is the sheet's plain kernel (its first cell), each pixel doubled.
      let sameAsPlainKernel = true;
      for (let y = 0; y < 32; y++) {
        for (let x = 0; x < 32; x++) {
          for (let k = 0; k < 4; k++) {
            const a = iconPixels[(y * 32 + x) * 4 + k];
            const b = sheetPixels[((y >> 1) * sheet.naturalWidth + (x >> 1)) * 4 + k];
            if (a !== b) sameAsPlainKernel = false;
          }
        }
      }
      return {
        icons: icons.map((l) => [l.getAttribute('rel'), l.getAttribute('type'), l.getAttribute('sizes'),
          l.getAttribute('href')]),
        iconSize: [icon.naturalWidth, icon.naturalHeight],
        iconOpaquePixels: iconPixels.filter((v, i) => i % 4 === 3 && v > 0).length,
        sameAsPlainKernel,
        sameBody: kongregate.body.innerHTML === index.body.innerHTML,
        loadingText: loading?.querySelector('.loading-text')?.textContent,
        loadingCovers: document.elementFromPoint(innerWidth / 2, innerHeight / 2)?.closest('#loading-screen') !== null,
      };
    });
    assert.deepEqual(shell.icons, [['icon', 'image/png', '32x32', './assets/popcorn-icon.png']]);
    assert.deepEqual(shell.iconSize, [32, 32]);
    assert.ok(shell.iconOpaquePixels > 100, 'a drawn kernel, not an empty picture');
    assert.equal(shell.sameAsPlainKernel, true);
    assert.equal(shell.sameBody, true, 'the same body as index.html');
    assert.equal(shell.loadingText, 'Loading...');
    assert.equal(shell.loadingCovers, true);
    await page.close();
  });
});
