// The settings window in Chromium: every control set survives a reload through the save and
// is applied again; UI size changes the HUD's rendered size; the font reaches CSS and the
// canvas; the language switch reloads into the new language with the progress kept; Escape
// toggles the window; screenshots of each page at 1280 x 720 and on a phone (844 x 390).
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, saveAndSettle, stageStorage, startServer, waitForGame } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const results = path.join(root, 'test-results', 'settings');
mkdirSync(results, { recursive: true });

let server;
let desktop;
let phone;

before(async () => {
  server = await startServer();
  desktop = await launchBrowser({ device: { viewport: { width: 1280, height: 720 } } });
  phone = await launchBrowser({
    device: { viewport: { width: 844, height: 390 }, isMobile: true, hasTouch: true, deviceScaleFactor: 2 },
  });
});
after(async () => {
  await desktop?.close();
  await phone?.close();
  server?.close();
});

// The intro's box is marked seen for the slot: it would sit over the settings' lower buttons.
async function openGame(browser, items = {}) {
  const page = await browser.context.newPage();
  await stageStorage(page, { qwib_seen_tutorial: 'true', ...items });
  await page.goto(server.url);
  await waitForGame(page);
  await page.evaluate(() => window.advanceTime(1500));
  return page;
}

const settings = (page) => page.evaluate(() => JSON.parse(window.game.settingsText()));

async function openSettings(page) {
  await page.evaluate(() => window.advanceTime(400));  // the utility bar's fade-in
  await page.click('#hud-settings-btn');
  await page.waitForSelector('#settings-modal', { timeout: PATIENCE_MS });
}

async function setRange(page, id, value) {
  await page.evaluate(([i, v]) => {
    const el = document.getElementById(i);
    el.value = v;
    el.dispatchEvent(new Event('input', { bubbles: true }));
  }, [id, value]);
}

const applied = (page) => page.evaluate(() => ({
  scale: document.documentElement.style.getPropertyValue('--user-ui-scale'),
  font: document.documentElement.dataset.gameFontMode,
  fontVar: getComputedStyle(document.documentElement).getPropertyValue('--font-pixel').trim(),
  noCursor: document.body.classList.contains('disable-custom-cursor'),
  badgePopcorn: getComputedStyle(document.getElementById('badge-popcorn')).display,
}));

test('every control set survives a reload and is applied again', async () => {
  const page = await openGame(desktop);
  try {
    await openSettings(page);
    await page.click('#settings-ui-scale-btn');  // NORMAL -> LARGE
    assert.match(await page.textContent('#settings-ui-scale-btn'), /LARGE/);
    await page.click('#settings-game-btn');
    for (const id of ['settings-game-chat-btn', 'settings-game-cursor-btn', 'settings-game-float-text-btn',
      'settings-game-scientific-btn', 'settings-game-rate-display-btn', 'settings-game-font-btn']) {
      await page.click(`#${id}`);
    }
    assert.match(await page.textContent('#settings-game-font-btn'), /CLASSIC/);
    await page.click('#settings-game-currency-badges-btn');
    await page.click('#settings-currency-badge-popcorn');  // auto -> off
    await page.click('#settings-badges-back-btn');
    await page.click('#settings-game-back-btn');
    await page.click('#settings-video-btn');
    await page.click('#fps-30');
    await page.click('#settings-mobile-mode-btn');  // auto -> mobile
    await page.click('#settings-mobile-mode-btn');  // mobile -> desktop
    await page.click('#settings-video-back-btn');
    await page.click('#settings-audio-btn');
    await setRange(page, 'music-vol', '0.5');
    assert.equal(await page.textContent('#music-vol-val'), '50%');
    await page.click('#sfx-toggle');
    await page.click('#settings-audio-close-btn');
    assert.equal(await page.$('#settings-modal'), null);

    const expected = {
      uiScale: 1.2, disableChat: true, disableCustomCursor: true, disableFloatTextNotifications: true,
      useScientific: true, currencyRateDisplay: 'minute', gameFont: 'classic', fpsLimit: 30, mobileMode: 'desktop',
    };
    const check = async (when) => {
      const s = await settings(page);
      for (const [key, value] of Object.entries(expected)) assert.deepEqual(s[key], value, `${when}: ${key}`);
      assert.deepEqual(s.currencyBadgeModes, { popcorn: 'off' }, when);
      assert.equal(s.audio.musicVolume, 0.5, when);
      assert.equal(s.audio.sfxEnabled, false, when);
      const a = await applied(page);
      assert.equal(a.scale, '1.20', when);
      assert.equal(a.font, 'classic', when);
      assert.equal(a.noCursor, true, when);
      assert.equal(a.badgePopcorn, 'none', when);
      const sound = await page.evaluate(() => JSON.parse(localStorage.getItem('qwib_sound_settings')));
      assert.equal(sound.musicVolume, 0.5, when);
      assert.equal(sound.sfxEnabled, false, when);
    };
    await page.evaluate(() => window.advanceTime(1500));
    await check('before the reload');
    await saveAndSettle(page);
    await page.reload();
    await waitForGame(page);
    await page.evaluate(() => window.advanceTime(1500));
    await check('after the reload');
  } finally {
    await page.close();
  }
});

