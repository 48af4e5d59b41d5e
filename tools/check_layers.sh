#!/usr/bin/env bash
# Lists every include in game/ that reaches a higher layer, and fails on one.
# Layers, bottom up: base, browser, the areas and features (every other folder),
# state, core, then the runners (app: the entry points and the headless run). A file includes its own layer and
# those below.
set -uo pipefail
cd "$(dirname "$0")/.."

grep -rn --include='*.h' --include='*.cpp' -E '^\s*#\s*include "game/[a-z0-9_]+/' game |
  awk '
    function rank(layer) {
      if (layer == "base") return 0
      if (layer == "browser") return 1
      if (layer == "state") return 3
      if (layer == "core") return 4
      if (layer == "app") return 5
      return 2
    }
    {
      split($0, at, ":")
      split(at[1], path, "/")
      from = path[2]
      match($0, /#[ \t]*include "game\/[a-z0-9_]+\//)
      to = substr($0, RSTART, RLENGTH)
      sub(/.*"game\//, "", to)
      sub(/\/$/, "", to)
      if (rank(to) > rank(from)) {
        included = $0
        sub(/.*#[ \t]*include /, "", included)
        printf "%s:%s: %s includes the higher layer %s: %s\n", at[1], at[2], from, to, included
        bad++
      }
    }
    END {
      if (bad > 0) { printf "%d include(s) reach a higher layer\n", bad; exit 1 }
      print "no include reaches a higher layer"
    }'
