// The window layer in Chromium: managed window and dock places survive a reload
// and are clamped after a shrink; Escape closes an opacity panel first, then
// cancels a confirmation, and the focus comes back; the clipboard fallback; a
// batched " +N" float text, a locked arrow's float text, and an icon flying to
// its badge (none under reduced motion). Screenshots of a stacked set and of the
// journal with the buffs drawer open go to test-results/.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, PATIENCE_MS, pauseClock, startServer, waitForGame } from './harness.mjs';

const resultsDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../test-results');
const SAVE = { saveVersion: 14, resources: { popcorn: 0 }, rebirthCount: 0 };

let server;
let browser;

before(async () => {
  server = await startServer();
  browser = await launchBrowser();
  mkdirSync(resultsDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openGame(page, { width = 1280, height = 720, init } = {}) {
  await page.setViewportSize({ width, height });
  await page.addInitScript((s) => {
    if (!localStorage.getItem('qwib_save')) localStorage.setItem('qwib_save', JSON.stringify(s));
  }, SAVE);
  if (init) await page.addInitScript(init);
  await page.goto(server.url);
  await waitForGame(page);
}

const fixture = (page, name, arg = '') =>
  page.evaluate(([n, a]) => JSON.parse(window.qwibModule.debugWindowFixture(n, a)), [name, arg]);

const place = (page, id) => page.evaluate((i) => {
  const el = document.getElementById(i);
  return { left: el.offsetLeft, top: el.offsetTop, width: el.offsetWidth, height: el.offsetHeight,
    hostWidth: el.offsetParent.offsetWidth, hostHeight: el.offsetParent.offsetHeight };
}, id);

describe('the window layer', () => {
  test('window and dock places survive a reload and are clamped after a shrink', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    await fixture(page, 'windows');
    await fixture(page, 'move', 'crow-menu-container 700 480');
    // A mouseup anywhere (here on the world, clear of the HUD) remembers every visible managed window
    // on the next frame.
    await page.mouse.move(5, 300);
    await page.mouse.down();
    await page.mouse.up();
    await page.waitForFunction(() => {
      const s = JSON.parse(localStorage.getItem('qwib_managed_window_positions') || '{}');
      return s['crow-menu-container']?.left === 700;
    }, null, { timeout: PATIENCE_MS });
    const stored = await page.evaluate(() => JSON.parse(localStorage.getItem('qwib_managed_window_positions')));
    assert.deepEqual(stored['crow-menu-container'], { left: 700, top: 480, coordinateVersion: 2 });
    // The chat dock's place as a drag would have stored it, far out to the right.
    await page.evaluate(() => localStorage.setItem('qwib_field_journal_positions_v1',
      '{"chat":{"left":1200,"top":30},"__proto__":{"left":1,"top":1}}'));

    await page.setViewportSize({ width: 640, height: 400 });
    await page.reload();
    await waitForGame(page);
    await fixture(page, 'windows');
    await page.waitForFunction(() => document.getElementById('crow-menu-container')?.style.transform === 'none', null,
      { timeout: PATIENCE_MS });
    const crow = await place(page, 'crow-menu-container');
    assert.equal(crow.left, crow.hostWidth - crow.width - 8, JSON.stringify(crow));
    assert.equal(crow.top, crow.hostHeight - crow.height - 8, JSON.stringify(crow));
    // The window that was never moved keeps its own place; later windows stack above.
    const z = await page.evaluate(() => ['sparrow-menu-container', 'crow-menu-container']
      .map((id) => Number(document.getElementById(id).style.zIndex)));
    assert.ok(z[1] > z[0] && z[0] >= 3200, JSON.stringify(z));

    await fixture(page, 'chat');
    const chat = await page.evaluate(() => {
      const el = document.getElementById('field-journal-chat');
      return { left: el.offsetLeft, top: el.offsetTop, width: el.offsetWidth, view: innerWidth };
    });
    assert.equal(chat.left, chat.view - chat.width - 8, JSON.stringify(chat));
    assert.equal(chat.top, 30);
    await page.close();
  });

  test('Escape closes an opacity panel, then cancels a confirmation, and the focus returns', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    await fixture(page, 'journal');
    await page.focus('#field-journal-tab-buffs');
    await fixture(page, 'confirm');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'game-confirmation-confirm');
    assert.equal(await page.evaluate(() => document.querySelectorAll('#game-confirmation img').length), 0);
    assert.equal(await page.evaluate(() => window.pwned ?? null), null);
    await fixture(page, 'chat', 'opacity');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'field-journal-opacity-chat');
    // The slider sets the dock's opacity.
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.evaluate(() =>
      document.getElementById('field-journal-chat').style.getPropertyValue('--field-journal-window-opacity')), '0.98');

    await page.keyboard.press('Escape');
    const first = await page.evaluate(() => ({
      panel: document.getElementById('field-journal-config-panel-chat').hidden,
      confirmation: !!document.getElementById('game-confirmation'),
    }));
    assert.deepEqual(first, { panel: true, confirmation: true });
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => !!document.getElementById('game-confirmation')), false);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'field-journal-tab-buffs');

    // Without a cancel button Escape leaves the confirmation open.
    await fixture(page, 'confirm', 'nocancel');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => !!document.getElementById('game-confirmation')), true);
    await page.close();
  });

  test('a denied clipboard falls back to the copy command', async () => {
    const page = await browser.context.newPage();
    await openGame(page, {
      init: () => {
        window.copied = [];
        Object.defineProperty(navigator, 'clipboard', {
          value: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) },
        });
        document.execCommand = (command) => {
          const area = document.activeElement;
          window.copied.push({ command, text: area?.value, readOnly: area?.readOnly });
          return true;
        };
      },
    });
    await fixture(page, 'copy', 'QWIB-1234');
    await page.waitForFunction(() => JSON.parse(window.qwibModule.debugWindowFixture('copyResult', '')).result !== 'pending',
      null, { timeout: PATIENCE_MS });
    assert.equal((await fixture(page, 'copyResult')).result, 'copied');
    assert.deepEqual(await page.evaluate(() => window.copied), [{ command: 'copy', text: 'QWIB-1234', readOnly: true }]);
    assert.equal(await page.evaluate(() => document.querySelectorAll('textarea').length), 0);
    await page.close();
  });

  test('float texts batch to one " +N", a locked arrow speaks in a float text, icons fly', async () => {
    const page = await browser.context.newPage();
    await openGame(page);
    // The page's clock stands still while the batch is looked at: a float text lives 600 ms, which a
    // loaded machine can spend between two looks. Moving it past the batch's 16 ms shows the text.
    await pauseClock(page);
    await fixture(page, 'float', '40');
    await page.clock.runFor(50);
    // The rise is the style sheet's animation, started by the text's class.
    const shown = await page.waitForFunction(() => {
      const visible = [...document.querySelectorAll('.float-text')].filter((e) => e.style.display === 'block');
      return visible.some((e) => e.textContent === '+40 seeds +40') && {
        count: visible.length,
        rise: visible[0].getAnimations().map((a) => `${a.animationName} ${a.effect.getTiming().duration}`),
      };
    }, null, { timeout: PATIENCE_MS });
    const { count, rise } = await shown.jsonValue();
    assert.equal(count, 1);
    assert.equal(rise.length, 1);
    assert.match(rise[0], /^float-text-rise(-again)? 600$/);
    await page.clock.resume();

    const lock = await page.evaluate(() => {
      document.getElementById('map-arrow-right').dispatchEvent(
        new PointerEvent('pointerdown', { bubbles: true, button: 0, isPrimary: true }));
      const note = document.querySelector('.float-text-notice');
      return { text: note?.textContent, layer: note?.parentElement.id, old: !!document.getElementById('map-travel-message') };
    });
    assert.deepEqual(lock, { text: 'You need 1 Reqwib to travel there!', layer: 'float-text-container', old: false });

    // The icons in flight are counted in the task that sends them: a flight is short on a slow machine.
    const flown = await page.evaluate(() => ({
      ...JSON.parse(window.qwibModule.debugWindowFixture('badge', '')),
      inFlight: document.querySelectorAll('.flying-icon').length,
    }));
    // What keeps an icon on the ground, should none fly.
    const ground = flown.sent === 1 ? null : await page.evaluate(() => ({
      hidden: document.hidden,
      reducedMotion: matchMedia('(prefers-reduced-motion: reduce)').matches,
      badge: document.getElementById('badge-fixture')?.getBoundingClientRect().toJSON(),
      canvas: document.getElementById('game-canvas')?.getBoundingClientRect().toJSON(),
      icons: document.querySelectorAll('.flying-icon').length,
      player: JSON.parse(window.render_game_to_text()).player,
    }));
    assert.equal(flown.sent, 1, JSON.stringify(ground));
    assert.equal(flown.inFlight, 1);
    await page.waitForFunction(() => document.querySelectorAll('.flying-icon').length === 0, null, { timeout: PATIENCE_MS });
    assert.equal((await fixture(page, 'badge', 'burst')).sent, 6);

    await page.emulateMedia({ reducedMotion: 'reduce' });
    await page.waitForFunction(() => document.querySelectorAll('.flying-icon').length === 0, null, { timeout: PATIENCE_MS });
    assert.equal((await fixture(page, 'badge')).sent, 0);
    assert.equal(await page.evaluate(() => document.querySelectorAll('.flying-icon').length), 0);
    await page.close();
  });

  for (const size of [{ name: '1280x720', width: 1280, height: 720 }, { name: '844x390', width: 844, height: 390 }]) {
    test(`screenshots at ${size.name}: a stacked set and the journal with the buffs drawer`, async () => {
      const page = await browser.context.newPage();
      await openGame(page, size);
      await fixture(page, 'windows');
      await fixture(page, 'confirm');
      await page.waitForFunction(() => document.getAnimations()
        .every((a) => a.playState !== 'running' || !a.effect?.target?.closest?.('.qwib-hud-container')),
      null, { timeout: PATIENCE_MS });
      await page.screenshot({ path: path.join(resultsDir, `windows-stacked-${size.name}.png`) });
      await page.keyboard.press('Escape');
      await fixture(page, 'journal', 'open');
      await page.screenshot({ path: path.join(resultsDir, `windows-journal-buffs-${size.name}.png`) });
      await fixture(page, 'chat', 'opacity');
      await page.screenshot({ path: path.join(resultsDir, `windows-journal-chat-${size.name}.png`) });
      await page.close();
    });
  }
});