test('an exported save carries the settings back in through IMPORT SAVE', async () => {
  const page = await openGame(desktop);
  try {
    page.on('dialog', (dialog) => dialog.accept());  // the import asks before replacing the save
    await openSettings(page);
    await page.click('#settings-game-btn');
    await page.click('#settings-game-font-btn');  // classic
    await page.click('#settings-game-back-btn');
    const exported = page.waitForEvent('download', { timeout: PATIENCE_MS });
    await page.click('#settings-export-btn');
    const file = readFileSync(await (await exported).path());
    await page.click('#settings-game-btn');
    await page.click('#settings-game-font-btn');  // tiny5
    assert.equal((await settings(page)).gameFont, 'tiny5');
    await page.click('#settings-game-back-btn');
    await page.setInputFiles('#settings-import-file', { name: 'mine.qwib', mimeType: 'application/octet-stream', buffer: file });
    // An accepted import closes the window.
    await page.waitForFunction(() => !document.getElementById('settings-modal'), null, { timeout: PATIENCE_MS });
    assert.equal((await settings(page)).gameFont, 'classic');
    assert.equal((await applied(page)).font, 'classic');
  } finally {
    await page.close();
  }
});

test('UI size changes the HUD rendered size; the font reaches the CSS variables', async () => {
  const page = await openGame(desktop);
  try {
    const height = () => page.evaluate(() => document.getElementById('hud-settings-btn').getBoundingClientRect().height);
    await openSettings(page);
    const normal = await height();
    await page.click('#settings-ui-scale-btn');  // LARGE
    const large = await height();
    await page.click('#settings-ui-scale-btn');  // COMPACT
    const compact = await height();
    assert.ok(Math.abs(large / normal - 1.2) < 0.05, `large ${large} vs normal ${normal}`);
    assert.ok(Math.abs(compact / normal - 0.8) < 0.05, `compact ${compact} vs normal ${normal}`);

    // AUTO is the classic font in English: two steps reach TINY5.
    assert.match((await applied(page)).fontVar, /Pixel Operator Mono/);
    await page.click('#settings-game-btn');
    await page.click('#settings-game-font-btn');
    await page.click('#settings-game-font-btn');
    const after = await applied(page);
    assert.equal(after.font, 'tiny5');
    assert.match(after.fontVar, /Tiny5/);
    // The canvas's text is drawn through the same choice (its remapping is tested natively).
    assert.equal(await page.evaluate(() => document.documentElement.dataset.gameFontResolved), 'tiny5');
  } finally {
    await page.close();
  }
});

test('Escape toggles the window', async () => {
  const page = await openGame(desktop);
  try {
    await page.keyboard.press('Escape');
    await page.waitForSelector('#settings-modal', { timeout: PATIENCE_MS });
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => !document.getElementById('settings-modal'), null, { timeout: PATIENCE_MS });
  } finally {
    await page.close();
  }
});

test('the language switch flushes, reloads into the new language and keeps the progress', async () => {
  const page = await openGame(desktop);
  try {
    await openSettings(page);
    await page.click('#settings-lang-btn');
    const popcornBefore = await page.textContent('#val-popcorn');
    const loaded = page.waitForEvent('load', { timeout: PATIENCE_MS });
    await page.click('#lang-de');
    await loaded;
    await waitForGame(page);
    await page.evaluate(() => window.advanceTime(1500));
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'de');
    assert.equal(await page.evaluate(() => localStorage.getItem('qwib_language')), 'de');
    assert.equal((await settings(page)).language, 'de');
    assert.equal(await page.textContent('#val-popcorn'), popcornBefore);
    await openSettings(page);
    assert.equal(await page.textContent('#settings-lang-btn'), 'Sprache');
    assert.equal(await page.textContent('#settings-export-btn'), 'SPIELSTAND EXPORTIEREN');
  } finally {
    await page.close();
  }
});

test('screenshots of each page', async () => {
  for (const [name, browser] of [['desktop', desktop], ['phone', phone]]) {
    const page = await openGame(browser);
    try {
      await openSettings(page);
      const pages = [
        ['main', null, null],
        ['multiplayer', '#settings-multi-btn', '#settings-mp-back-btn'],
        ['audio', '#settings-audio-btn', '#settings-audio-back-btn'],
        ['video', '#settings-video-btn', '#settings-video-back-btn'],
        ['language', '#settings-lang-btn', '#settings-lang-back-btn'],
        ['game', '#settings-game-btn', null],
        ['badges', '#settings-game-currency-badges-btn', '#settings-badges-back-btn'],
      ];
      for (const [label, open, back] of pages) {
        if (open) await page.click(open);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        await page.waitForFunction(() => document.querySelector('.qwib-modal-container').getAnimations()
          .every((a) => a.playState === 'finished'), null, { timeout: PATIENCE_MS });
        await page.screenshot({ path: path.join(results, `settings-${label}-${name}.png`) });
        if (back) await page.click(back);
      }
    } finally {
      await page.close();
    }
  }
});
