#!/usr/bin/env bash
# Installs what the build and the tests need; safe to run again (only what is missing).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ make cmake pkg-config nodejs npm
  libgtest-dev libbenchmark-dev
  emscripten nlohmann-json3-dev libbrotli-dev libpng-dev libfmt-dev libfast-float-dev
  chromium xvfb imagemagick
  libwebkit2gtk-4.1-dev libasio-dev libx11-dev x11-utils
  fonts-unifont
  clang-14 libclang-rt-14-dev
  pulseaudio pulseaudio-utils gstreamer1.0-plugins-good
  libcsound64-dev libmp3lame-dev
)

missing=()
for p in "${packages[@]}"; do
  if [ "$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null)" != "install ok installed" ]; then
    # A newer node from elsewhere (node >= 20 with npm) counts as installed.
    if { [ "$p" = nodejs ] || [ "$p" = npm ]; } && command -v node >/dev/null && command -v npm >/dev/null &&
       [ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ]; then
      continue
    fi
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${missing[@]}"
fi

if [ "$(node -p 'process.versions.node.split(".")[0]')" -lt 20 ]; then
  echo "node 20 or newer is needed (playwright-core); found $(node --version)" >&2
  exit 1
fi

if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  npm ci --no-audit --no-fund
  touch node_modules
fi
