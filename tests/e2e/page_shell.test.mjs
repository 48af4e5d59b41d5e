// The page shell in Chromium: the two HTML variants, the runtime-failure overlay,
// the host's invoke channel (a stand-in injected before the page's scripts, as the
// desktop host does), distribution detection and the itch frame rules.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, startServer, waitForModule } from './harness.mjs';

const WRAPPER_ORIGIN = 'https://html-classic.itch.zone';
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

// A page served from a public https origin may frame the local server only with the
// browser's local-network permission.
async function allowLocalFrames(origin) {
  await browser.context.grantPermissions(['local-network-access'], { origin });
}

// A page of its own, so init scripts and routes of one test stay out of the others.
async function freshPage(init) {
  const page = await browser.context.newPage();
  if (init) await page.addInitScript(init);
  return page;
}

// The desktop host's channel: invoke(cmd, args) answers with a promise.
// "echo" replies with its arguments; "fail" rejects with an error text.
function fakeHost() {
  window.qwibHostSent = [];
  window.qwibShell = {
    invoke(cmd, args) {
      window.qwibHostSent.push(JSON.parse(JSON.stringify({ cmd, args })));
      if (cmd === 'echo') return Promise.resolve({ got: args });
      if (cmd === 'log_runtime_failure') return Promise.resolve(null);
      return Promise.reject(new Error('unknown_command'));
    },
  };
}

function invokeShell(page, command, args) {
  return page.evaluate(([c, a]) => new Promise((resolve) => window.qwibModule.invokeShell(c, a, resolve)),
    [command, args]);
}

