#!/usr/bin/env bash
# What the browser build and its tests need beyond scripts/packages.txt: Debian's emscripten
# and chromium (dpkg-dev unpacks the libraries' source packages), and puppeteer-core from npm
# into build/web-tools (its own browser download is skipped: Debian's chromium is used).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
missing=()
for pkg in emscripten chromium dpkg-dev python3; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
command -v npm >/dev/null || missing+=(npm)
if [[ ${#missing[@]} -gt 0 ]]; then
  echo "Installing: ${missing[*]}"
  if [[ "$(id -u)" -eq 0 ]]; then sudo=(); else sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [[ "${1:-}" == "--tests" && ! -d "$root/build/web-tools/node_modules/puppeteer-core" ]]; then
  mkdir -p "$root/build/web-tools"
  echo "Installing puppeteer-core@24 into build/web-tools"
  (cd "$root/build/web-tools" && PUPPETEER_SKIP_DOWNLOAD=1 npm install --no-audit --no-fund --silent puppeteer-core@24 >/dev/null)
fi
