#!/usr/bin/env bash
# Builds the browser build into build/web/ (index.html, .js, .wasm, .data): the tools and the
# libraries first where missing, then the game, which alone is rebuilt while the libraries'
# key holds.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
jobs="${JOBS:-3}"
bash "$here/install.sh"
export NODE_PATH=/usr/share/nodejs
prefix="$(bash "$here/libs.sh")"
out="$root/build/web"
game="$root/build/web-game"
# Find modules cache the paths they found: libraries under a new key start a fresh build folder.
if [[ -f "$game/libs-prefix" && "$(cat "$game/libs-prefix")" != "$prefix" ]]; then rm -rf "$game"; fi
mkdir -p "$game" && echo "$prefix" >"$game/libs-prefix"
emcmake cmake -S "$root" -B "$game" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DRAGDASH_WEB_LIBS="$prefix" -DRAGDASH_BENCH=OFF -DRAGDASH_WERROR="${CI:+ON}" \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node" ${WEB_CMAKE_FLAGS:-} >/dev/null
cmake --build "$game" -j "$jobs" --target ragdash
mkdir -p "$out"
for f in index.html index.js index.wasm index.data; do
  cp -p "$game/app/$f" "$out/$f"
done
echo "Built $out"