describe('index.html', () => {
  test('boots the module and shows the loading overlay with its style sheet and fonts', async () => {
    const before = browser.problems.length;
    const page = await freshPage();
    // The overlay goes once the images are in: hold them so it is still there to look at.
    await page.route('**/*.png', () => {});
    // Not "load": the held cursor images of the style sheet would keep it from ever firing.
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    await waitForModule(page);
    const shell = await page.evaluate(async () => {
      await document.fonts.ready;
      const loading = document.getElementById('loading-screen');
      const text = loading.querySelector('.loading-text');
      const scripts = [...document.scripts].map((s) => s.getAttribute('src'));
      return {
        lang: document.documentElement.lang,
        title: document.title,
        viewport: document.querySelector('meta[name="viewport"]').content,
        webApp: ['mobile-web-app-capable', 'apple-mobile-web-app-capable']
          .map((n) => document.querySelector(`meta[name="${n}"]`)?.content),
        distributionMeta: document.querySelector('meta[name="qwib-distribution"]'),
        icons: [...document.querySelectorAll('link[rel~="icon"], link[rel="apple-touch-icon"]')]
          .map((l) => `${l.getAttribute('href')} ${l.getAttribute('sizes') ?? ''}`.trim()),
        scripts,
        firstScriptInHead: document.head.querySelector('script').getAttribute('src'),
        skeleton: ['game-container', 'game-area', 'game-canvas', 'ui-panel', 'ui-panel-scale', 'tab-content']
          .map((id) => document.getElementById(id)?.parentElement.id ?? null),
        overlay: {
          position: getComputedStyle(loading).position,
          covers: document.elementFromPoint(innerWidth / 2, innerHeight / 2).closest('#loading-screen') !== null,
          parts: ['loading-content', 'loading-text', 'loading-bar', 'loading-fill']
            .map((c) => loading.getElementsByClassName(c).length),
          font: getComputedStyle(text).fontFamily,
        },
        styleRules: [...document.styleSheets].map((s) => [s.href.split('/').pop(), s.cssRules.length > 0]),
        tiny5: document.fonts.check('20px Tiny5'),
        tiny5Loaded: [...document.fonts].some((f) => f.family.replace(/"/g, '') === 'Tiny5' && f.status === 'loaded'),
        hostMode: window.qwibModule.isHostMode(),
        kongregate: window.qwibModule.isKongregateDistribution(),
      };
    });
    assert.equal(shell.lang, 'en');
    assert.equal(shell.title, 'Qwib');
    assert.equal(shell.viewport, 'width=device-width, initial-scale=1.0, maximum-scale=1.0, user-scalable=no');
    assert.deepEqual(shell.webApp, ['yes', 'yes']);
    assert.equal(shell.distributionMeta, null);
    assert.deepEqual(shell.icons, ['./favicon.ico', './favicon-32.png 32x32', './favicon-16.png 16x16',
      './apple-touch-icon.png 180x180']);
    assert.equal(shell.firstScriptInHead, './itch-frame-ready.js');
    assert.deepEqual(shell.scripts, ['./itch-frame-ready.js', './assets/qwib.js', './assets/boot.js']);
    assert.deepEqual(shell.skeleton, ['', 'game-container', 'game-area', 'game-container', 'ui-panel', 'ui-panel-scale']);
    assert.equal(shell.overlay.position, 'fixed');
    assert.equal(shell.overlay.covers, true);
    assert.deepEqual(shell.overlay.parts, [1, 1, 1, 1]);
    assert.match(shell.overlay.font, /Tiny5/);
    assert.deepEqual(shell.styleRules, [['fonts.css', true], ['style.css', true], ['windows.css', true], ['hud.css', true], ['settings.css', true], ['story.css', true], ['expedition.css', true], ['fishing.css', true], ['nest_breeding.css', true], ['parrot_forge.css', true], ['tutorial.css', true]]);
    assert.equal(shell.tiny5, true);
    assert.equal(shell.tiny5Loaded, true);
    assert.equal(shell.hostMode, false);
    assert.equal(shell.kongregate, false);
    assert.deepEqual(browser.problems.slice(before), []);
    await page.close();
  });

  test('a JavaScript exception during start-up ends in the overlay and the host log', async () => {
    const page = await freshPage(() => {
      // The start reads the distribution tag first: make that lookup throw.
      const lookup = Document.prototype.getElementsByTagName;
      Document.prototype.getElementsByTagName = function (name) {
        if (name === 'meta') throw new TypeError('meta lookup failed');
        return lookup.call(this, name);
      };
    });
    await page.addInitScript(fakeHost);
    await page.goto(server.url);
    await waitForModule(page);
    await page.waitForSelector('#runtime-failure');
    const sent = await page.evaluate(() => window.qwibHostSent);
    assert.equal(sent.length, 1);
    assert.equal(sent[0].cmd, 'log_runtime_failure');
    assert.equal(sent[0].args.phase, 'startup');
    assert.match(sent[0].args.message, /^TypeError: meta lookup failed\n\s+at /);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'runtime-failure-reload');
    await page.close();
  });
});

describe('runtime-failure overlay', () => {
  test('is a modal alert over inert siblings, with the focus on its reload button', async () => {
    const page = await freshPage();
    // Hold the images so the loading overlay is still one of the siblings, however fast the page,
    // and the map data so the game is never built: its layers would join the body at any moment.
    await page.route('**/*.png', () => {});
    await page.route('**/initial-map-data.json', () => {});
    // Not "load": the held cursor images of the style sheet would keep it from ever firing.
    await page.goto(server.url, { waitUntil: 'domcontentloaded' });
    await waitForModule(page);
    await page.evaluate(() => {
      const svg = document.createElementNS('http://www.w3.org/2000/svg', 'svg');
      svg.id = 'deco-svg';
      document.body.appendChild(svg);
      document.body.appendChild(document.createTextNode('loose text'));
      const button = document.createElement('button');
      button.id = 'game-button';
      button.textContent = 'Shop';
      document.getElementById('tab-content').appendChild(button);
      button.focus();
      window.qwibModule.showRuntimeFailure('logic', new TypeError('tick failed'));
    });
    const overlay = await page.evaluate(() => {
      const section = document.getElementById('runtime-failure');
      return {
        tag: section.tagName,
        parentIsBody: section.parentElement === document.body,
        last: document.body.lastElementChild === section,
        role: section.getAttribute('role'),
        modal: section.getAttribute('aria-modal'),
        labelledBy: section.getAttribute('aria-labelledby'),
        style: section.getAttribute('style'),
        parts: [...section.children].map((c) => [c.tagName, c.textContent]),
        titleId: section.children[0].id,
        buttonStyle: section.children[2].getAttribute('style'),
        inert: [...document.body.children].map((c) => [c.id, c.inert === true]),
        focus: document.activeElement.id,
        topmost: document.elementFromPoint(20, 20).closest('#runtime-failure') !== null,
        fontFamily: getComputedStyle(section).fontFamily,
      };
    });
    assert.equal(overlay.tag, 'SECTION');
    assert.equal(overlay.parentIsBody, true);
    assert.equal(overlay.last, true);
    assert.equal(overlay.role, 'alertdialog');
    assert.equal(overlay.modal, 'true');
    assert.equal(overlay.labelledBy, 'runtime-failure-title');
    assert.equal(overlay.titleId, 'runtime-failure-title');
    assert.equal(overlay.style, 'position:fixed;inset:0;z-index:2147483647;background:#10131feb;display:grid;' +
      'place-content:center;gap:18px;padding:32px;color:#fff;font:20px Tiny5,monospace;text-align:center');
    assert.equal(overlay.buttonStyle,
      'padding:14px 28px;border:3px solid #a5d4c8;background:#24283b;color:white;font:inherit;cursor:pointer');
    assert.deepEqual(overlay.parts, [
      ['H1', 'Qwib needs to reload'],
      ['P', 'Unable to continue. Reload to try again from your last save.'],
      ['BUTTON', 'RELOAD'],
    ]);
    assert.deepEqual(overlay.inert, [['game-container', true], ['loading-screen', true], ['deco-svg', false],
      ['runtime-failure', false]]);
    assert.equal(overlay.focus, 'runtime-failure-reload');
    assert.equal(overlay.topmost, true);
    assert.match(overlay.fontFamily, /Tiny5/);

    // Nothing behind it takes the keyboard focus.
    for (let i = 0; i < 3; i++) {
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.closest('[inert]')), null);
    }

    // A second failure changes nothing on screen.
    await page.evaluate(() => window.qwibModule.showRuntimeFailure('render', 'second'));
    assert.equal(await page.locator('#runtime-failure').count(), 1);

    await page.unroute('**/*.png');
    await Promise.all([page.waitForEvent('load'), page.click('#runtime-failure-reload')]);
    await waitForModule(page);
    assert.equal(await page.locator('#runtime-failure').count(), 0);
    await page.close();
  });

  test('speaks Portuguese for a Portuguese document or browser, English otherwise', async () => {
    const cases = [
      { lang: 'pt-BR', locale: 'en-US', title: 'Qwib precisa recarregar' },
      { lang: '', locale: 'pt-PT', title: 'Qwib precisa recarregar' },
      { lang: 'es', locale: 'pt-BR', title: 'Qwib needs to reload' },
      { lang: 'en', locale: 'pt-BR', title: 'Qwib needs to reload' },
    ];
    for (const c of cases) {
      const b = c.locale === 'en-US' ? browser : await launchBrowser({ locale: c.locale });
      const page = b === browser ? await freshPage() : await b.newPage();
      await page.goto(server.url);
      await waitForModule(page);
      const texts = await page.evaluate((lang) => {
        document.documentElement.setAttribute('lang', lang);
        window.qwibModule.showRuntimeFailure('logic', new Error('x'));
        return [...document.getElementById('runtime-failure').children].map((e) => e.textContent);
      }, c.lang);
      assert.equal(texts[0], c.title, JSON.stringify(c));
      if (c.title.startsWith('Qwib precisa')) {
        assert.deepEqual(texts.slice(1), [
          'Não foi possível continuar. Recarregue para tentar novamente a partir do último save.', 'RECARREGAR']);
      }
      if (b === browser) await page.close();
      else await b.close();
    }
  });
});

