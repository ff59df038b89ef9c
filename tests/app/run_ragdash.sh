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
# The physics example: a kinematic body swept through a static and a kinematic trigger, and a
# puppet killed on a floor.
out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --scene PhysicsExample --max-seconds 5 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "physics example exited $code: $out"
[[ "$(grep -c 'entered' <<<"$out")" -eq 2 ]] || fail "expected exactly two trigger entries: $out"
grep -qx '\[EXAMPLE\] Runner entered Gate' <<<"$out" || fail "no entry into the static trigger: $out"
grep -qx '\[EXAMPLE\] Runner entered Sentry' <<<"$out" || fail "no entry into the kinematic trigger: $out"
grep -qx '\[EXAMPLE\] Dummy died' <<<"$out" || fail "the puppet was not killed: $out"
grep -q '^\[EXAMPLE\] Dummy came to rest' <<<"$out" || fail "the puppet did not come to rest: $out"

# The saved record across runs: written fresh, read back, a truncated one kept aside.
save="$data/save_data.json"
rm -f "$save"
out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --script "$repo/content/scripts/bot.txt" 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "first run exited $code: $out"
[[ -f "$save" ]] || fail "no save file after the first run"
grep -q '^    "Level": 1,$' "$save" || fail "save file not indented with its keys: $(cat "$save")"
keys="$(grep -o '^    "[A-Za-z]*"' "$save" | tr -d ' "' | tr '\n' ' ')"
[[ "$keys" == "Level LevelCompletedStep VibrationsEnabled SoundEnabled MusicEnabled Currency levelsData " ]] || fail "keys in the wrong order: $keys"
grep -qF '[SAVE] Save data file path ' <<<"$out" || fail "no save path line: $out"
grep -qF '[STATE: Game] Set state to Game' <<<"$out" || fail "press StartGame did not switch: $out"

out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --max-seconds 0.2 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "second run exited $code"
grep -qF '<color=purple>[SAVE] Load save data from existing file</color>' <<<"$out" || fail "second run did not read the file: $out"

head -c 40 "$save" > "$save.tmp" && mv "$save.tmp" "$save"
out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --max-seconds 0.2 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "a truncated save stopped the game: $out"
[[ -f "$save.corrupt" ]] || fail "the truncated save was not kept aside"
grep -q 'save_data.json' <<<"$out" || fail "no error naming the bad file: $out"
grep -q '^    "Level": 1,$' "$save" || fail "no fresh save after the bad one"

# --help prints the usage on standard output and exits 0; a script that is a folder is a bad script.
out="$("$bin" --help 2>/dev/null)"; code=$?
[[ $code -eq 0 ]] || fail "--help exited $code"
grep -q -- '--max-seconds' <<<"$out" || fail "--help does not list the flags on stdout: $out"
out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --script "$repo/content" 2>&1)"; code=$?
[[ $code -eq 3 ]] || fail "a folder as script exited $code, not 3: $out"
grep -qF "$repo/content" <<<"$out" || fail "the message does not name the folder: $out"

# Runs that open (or try to open) a window load Mesa's and SDL's video drivers, whose
# allocations LeakSanitizer cannot attribute: leak checks off for those runs only.
gl_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Without --headless and without a display: one line saying why, then the run goes on headless.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$gl_asan" "$bin" --data-dir "$data" --content "$repo/content" --max-seconds 0.2 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "a run without a display exited $code: $out"
[[ "$(grep -c '^ragdash: no window, running headless: ' <<<"$out")" -eq 1 ]] || fail "no single line saying why there is no window: $out"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS="$gl_asan" "$bin" --window --data-dir "$data" --content "$repo/content" --max-seconds 0.2 2>&1)"; code=$?
[[ $code -eq 1 ]] || fail "--window without a display exited $code, not 1: $out"

# Pictures without a display: --screenshot at the end, `screenshot FILE` from a script.
printf 'wait 0.5\nscreenshot %s\nwait 0.1\n' "$data/scripted.png" > "$data/shot.txt"
out="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$gl_asan" "$bin" --data-dir "$data" --content "$repo/content" --dt 0.05 \
        --script "$data/shot.txt" --screenshot "$data/last.png" 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "the offscreen run exited $code: $out"
# A screenshot asked on the script's last line is still taken before the run ends.
printf 'wait 0.2\nscreenshot %s\n' "$data/final.png" > "$data/final.txt"
out2="$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$gl_asan" "$bin" --data-dir "$data" --content "$repo/content" --dt 0.05 \
        --script "$data/final.txt" 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "the offscreen run ending on a screenshot exited $code: $out2"
for png in "$data/scripted.png" "$data/last.png" "$data/final.png"; do
  [[ "$(head -c 4 "$png" 2>/dev/null | tail -c 3)" == "PNG" ]] || fail "no PNG at $png: $out $out2"
done

echo "ragdash runs: 14 passed, 0 failed"
