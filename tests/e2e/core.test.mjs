// The value core in a real page: browser storage through the C++ wrapper, and
// formatNumber giving the page the same text as the native build.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { launchBrowser, startServer, waitForModule } from './harness.mjs';

const fixtures = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../fixtures');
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

test('the page loads its module without console errors', async () => {
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForModule(page);
  assert.deepEqual(browser.problems, []);
});

test('setLocalItem writes localStorage and the value survives a reload', async () => {
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForModule(page);
  const wrote = await page.evaluate(() => window.qwibModule.setLocalItem('qwib_e2e_probe', 'pigeon ✓'));
  assert.equal(wrote, true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qwib_e2e_probe')), 'pigeon ✓');
  await page.reload();
  await waitForModule(page);
  assert.equal(await page.evaluate(() => window.qwibModule.getLocalItem('qwib_e2e_probe')), 'pigeon ✓');
  assert.equal(await page.evaluate(() => window.qwibModule.removeLocalItem('qwib_e2e_probe')), true);
  assert.equal(await page.evaluate(() => localStorage.getItem('qwib_e2e_probe')), null);
});

test('a refused write is still seen by later reads', async () => {
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForModule(page);
  const result = await page.evaluate(() => {
    Storage.prototype.setItem = () => { throw new DOMException('full', 'QuotaExceededError'); };
    const wrote = window.qwibModule.setLocalItem('qwib_e2e_quota', 'kept');
    return { wrote, read: window.qwibModule.getLocalItem('qwib_e2e_quota'), raw: localStorage.getItem('qwib_e2e_quota') };
  });
  assert.deepEqual(result, { wrote: false, read: 'kept', raw: null });
});

test('formatNumber gives the page the same text as the native build', async () => {
  const cases = JSON.parse(readFileSync(path.join(fixtures, 'format_number_cases.json'), 'utf8'));
  const page = await browser.newPage();
  await page.goto(server.url);
  await waitForModule(page);
  const got = await page.evaluate((rows) => rows.map((r) => {
    window.qwibModule.setScientificNotation(r.scientific ?? false);
    return window.qwibModule.formatNumber(r.value, r.digits ?? 3);
  }), cases);
  assert.deepEqual(got, cases.map((r) => r.expected));
});
