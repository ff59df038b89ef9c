#!/usr/bin/env bash
# `make play`: the game in a window where there is a display, else the headless bot
# (content/scripts/bot.txt).
set -euo pipefail
bin="$1"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  exec "$bin" --content "$repo/content"
fi
echo "No display: running the headless bot."
exec "$bin" --headless --content "$repo/content" --script "$repo/content/scripts/bot.txt" --max-seconds 120
