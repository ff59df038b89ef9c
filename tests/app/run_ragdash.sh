#!/usr/bin/env bash
# Runs the executable headless the way a player's bot or CI would and checks how it ends.
#   run_ragdash.sh RAGDASH REPO
set -uo pipefail
bin="$1"
repo="$2"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --scene Hello \
        --script "$repo/content/scripts/hello.txt" 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "example scene exited $code: $out"
grep -qx '\[EXAMPLE\] Hello started' <<<"$out" || fail "no start line: $out"
grep -qx '\[EXAMPLE\] Hello quits' <<<"$out" || fail "no quit line: $out"

out="$("$bin" --headless --data-dir "$data" --content "$repo/tests/app/broken_content" 2>&1)"; code=$?
[[ $code -ne 0 ]] || fail "a broken scene exited 0"
grep -q 'broken.json: at /objects/0/components/0/fields/startMessage' <<<"$out" || fail "message lacks file and path: $out"

out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --scene Hello --script /nonexistent 2>&1)"; code=$?
[[ $code -ne 0 ]] || fail "a missing script exited 0"
echo "ragdash runs: 3 passed, 0 failed"
