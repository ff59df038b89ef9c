#!/usr/bin/env bash
# `make play`: the game in a window where there is a display, else the headless bot. Until
# the window front end exists, both run the bot (content/scripts/bot.txt).
set -euo pipefail
bin="$1"
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${DISPLAY:-}" || -n "${WAYLAND_DISPLAY:-}" ]]; then
  echo "The window front end is not built yet: running the headless bot."
else
  echo "No display: running the headless bot."
fi
exec "$bin" --headless --content "$repo/content" --script "$repo/content/scripts/bot.txt" --max-seconds 120
