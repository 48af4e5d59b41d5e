// Runs the same Decimal operations on the same data in our WebAssembly build, in
// break_infinity.js and on plain doubles, and publishes ns per operation as
// window.benchResults. Both sides accumulate into a local and are called many times
// with the same arguments until their times settle; then several rounds alternate
// the sides and each side reports its minimum and median. Text is timed over far more
// distinct values than the engine's number-to-string cache holds (16k entries at most),
// so no side is served a text it made before.
(function () {
  var BreakDecimal = window.Decimal;
  var SIZE = 1024;
  var TEXT_SIZE = 1 << 17;
  var ROUNDS = 7;
  var SAMPLE_MS = 15;

  function generator(seed) {
    return function () {
      seed = (Math.imul(seed, 1103515245) + 12345) >>> 0;
      return seed / 4294967296;
    };
  }

  // Mantissas in [1, 10) (signed in the mixed set) and exponents per data set.
  function dataSet(name, size) {
    var next = generator(12345);
    var mantissas = [], exponents = [];
    for (var i = 0; i < size; i++) {
      var m = 1 + next() * 9, e;
      if (name === 'tiny') e = Math.floor(next() * 7) - 3;
      else if (name === 'huge') e = Math.floor(1e6 + next() * 1e15);
      else if (name === 'mixed') {
        e = Math.floor(-10 + next() * 310);
        if (next() < 0.5) m = -m;
      } else if (name === 'equal') e = 42;
      else e = (i & 1) ? Math.floor(next() * 10) : Math.floor(10 + next() * 290);  // far
      mantissas.push(m);
      exponents.push(e);
    }
    return { mantissas: mantissas, exponents: exponents };
  }

  // Doubles as the game prints them: fractions and integers over many magnitudes.
  function textDoubles() {
    var next = generator(777);
    var out = [];
    for (var i = 0; i < TEXT_SIZE; i++) {
      var x = (next() + next() / 4294967296) * Math.pow(10, Math.floor(next() * 50) - 25);
      if (i % 4 === 0) x = Math.floor(next() * 1e9);
      out.push(next() < 0.2 ? -x : x);
    }
    return out;
  }

  // The loops walk cursors that wrap, not `i % n`: V8 turns a JavaScript `%` by a power of
  // two into a mask at run time, but WebAssembly's remainder is a real division, which
  // would charge our side nanoseconds per operation that are not the operation's. `y` is
  // value i + 7 (an odd step, so "far" pairs a low with a high). Each loop is compiled from
  // its own source, so V8 optimises it for its one operation alone.
  function loop(expr) {
    return new Function('v', 'k',
      'var n = v.length, s = 0, a = 0, b = 7 % n;' +
      'for (var i = 0; i < k; i++) {' +
      '  var x = v[a], y = v[b];' +
      '  s += ' + expr + ';' +
      '  if (++a === n) a = 0;' +
      '  if (++b === n) b = 0;' +
      '}' +
      'return s;');
  }

  var peerBodies = {
    add: loop('x.add(y).mantissa'),
    mul: loop('x.mul(y).mantissa'),
    pow: loop('x.pow(1.5 + (i & 7)).mantissa'),
    log10: loop('x.log10()'),
    cmp: loop('x.cmp(y)'),
    toString: loop('x.toString().length'),
    toFixed: loop('x.toFixed(2).length'),
    toExponential: loop('x.toExponential(3).length'),
  };
  var plainBodies = {
    add: loop('x + y'),
    mul: loop('x * y'),
    pow: loop('Math.pow(x, 1.5 + (i & 7))'),
    log10: loop('Math.log10(x)'),
    cmp: loop('(x < y ? -1 : (x > y ? 1 : 0))'),
    toString: loop('String(x).length'),
    toFixed: loop('x.toFixed(2).length'),
    toExponential: loop('x.toExponential(3).length'),
  };

  var sink = 0;
  // A side is a function of the iteration count returning ns per operation.
  function jsSide(body, values) {
    return function (k) {
      var t0 = performance.now();
      sink += body(values, k);
      return ((performance.now() - t0) * 1e6) / k;
    };
  }

  // Iterations for one sample of about SAMPLE_MS (a few calls first, so a slow first call
  // that still compiles does not set the count), then calls until three samples in a row
  // agree within 5% (at most 60 calls).
  function prepare(side) {
    var k = 1000;
    for (var w = 0; w < 5; w++) side(k);
    while (Math.min(side(k), side(k)) * k < SAMPLE_MS * 1e6 && k < 1e8) k *= 2;
    var last = [];
    for (var i = 0; i < 60; i++) {
      last.push(side(k));
      if (last.length > 3) last.shift();
      if (last.length === 3 && Math.max.apply(null, last) <= 1.05 * Math.min.apply(null, last)) break;
    }
    return k;
  }

  function stats(samples) {
    var s = samples.slice().sort(function (a, b) { return a - b; });
    return { min: s[0], median: s[(s.length - 1) >> 1] };
  }

  // Rounds alternate which side goes first.
  function measure(sides) {
    var counts = sides.map(prepare);
    var samples = sides.map(function () { return []; });
    for (var r = 0; r < ROUNDS; r++) {
      for (var j = 0; j < sides.length; j++) {
        var at = (r & 1) ? sides.length - 1 - j : j;
        samples[at].push(sides[at](counts[at]));
      }
    }
    return samples.map(stats);
  }

  createQwibBenchModule().then(function (module) {
    var rows = [];
    ['tiny', 'huge', 'mixed', 'equal', 'far'].forEach(function (set) {
      [['add', 'mul', 'pow', 'log10', 'cmp'], ['toString', 'toFixed', 'toExponential']].forEach(function (ops) {
        var data = dataSet(set, ops[0] === 'toString' ? TEXT_SIZE : SIZE);
        module.setData(data.mantissas, data.exponents);
        var peer = data.mantissas.map(function (m, i) { return BreakDecimal.fromMantissaExponent(m, data.exponents[i]); });
        var plain = new Float64Array(data.mantissas.map(function (m, i) { return m * Math.pow(10, data.exponents[i]); }));
        ops.forEach(function (op) {
          if (op === 'toFixed' && set === 'huge') return;  // the peer would spell out 10^15 digits
          var ours = function (k) { return module.benchDecimal(op, k); };
          var r = measure([ours, jsSide(peerBodies[op], peer), jsSide(plainBodies[op], plain)]);
          rows.push({ op: op, set: set, ours: r[0], peer: r[1], plain: r[2] });
        });
      });
    });
    // The floors of pow and log10: the mantissa's power or logarithm alone, ours through the
    // C library in WebAssembly, the browser's through Math, on the tiny set's mantissas; and
    // the loops' own: one double add of two mantissas.
    var tiny = dataSet('tiny', SIZE);
    module.setData(tiny.mantissas, tiny.exponents);
    var tinyMantissas = new Float64Array(tiny.mantissas);
    var floors = {
      pow: measure([function (k) { return module.benchDecimal('mantissaPow', k); },
        jsSide(loop('Math.pow(Math.abs(x), 1.5 + (i & 7))'), tinyMantissas)]),
      log10: measure([function (k) { return module.benchDecimal('mantissaLog10', k); },
        jsSide(loop('Math.log10(Math.abs(x))'), tinyMantissas)]),
      add: measure([function (k) { return module.benchDecimal('mantissaAdd', k); },
        jsSide(loop('x + y'), tinyMantissas)]),
    };
    var doubles = textDoubles();
    module.setDoubles(doubles);
    var text = measure([function (k) { return module.benchDecimal('numberToString', k); },
      jsSide(plainBodies.toString, new Float64Array(doubles))]);
    window.benchSink = sink;
    window.benchResults = {
      rows: rows,
      numberText: { ours: text[0], browser: text[1] },
      floors: {
        pow: { ours: floors.pow[0], browser: floors.pow[1] },
        log10: { ours: floors.log10[0], browser: floors.log10[1] },
        add: { ours: floors.add[0], browser: floors.add[1] },
      },
    };
  });
})();
