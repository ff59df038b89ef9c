#!/usr/bin/env bash
# The page's tests in headless Chromium (software WebGL 2): level 1 by touch with a reload,
# and the bot through every level.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
bash "$root/scripts/web/install.sh" --tests
echo "== web test toolchain_test"
NODE_PATH=/usr/share/nodejs cmake --build "$root/build/web-game" --target web_toolchain_test >/dev/null
node "$root/build/web-game/web_toolchain_test.js"
export NODE_PATH="$root/build/web-tools/node_modules"
for t in bot_levels touch_level save_notice; do
  echo "== web test $t"
  node "$root/web/tests/$t.js" "$root/build/web"
done
