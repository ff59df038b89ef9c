#!/usr/bin/env bash
# Serves build/web on HOST (default 127.0.0.1; 0.0.0.0 reaches phones on the same network).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
host="${HOST:-127.0.0.1}"
port="${PORT:-8080}"
shown="$host"
if [[ "$host" == "0.0.0.0" ]]; then
  shown="$(hostname -I 2>/dev/null | awk '{print $1}')"
  [[ -n "$shown" ]] || shown="<this machine's address>"
fi
echo "ragdash in a browser: open http://$shown:$port/ (Ctrl-C stops the server)"
exec python3 -m http.server "$port" --bind "$host" --directory "$root/build/web"
