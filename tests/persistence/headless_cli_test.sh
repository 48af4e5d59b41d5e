#!/bin/sh
# qwib-headless on the codec fixtures: a save text and its plain JSON load to the
# same normalised state; unreadable input and bad arguments fail clearly.
# usage: headless_cli_test.sh <qwib-headless> <source dir>
set -u
bin=$1
fixtures=$2/tests/fixtures/codec
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect <exit code> <text in stderr or ""> <args...>
expect() {
  code=$1 message=$2
  shift 2
  "$bin" "$@" >"$tmp/out" 2>"$tmp/err"
  got=$?
  [ "$got" = "$code" ] || fail "qwib-headless $*: exit $got, expected $code"
  if [ -n "$message" ] && ! grep -q -- "$message" "$tmp/err"; then
    fail "qwib-headless $*: stderr lacks '$message': $(cat "$tmp/err")"
  fi
}

now=1700000500000
expect 0 "" --now $now "$fixtures/small_save.qwib"
cp "$tmp/out" "$tmp/scrambled.json"
expect 0 "" --now $now "$fixtures/small_save.json"
cmp -s "$tmp/out" "$tmp/scrambled.json" || fail "the save text and its plain JSON load differently"
grep -q '"name":"Pombo 🐦"' "$tmp/out" || fail "the player's name did not survive the load"
grep -q '"unknownFutureKey":{"kept":\[1,2,3\]}' "$tmp/out" || fail "an unknown key was lost"
grep -q '"hasSeenMineTab":' "$tmp/out" || fail "keys of a new state were not filled in"

expect 0 "" --now $now --default
cp "$tmp/out" "$tmp/default.json"
expect 0 "" --now $now --default
cmp -s "$tmp/out" "$tmp/default.json" || fail "--default is not reproducible for a given --now"
head -c 15 "$tmp/default.json" | grep -q '^{"saveVersion":' || fail "--default does not start with saveVersion"

# A hostile save: amounts that are not numbers, records of the wrong type. It loads
# (never aborts) and prints the normalised state, alone and with the game run.
printf '%s' '{"resources":{"sunflowerSeeds":"abc","monetariaMoneta":"abc"},"fishing":{"monetaWealthPeak":"abc"},"settings":[],"expedition":"e","nest":3}' >"$tmp/hostile.json"
for run in "" "--advance 1000"; do
  # shellcheck disable=SC2086
  expect 0 "" --now $now $run "$tmp/hostile.json"
  grep -q '"sunflowerSeeds":0' "$tmp/out" || fail "hostile save ($run): an unreadable amount was kept"
  grep -q '"monetaWealthPeak":0' "$tmp/out" || fail "hostile save ($run): the wealth peak was kept"
  grep -q '"settings":{"fpsLimit":0' "$tmp/out" || fail "hostile save ($run): settings are not the default record"
  grep -q '"nest":{"unlocked":false' "$tmp/out" || fail "hostile save ($run): the nest is not the default record"
  if grep -q '"expedition":"' "$tmp/out"; then fail "hostile save ($run): a text expedition was kept"; fi
done

printf 'not a save' >"$tmp/garbage.txt"
expect 1 "save_json_invalid" "$tmp/garbage.txt"
printf '[1,2,3]' >"$tmp/array.json"
expect 1 "save_not_an_object" "$tmp/array.json"
head -c 2200000 /dev/zero | tr '\0' 'A' >"$tmp/huge.qwib"
expect 1 "save_text_too_large" "$tmp/huge.qwib"
expect 1 "cannot open" "$tmp/missing.qwib"
[ ! -s "$tmp/out" ] || fail "an unreadable save still printed a state"
expect 2 "no save file"
expect 2 "unknown option" --bogus "$fixtures/small_save.json"
expect 2 "takes no save file" --default "$fixtures/small_save.json"
expect 2 "--now needs" --now soon --default

[ "$failures" = 0 ] && echo "qwib-headless: all checks passed"
[ "$failures" = 0 ]
