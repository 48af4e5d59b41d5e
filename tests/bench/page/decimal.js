// Runs the same Decimal operations on the same data in our WebAssembly build
// and in break_infinity.js, and publishes ns per operation as window.benchResults.
(function () {
  var BreakDecimal = window.Decimal;
  // A fixed data set spread over magnitudes 1e-10 .. 1e300, plus a few far beyond doubles.
  function dataSet(n) {
    var seed = 12345;
    function next() { seed = (Math.imul(seed, 1103515245) + 12345) >>> 0; return seed / 4294967296; }
    var mantissas = [], exponents = [];
    for (var i = 0; i < n; i++) {
      mantissas.push(1 + next() * 9);
      exponents.push(i % 16 === 0 ? 1000 + Math.floor(next() * 100000) : Math.floor(-10 + next() * 310));
    }
    return { mantissas: mantissas, exponents: exponents };
  }

  function timeIt(fn, iterations) {
    fn(Math.min(iterations, 20000));  // warm-up
    var t0 = performance.now();
    fn(iterations);
    return ((performance.now() - t0) * 1e6) / iterations;
  }

  function breakInfinity(op, data, iterations) {
    var values = data.mantissas.map(function (m, i) { return BreakDecimal.fromMantissaExponent(m, data.exponents[i]); });
    var n = values.length, sink = 0;
    var body = {
      add: function (k) { for (var i = 0; i < k; i++) sink += values[i % n].add(values[(i + 7) % n]).mantissa; },
      mul: function (k) { for (var i = 0; i < k; i++) sink += values[i % n].mul(values[(i + 7) % n]).mantissa; },
      pow: function (k) { for (var i = 0; i < k; i++) sink += values[i % n].pow(1.5 + (i & 7)).mantissa; },
      log10: function (k) { for (var i = 0; i < k; i++) sink += values[i % n].log10(); },
    }[op];
    var ns = timeIt(body, iterations);
    window.benchSink = sink;
    return ns;
  }

  createQwibBenchModule().then(function (module) {
    var data = dataSet(1024);
    var iterations = 2000000;
    var results = {};
    ['add', 'mul', 'pow', 'log10'].forEach(function (op) {
      module.benchDecimal(op, data.mantissas, data.exponents, 20000);  // warm-up
      results[op] = {
        qwib: module.benchDecimal(op, data.mantissas, data.exponents, iterations),
        breakInfinity: breakInfinity(op, data, iterations),
      };
    });
    window.benchResults = results;
  });
})();
