#!/usr/bin/env bash
# Lists every include in game/ that reaches a higher layer, and fails on one.
# Layers, bottom up: base, browser, the areas and features (every other folder),
# state, core, then the runners (headless, app). A file includes its own layer and
# those below.
set -uo pipefail
cd "$(dirname "$0")/.."

rank() {
  case $1 in
    base) echo 0 ;;
    browser) echo 1 ;;
    state) echo 3 ;;
    core) echo 4 ;;
    headless | app) echo 5 ;;
    *) echo 2 ;;
  esac
}

bad=0
while IFS=: read -r file line text; do
  from=${file#game/}
  from=${from%%/*}
  to=$(sed -E 's|.*#include "game/([a-z0-9_]+)/.*|\1|' <<<"$text")
  if [ "$(rank "$to")" -gt "$(rank "$from")" ]; then
    echo "$file:$line: $from includes the higher layer $to: ${text#*#include }"
    bad=$((bad + 1))
  fi
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "game/[a-z0-9_]+/' game)

if [ "$bad" -gt 0 ]; then
  echo "$bad include(s) reach a higher layer"
  exit 1
fi
echo "no include reaches a higher layer"