describe('invoke channel', () => {
  test('without the host, invokeShell answers null and nothing reaches the console', async () => {
    const before = browser.problems.length;
    const page = await freshPage();
    await page.goto(server.url);
    await waitForModule(page);
    assert.equal(await invokeShell(page, 'steam_is_available'), null);
    // Console messages reach the test in order: once a marker logged after the call has
    // arrived, anything the call logged has arrived too.
    const marker = page.waitForEvent('console', { predicate: (m) => m.text() === 'qwib-test-marker', timeout: PATIENCE_MS });
    await page.evaluate(() => {
      window.qwibModule.logRuntimeFailure('logic', new Error('quiet'));
      console.info('qwib-test-marker');
    });
    await marker;
    assert.deepEqual(browser.problems.slice(before), []);
    await page.close();
  });

  test('in the host, a round trip gives the reply, a rejection gives null, and failures are logged', async () => {
    const page = await freshPage(fakeHost);
    await page.goto(server.url);
    await waitForModule(page);
    assert.equal(await page.evaluate(() => window.qwibModule.isHostMode()), true);
    assert.deepEqual(await invokeShell(page, 'echo', { slot: 2, name: 'Pombo ✓' }),
      { got: { slot: 2, name: 'Pombo ✓' } });
    assert.equal(await invokeShell(page, 'fail', {}), null);
    await page.evaluate(() => {
      const error = new Error('m'.repeat(5000));
      error.stack = '';
      window.qwibModule.logRuntimeFailure('p'.repeat(40), error);
      window.qwibModule.logRuntimeFailure('logic', 'a plain text');
    });
    // The page's own question at start (whether this program writes the profile) may fall anywhere among them.
    const sent = (await page.evaluate(() => window.qwibHostSent)).filter((m) => m.cmd !== 'desktop_profile_writer');
    assert.deepEqual(sent.slice(0, 2), [{ cmd: 'echo', args: { slot: 2, name: 'Pombo ✓' } }, { cmd: 'fail', args: {} }]);
    assert.deepEqual(sent.slice(2), [
      { cmd: 'log_runtime_failure', args: { phase: 'p'.repeat(32), message: `Error: ${'m'.repeat(5000)}`.slice(0, 4096) } },
      { cmd: 'log_runtime_failure', args: { phase: 'logic', message: 'a plain text' } },
    ]);
    await page.close();
  });
});

