// Decimal in WebAssembly beside the peer library (break_infinity.js) on random data in
// Chromium. Where the two differ they must agree in sign and magnitude, the difference
// confined to the last digits. How often the peer lies nearer the exact result, worked
// out with BigInt from the operands' binary values, is reported per data set: Decimal
// reads a mantissa with a short decimal spelling as that decimal, so against the binary
// value the peer can look nearer without ours being wrong. The seed is new each run and
// shown on failure; set QWIB_SEED to replay one.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { distDir, launchBrowser, PATIENCE_MS, startServer } from './harness.mjs';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const seed = process.env.QWIB_SEED ? Number(process.env.QWIB_SEED) >>> 0 : (Math.random() * 2 ** 32) >>> 0;
const CASES = 4000;  // per operation and data set
let server;
let browser;
let page;

before(async () => {
  server = await startServer({
    '/decimal/lib': path.join(root, 'node_modules/break_infinity.js/dist'),
    '/decimal/': path.resolve(distDir, '../e2e/decimal'),
  });
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(`${server.url}decimal/`);
  await page.waitForFunction(() => window.fixture && window.Decimal, null, { timeout: PATIENCE_MS });
});
after(async () => {
  await browser?.close();
  server?.close();
});

// Runs in the page: builds the operands, runs both libraries, and returns what broke
// the rules (at most a few rows) and how many rows differed at all.
function compare({ op, set, seed, count }) {
  const Peer = window.Decimal;
  let state = seed;
  const next = () => {
    state = (state + 0x9e3779b9) >>> 0;
    let z = state;
    z = Math.imul(z ^ (z >>> 16), 0x85ebca6b) >>> 0;
    z = Math.imul(z ^ (z >>> 13), 0xc2b2ae35) >>> 0;
    return ((z ^ (z >>> 16)) >>> 0) / 4294967296;
  };
  const exponentOf = (i) => {
    if (set === 'tiny') return Math.floor(next() * 7) - 3;
    if (set === 'huge') return Math.floor(1e6 + next() * 1e15);
    if (set === 'mixed') return Math.floor(-10 + next() * 310);
    if (set === 'equal') return 42;
    if (set === 'far') return (i & 1) ? Math.floor(next() * 10) : Math.floor(10 + next() * 290);
    return Math.floor(next() * 600) - 300;  // wide
  };
  const am = [], ae = [], bm = [], be = [];
  for (let i = 0; i < count; i++) {
    const sign = set === 'mixed' || set === 'wide' ? (next() < 0.5 ? -1 : 1) : 1;
    am.push(sign * (1 + next() * 9));
    ae.push(exponentOf(i));
    if (op === 'pow') {
      // Half the powers whole (exact results exist), half with a fraction.
      bm.push(i & 1 ? 1 + Math.floor(next() * 8) : 1.5 + Math.floor(next() * 8));
      be.push(0);
    } else {
      bm.push((next() < 0.5 && (set === 'mixed' || set === 'wide') ? -1 : 1) * (1 + next() * 9));
      be.push(exponentOf(i + 1));
    }
  }
  const ours = window.fixture.compute(op, am, ae, bm, be);

  // Exact values n × 2^p2 × 10^p10 with BigInt n.
  const view = new DataView(new ArrayBuffer(8));
  const exactDouble = (x) => {
    view.setFloat64(0, x);
    const hi = view.getUint32(0), lo = view.getUint32(4);
    const field = (hi >>> 20) & 0x7ff;
    let n = (BigInt(hi & 0xfffff) << 32n) | BigInt(lo);
    if (field !== 0) n |= 1n << 52n;
    if (hi >>> 31) n = -n;
    return { n, p2: (field === 0 ? 1 : field) - 1075, p10: 0 };
  };
  const decimal = (m, e) => ({ ...exactDouble(m), p10: e });
  const common = (xs) => {
    const p2 = Math.min(...xs.map((x) => x.p2)), p10 = Math.min(...xs.map((x) => x.p10));
    return xs.map((x) => x.n * (1n << BigInt(x.p2 - p2)) * 10n ** BigInt(x.p10 - p10));
  };
  const abs = (v) => (v < 0n ? -v : v);
  const exactResult = (i) => {
    const a = decimal(am[i], ae[i]), b = decimal(bm[i], be[i]);
    if (op === 'add' || op === 'sub') {
      if (Math.abs(ae[i] - be[i]) > 40) return null;  // both keep the larger operand
      const [x, y] = common([a, b]);
      return { n: op === 'add' ? x + y : x - y, p2: Math.min(a.p2, b.p2), p10: Math.min(a.p10, b.p10) };
    }
    if (op === 'mul') return { n: a.n * b.n, p2: a.p2 + b.p2, p10: a.p10 + b.p10 };
    if (op === 'pow' && Number.isInteger(bm[i])) {
      const k = bm[i];
      return { n: a.n ** BigInt(k), p2: a.p2 * k, p10: a.p10 * k };
    }
    if (op === 'toString') return a;
    return null;
  };
  // True when ours lies no farther from the exact value than the peer's.
  const oursCloser = (exact, o, p) => {
    const [x, y, z] = common([exact, o, p]);
    return abs(y - x) <= abs(z - x);
  };
  // log10 of |m × 10^e| and the sign, from a text or a mantissa and exponent.
  const parts = (text) => {
    const at = text.indexOf('e');
    return at < 0 ? { m: Number(text), e: 0 } : { m: Number(text.slice(0, at)), e: Number(text.slice(at + 1)) };
  };
  const exactOfParts = ({ m, e }) => decimal(m, e);

  const problems = [];
  const peerCloserRows = [];
  let differing = 0;
  let peerCloser = 0;
  const scaleOf = (i) => {
    const la = ae[i] + Math.log10(Math.abs(am[i])), lb = be[i] + Math.log10(Math.abs(bm[i]));
    return Math.max(la, lb);
  };
  for (let i = 0; i < count; i++) {
    const a = Peer.fromMantissaExponent(am[i], ae[i]);
    const b = Peer.fromMantissaExponent(bm[i], be[i]);
    let o, p;
    if (op === 'toString') {
      const ot = ours[i], pt = a.toString();
      if (ot === pt) continue;
      o = parts(ot);
      p = parts(pt);
    } else {
      o = { m: ours[2 * i], e: ours[2 * i + 1] };
      if (op === 'log10' || op === 'cmp') {
        const pv = op === 'log10' ? a.log10() : a.cmp(b);
        if (pv === o.m || (Number.isNaN(pv) && Number.isNaN(o.m))) continue;
        differing++;
        // log10 is e + log10(m) on both sides; the two libms may differ in the last bit.
        if (op === 'cmp' || !(Math.abs(pv - o.m) <= 4 * Number.EPSILON * Math.max(1, Math.abs(pv)))) {
          problems.push({ i, a: [am[i], ae[i]], b: [bm[i], be[i]], ours: o.m, peer: pv });
        }
        continue;
      }
      const r = op === 'pow' ? a.pow(bm[i]) : a[op](b);
      p = { m: r.mantissa, e: r.exponent };
      if ((o.m === p.m && o.e === p.e) || (Number.isNaN(o.m) && Number.isNaN(p.m))) continue;
    }
    differing++;
    const row = { i, a: [am[i], ae[i]], b: [bm[i], be[i]], ours: [o.m, o.e], peer: [p.m, p.e] };
    if (Math.sign(o.m) !== Math.sign(p.m) || !Number.isFinite(o.m) || !Number.isFinite(p.m)) {
      problems.push({ ...row, why: 'sign or finiteness' });
      continue;
    }
    if (o.m === 0) continue;
    // Sums are held to the scale of the larger operand (cancellation shrinks the result).
    const reference = op === 'add' || op === 'sub' ? scaleOf(i) : 0;
    const gap = op === 'add' || op === 'sub'
      ? Math.abs(o.m * 10 ** (o.e - reference) - p.m * 10 ** (p.e - reference))
      : Math.abs((o.e - p.e) + (Math.log10(Math.abs(o.m)) - Math.log10(Math.abs(p.m)))) * Math.LN10;
    const allowed = op === 'pow' ? 1e-12 : 1e-13;
    if (!(gap <= allowed)) {
      problems.push({ ...row, why: `magnitude (${gap})` });
      continue;
    }
    const exact = exactResult(i);
    if (exact && !oursCloser(exact, exactOfParts(o), exactOfParts(p))) {
      peerCloser++;
      if (peerCloserRows.length < 3) peerCloserRows.push(row);
    }
  }
  return { differing, peerCloser, peerCloserRows, problems: problems.slice(0, 8), problemCount: problems.length };
}

