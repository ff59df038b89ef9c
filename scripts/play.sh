#!/usr/bin/env bash
# `make play`: the game in a window where there is a display, else the headless bot playing
# every level once from a fresh data folder (the player's own save is left alone).
set -euo pipefail
bin="$1"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin" --content "$repo/content"
fi
echo "No display: the headless bot plays every level once."
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$bin" --headless --bot --content "$repo/content" --data-dir "$data" 2>/dev/null