describe('distribution and frames', () => {
  test('kongregate.html carries the tag and the portal script, and the answer holds', async () => {
    const page = await freshPage();
    const portalScripts = [];
    await page.route('https://cdn1.kongregate.com/**', (route) => {
      portalScripts.push(route.request().url());
      return route.fulfill({ contentType: 'text/javascript', body: 'window.kongregateAPI = {};' });
    });
    await page.goto(`${server.url}kongregate.html`);
    await waitForModule(page);
    const result = await page.evaluate(() => {
      const first = window.qwibModule.isKongregateDistribution();
      document.querySelector('meta[name="qwib-distribution"]').remove();
      return {
        first,
        after: window.qwibModule.isKongregateDistribution(),
        web: window.qwibModule.isWebDistribution(),
        firstScript: document.head.querySelector('script').getAttribute('src'),
        scripts: [...document.scripts].map((s) => s.getAttribute('src')),
        icons: [...document.querySelectorAll('link[rel~="icon"]')].map((l) => l.getAttribute('href')),
        webApp: document.querySelector('meta[name="apple-mobile-web-app-capable"]'),
        lang: document.documentElement.lang,
        skeleton: !!document.querySelector('#game-container > #game-area > #game-canvas') &&
          !!document.querySelector('#game-container > #ui-panel > #ui-panel-scale > #tab-content'),
      };
    });
    assert.deepEqual(portalScripts, ['https://cdn1.kongregate.com/javascripts/kongregate_api.js']);
    assert.equal(result.first, true);
    assert.equal(result.after, true);
    assert.equal(result.web, false);
    assert.equal(result.firstScript, 'https://cdn1.kongregate.com/javascripts/kongregate_api.js');
    assert.deepEqual(result.scripts.slice(1), ['./assets/qwib.js', './assets/boot.js']);
    assert.deepEqual(result.icons, ['./assets/popcorn-icon.png']);
    assert.equal(result.webApp, null);
    assert.equal(result.lang, 'en');
    assert.equal(result.skeleton, true);
    await page.close();
  });

  // A parent page made by the test frames the game; it records what the frame posts.
  // Messages from the frame arrive in the order it posted them: once a marker posted
  // now has arrived, so has anything the frame posted at its start.
  async function postedAtStart(page, frame) {
    const marker = 'qwib-test-marker';
    const isMarker = (r) => r === marker || r?.data === marker;
    await frame.evaluate((m) => parent.postMessage(m, '*'), marker);
    await page.waitForFunction((m) => window.received.some((r) => r === m || r?.data === m), marker,
      { timeout: PATIENCE_MS });
    return (await page.evaluate(() => window.received)).filter((r) => !isMarker(r));
  }

  const cases = [
    { name: 'loopback wrapper with source=itch', parent: 'local', query: '?source=itch', policy: '',
      message: true, itchFrame: false, wrapper: false },
    { name: 'opaque referrer with source=itch', parent: 'local', query: '?source=itch', policy: 'no-referrer',
      message: true, itchFrame: true, wrapper: false },
    { name: 'foreign frame without source=itch', parent: 'local', query: '', policy: 'no-referrer',
      message: false, itchFrame: false, wrapper: false },
    { name: 'portal wrapper origin', parent: WRAPPER_ORIGIN, query: '?source=itch', policy: 'unsafe-url',
      message: true, itchFrame: false, wrapper: true },
    { name: 'any other https origin', parent: 'https://games.example', query: '?source=itch', policy: 'unsafe-url',
      message: false, itchFrame: false, wrapper: false },
  ];
  for (const c of cases) {
    test(`frame: ${c.name}`, async () => {
      const page = await freshPage();
      const parentOrigin = c.parent === 'local' ? server.url.replace(/\/$/, '') : c.parent;
      if (c.parent !== 'local') await allowLocalFrames(parentOrigin);
      const parentUrl = `${parentOrigin}/qwib-test-parent.html`;
      const child = `${server.url}index.html${c.query}`;
      await page.route(parentUrl, (route) => route.fulfill({
        contentType: 'text/html',
        body: `<!doctype html><link rel="icon" href="data:,"><script>window.received = [];
          addEventListener('message', (e) => received.push({ data: e.data, origin: e.origin }));</script>
          <iframe src="${child}" ${c.policy ? `referrerpolicy="${c.policy}"` : ''}></iframe>`,
      }));
      await page.goto(parentUrl);
      const frame = page.frames().find((f) => f !== page.mainFrame());
      await waitForModule(frame);
      const answers = await frame.evaluate(() => [window.qwibModule.isItchFrame(),
        window.qwibModule.hasPortalWrapperReferrer(), window.qwibModule.isWebDistribution()]);
      assert.deepEqual(answers, [c.itchFrame, c.wrapper, true]);
      const received = await postedAtStart(page, frame);
      if (c.message) {
        assert.deepEqual(received.map((r) => r.data), [{ type: 'qwib:frame-ready', version: 1 }]);
        assert.equal(received[0].origin, server.url.replace(/\/$/, ''));
      } else {
        assert.deepEqual(received, []);
      }
      await page.close();
    });
  }

  test('an opaque frame posts frame-ready to "*", which reaches a parent at any origin', async () => {
    // The target origin shows in what a parent at another origin receives: a message
    // addressed to the loopback wrapper never reaches a parent at the portal origin.
    const page = await freshPage();
    await allowLocalFrames(WRAPPER_ORIGIN);
    const parentUrl = `${WRAPPER_ORIGIN}/qwib-test-parent.html`;
    await page.route(parentUrl, (route) => route.fulfill({
      contentType: 'text/html',
      body: `<!doctype html><script>window.received = [];
        addEventListener('message', (e) => received.push(e.data));</script>
        <iframe src="${server.url}index.html?source=itch" referrerpolicy="no-referrer"></iframe>`,
    }));
    await page.goto(parentUrl);
    const frame = page.frames().find((f) => f !== page.mainFrame());
    await waitForModule(frame);
    assert.deepEqual(await postedAtStart(page, frame), [{ type: 'qwib:frame-ready', version: 1 }]);
    await page.close();
  });
});