const sets = ['tiny', 'huge', 'mixed', 'equal', 'far', 'wide'];
for (const op of ['add', 'sub', 'mul', 'pow', 'log10', 'cmp', 'toString']) {
  test(`Decimal ${op} agrees with the peer library in sign and magnitude (seed ${seed})`, async (t) => {
    for (const [index, set] of sets.entries()) {
      const r = await page.evaluate(compare, { op, set, seed: (seed + index * 7919) >>> 0, count: CASES });
      t.diagnostic(`${op} ${set}: ${r.differing} of ${CASES} differ, the peer nearer the binary value in ${r.peerCloser}` +
        (r.peerCloserRows.length ? ` (e.g. ${JSON.stringify(r.peerCloserRows[0])})` : ''));
      assert.equal(r.problemCount, 0,
        `${op} on ${set}: ${r.problemCount} rows break the rules (seed ${seed}, rerun with QWIB_SEED=${seed}):\n` +
        r.problems.map((p) => JSON.stringify(p)).join('\n'));
    }
  });
}

// toString lays out the plain range (exponents -6..15) itself; in WebAssembly it must
// give the browser's own String() of the double the value names, byte for byte.
test(`Decimal toString in the plain range is the engine's String() of the number (seed ${seed})`, async () => {
  const count = 200000;
  const r = await page.evaluate(({ seed, count }) => {
    const { texts, numbers } = window.fixture.plainTexts(seed, count);
    const wrong = [];
    let mismatched = 0;
    for (let i = 0; i < numbers.length; i++) {
      if (String(numbers[i]) === texts[i]) continue;
      mismatched++;
      if (wrong.length < 8) wrong.push(`${texts[i]} where String() gives ${String(numbers[i])}`);
    }
    return { checked: numbers.length, mismatched, wrong };
  }, { seed, count });
  assert.ok(r.checked > 0.9 * count, `only ${r.checked} values in the plain range`);
  assert.equal(r.mismatched, 0, `${r.mismatched} of ${r.checked} texts differ (seed ${seed}, rerun with ` +
    `QWIB_SEED=${seed}):\n${r.wrong.join('\n')}`);
});

