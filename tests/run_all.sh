#!/usr/bin/env bash
# Runs the test suites, says how long each took, and ends with one summary line.
#   tests/run_all.sh [--under-load] BUILD_DIR [layers|native|browser|host|fuzz]...
# --under-load runs them beside a CPU load of four busy processes per core this run may use
# (tools/cpu_load.sh; at most QWIB_LOAD_SECONDS, default 7200), stopped when the run ends.
set -uo pipefail
cd "$(dirname "$0")/.."
under_load=0
if [ "${1:-}" = --under-load ]; then
  under_load=1
  shift
fi
build=$1
shift
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(layers native browser host fuzz)

results=$(mktemp -d)
load=""
finish() {
  if [ -n "$load" ]; then
    kill "$load" 2>/dev/null
    wait "$load" 2>/dev/null
  fi
  rm -rf "$results"
}
trap finish EXIT
# A stop from the terminal or a supervisor ends the run through `finish` as well.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
if [ "$under_load" -eq 1 ]; then
  tools/cpu_load.sh "$((4 * $(nproc)))" "${QWIB_LOAD_SECONDS:-7200}" &
  load=$!
fi
passed=0
failed=0
status=0

# The layer rule: no include in game/ reaches a higher layer. One test; a failure
# lists the includes that do.
run_layers() {
  echo "== layers (tools/check_layers.sh)"
  if tools/check_layers.sh; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
  # The unity build's rule (docs/architecture.md): also one test; a failure lists the
  # duplicate file-local names, overloads the build would silently mix up included.
  echo "== unity batches (tools/unity_clashes.py)"
  if python3 tools/unity_clashes.py; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
}

run_native() {
  echo "== native tests (ctest)"
  ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)" 2>&1 | tee "$results/ctest.log"
  local rc=${PIPESTATUS[0]}
  local line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$results/ctest.log" | tail -n 1)
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  if [ -z "$line" ]; then total=0; bad=1; fi
  passed=$((passed + total - bad))
  failed=$((failed + bad))
  [ "$rc" -eq 0 ] || status=1
}

run_browser() {
  echo "== browser tests (node --test, headless Chromium)"
  local files
  # The largest files first: they hold the most tests and run longest, and one of them started last
  # would keep the run going on its own at the end.
  files=$(find tests/e2e -name '*.test.mjs' -printf '%s %p\n' | sort -k1,1nr -k2 | cut -d' ' -f2)
  [ -n "$files" ] || return 0
  # Files at a time: one file keeps about two thirds of a core busy (the rest is waiting on the page's
  # own clock: cinematics, writes), and its tests wait for conditions, never for time, so two more
  # files than cores keep every core busy. QWIB_BROWSER_JOBS overrides.
  local jobs=${QWIB_BROWSER_JOBS:-$(($(nproc) + 2))}
  QWIB_DIST="$build/web/dist" QWIB_SERVE="$build/native/tools/qwib-serve" QWIB_E2E_BASELINE_WASM=1 \
    node --test --test-concurrency="$jobs" \
      --test-reporter=spec --test-reporter-destination=stdout \
      --test-reporter=tap --test-reporter-destination="$results/browser.tap" $files
  local rc=$?
  local p f
  p=$(grep -E '^# pass ' "$results/browser.tap" | awk '{print $3}')
  f=$(grep -E '^# fail ' "$results/browser.tap" | awk '{print $3}')
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-1}))
  [ "$rc" -eq 0 ] || status=1
}

run_host() {
  echo "== host tests (node --test, the desktop host under Xvfb)"
  if [ ! -x "$build/native/qwib" ] || [ ! -x "$build/native/qwib-host-fixture" ] ||
     [ ! -x "$build/native/qwib-host-render" ] || [ ! -x "$build/native/qwib-host-game" ]; then
    echo "the desktop host was not built (see cmake/host.cmake)"
    failed=$((failed + 1))
    status=1
    return
  fi
  local files
  files=$(find tests/host -name '*.test.mjs' | sort)
  [ -n "$files" ] || return 0
  mkdir -p test-results/host
  QWIB_HOST="$build/native/qwib" QWIB_HOST_FIXTURE="$build/native/qwib-host-fixture" \
  QWIB_HOST_RENDER="$build/native/qwib-host-render" QWIB_HOST_GAME="$build/native/qwib-host-game" \
  QWIB_DIST="$build/web/dist" QWIB_SERVE="$build/native/tools/qwib-serve" \
  QWIB_X11_CLOSE="$build/native/qwib-x11-close" QWIB_X11_CLICK="$build/native/qwib-x11-click" \
  QWIB_TEST_RESULTS=test-results/host QWIB_E2E_BASELINE_WASM=1 \
    node --test --test-concurrency=2 \
      --test-reporter=spec --test-reporter-destination=stdout \
      --test-reporter=tap --test-reporter-destination="$results/host.tap" $files
  local rc=$?
  local p f
  p=$(grep -E '^# pass ' "$results/host.tap" | awk '{print $3}')
  f=$(grep -E '^# fail ' "$results/host.tap" | awk '{print $3}')
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-1}))
  [ "$rc" -eq 0 ] || status=1
}

# A bounded, reproducible run of the loader fuzz target (tests/fuzz) over its corpus
# and the inputs that once crashed it; a passing run counts as one test. Inputs it
# finds go to a scratch directory, never into the committed corpus; a crashing input
# is kept in test-results/fuzz/.
run_fuzz() {
  echo "== loader fuzz target (libFuzzer, ${QWIB_FUZZ_RUNS:=10000} inputs from seed ${QWIB_FUZZ_SEED:=1})"
  local bin="$build/fuzz/qwib_load_fuzzer"
  if [ ! -x "$bin" ]; then
    echo "the fuzz target was not built (make fuzz)"
    failed=$((failed + 1))
    status=1
    return
  fi
  mkdir -p test-results/fuzz "$results/fuzz-new"
  ASAN_OPTIONS=${ASAN_OPTIONS:-max_malloc_fill_size=0:malloc_context_size=2:quarantine_size_mb=8} \
    "$bin" -runs="$QWIB_FUZZ_RUNS" -seed="$QWIB_FUZZ_SEED" -max_len=12000 -timeout=120 \
      -dict=tests/fuzz/save.dict -artifact_prefix=test-results/fuzz/ \
      "$results/fuzz-new" tests/fuzz/corpus tests/fuzz/crashes >"$results/fuzz.log" 2>&1
  local rc=$?
  if [ "$rc" -eq 0 ] && grep -q '^Done \|DONE ' "$results/fuzz.log"; then
    grep -E 'DONE|^Done' "$results/fuzz.log" | tail -n 1
    passed=$((passed + 1))
  else
    cp "$results/fuzz.log" test-results/fuzz/fuzz.log
    tail -n 60 "$results/fuzz.log"
    echo "the fuzz target failed (exit $rc); log and crashing input in test-results/fuzz/"
    failed=$((failed + 1))
    status=1
  fi
}

for s in "${suites[@]}"; do
  started=$SECONDS
  "run_$s"
  echo "== $s tests: $((SECONDS - started)) s"
done

if [ "$status" -eq 0 ] && [ "$failed" -eq 0 ]; then
  echo "SUMMARY: $passed passed, 0 failed"
else
  note=""
  [ "$failed" -gt 0 ] || note=" (a suite ended with an error)"
  echo "SUMMARY: $passed passed, $failed failed$note"
  exit 1
fi