// Number text in WebAssembly (its digit search and digit writing differ from the native
// build's) against the engine's String() on random bit patterns of every magnitude.
test(`Number text in WebAssembly is the engine's String() (seed ${seed})`, async () => {
  const r = await page.evaluate(({ seed, count }) => {
    let state = seed;
    const next32 = () => {
      state = (Math.imul(state ^ (state >>> 15), 0x2c1b3c6d) + 0x6d2b79f5) >>> 0;
      return state;
    };
    const view = new DataView(new ArrayBuffer(8));
    const doubles = [];
    while (doubles.length < count) {
      view.setUint32(0, next32());
      view.setUint32(4, next32());
      const x = view.getFloat64(0);
      if (!Number.isNaN(x)) doubles.push(doubles.length % 3 === 0 ? Math.round(x % 1e17) : x);
    }
    const texts = window.fixture.numberTexts(doubles);
    const wrong = [];
    let mismatched = 0;
    for (let i = 0; i < count; i++) {
      if (texts[i] === String(doubles[i])) continue;
      mismatched++;
      if (wrong.length < 8) wrong.push(`${texts[i]} where String() gives ${String(doubles[i])}`);
    }
    return { mismatched, wrong };
  }, { seed, count: 200000 });
  assert.equal(r.mismatched, 0, `${r.mismatched} texts differ (seed ${seed}, rerun with QWIB_SEED=${seed}):\n` +
    r.wrong.join('\n'));
});
