#!/usr/bin/env bash
# Recordings played back: a bot run of three levels, and a scripted run in a window on the wall
# clock (offscreen), each replayed headless into a fresh data folder must end with the same
# analytics events (name, number, time; the session id is fresh each run) and the same save. A
# recording replayed on changed content is refused.
#   replay.sh RAGDASH REPO
set -uo pipefail
bin="$1"
content="$2/content"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# The events without their session id.
events() { sed 's/"session":"[0-9a-f]*",//' "$1/analytics.jsonl"; }
same_outcome() {  # WHAT RECORDED REPLAYED
  [[ -s "$2/analytics.jsonl" ]] || fail "$1: the recorded run sent no event"
  diff <(events "$2") <(events "$3") >/dev/null || fail "$1: other analytics events: $(diff <(events "$2") <(events "$3"))"
  cmp -s "$2/save_data.json" "$3/save_data.json" || fail "$1: another save: $(diff "$2/save_data.json" "$3/save_data.json")"
}

mkdir -p "$tmp/bot" "$tmp/bot_replay"
out="$("$bin" --headless --bot --levels 3 --data-dir "$tmp/bot" --content "$content" --record "$tmp/bot.rec" 2>&1)" ||
  fail "the bot run exited $?: $(grep '\[BOT\]' <<<"$out")"
[[ "$(grep -c '^\[BOT\] level [0-9]* won' <<<"$out")" -eq 3 ]] || fail "the bot did not win three levels: $out"
"$bin" --headless --replay "$tmp/bot.rec" --data-dir "$tmp/bot_replay" --content "$content" >/dev/null 2>&1 ||
  fail "the replay of the bot run exited $?"
same_outcome "bot" "$tmp/bot" "$tmp/bot_replay"
grep -q '"complete:lvl_3:stage_' "$tmp/bot_replay/analytics.jsonl" || fail "the replay did not win level 3"

# A bot run killed as soon as its level has started: its recording keeps every frame up to the
# kill and plays back to that moment, so the killed run's events are the start of the replay's
# (the frame it was killed in may have sent more in the replay).
mkdir -p "$tmp/killed" "$tmp/killed_replay"
"$bin" --headless --bot --levels 3 --data-dir "$tmp/killed" --content "$content" --record "$tmp/killed.rec" \
  >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 3000); do
  (($(wc -l 2>/dev/null <"$tmp/killed/analytics.jsonl" || echo 0) >= 2)) && break
  sleep 0.005
done
kill -KILL "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
! grep -q '"frames"' "$tmp/killed.rec" || fail "the killed run ended before the kill"
err="$("$bin" --headless --replay "$tmp/killed.rec" --data-dir "$tmp/killed_replay" --content "$content" 2>&1 >/dev/null)" ||
  fail "the replay of the killed run exited $?: $err"
grep -q "did not end" <<<"$err" || fail "no word that the killed run's recording is cut short: $err"
kept="$(events "$tmp/killed" | wc -l)"
((kept > 0)) || fail "the killed run sent no event before the kill"
diff <(events "$tmp/killed") <(events "$tmp/killed_replay" | head -n "$kept") >/dev/null ||
  fail "the replay of the killed run went another way: $(diff <(events "$tmp/killed") <(events "$tmp/killed_replay"))"
# Killed in the middle of writing a line: the half line is dropped.
cp "$tmp/killed.rec" "$tmp/half.rec"
printf '{"f": 99999, "t": 1' >>"$tmp/half.rec"
mkdir -p "$tmp/half_replay"
err="$("$bin" --headless --replay "$tmp/half.rec" --data-dir "$tmp/half_replay" --content "$content" 2>&1 >/dev/null)" ||
  fail "a recording with a half-written last line did not play: $err"

# Level 1 by taps on the wall clock, then the next level's start panel.
{
  echo "wait 1"
  echo "press StartGame"
  for i in $(seq 1 40); do echo "tap"; echo "wait 0.35"; done
  echo "wait 1.5"
  echo "press NextGame"
  echo "wait 0.5"
} >"$tmp/play.txt"
mkdir -p "$tmp/window" "$tmp/window_replay"
# A window loads Mesa's and SDL's video drivers, whose allocations LeakSanitizer cannot
# attribute: leak checks off for that run only.
gl_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$gl_asan" "$bin" --window --width 270 --height 480 --script "$tmp/play.txt" \
  --data-dir "$tmp/window" --content "$content" --record "$tmp/window.rec" >/dev/null 2>&1 || fail "the window run exited $?"
lengths="$(grep -o '"t":[0-9]*' "$tmp/window.rec" | sort -u | wc -l)"
[[ $lengths -gt 1 ]] || fail "the window's frames all had one length: not on the wall clock"
"$bin" --headless --replay "$tmp/window.rec" --data-dir "$tmp/window_replay" --content "$content" >/dev/null 2>&1 ||
  fail "the replay of the window run exited $?"
same_outcome "window" "$tmp/window" "$tmp/window_replay"
grep -q '"complete:lvl_1:stage_' "$tmp/window/analytics.jsonl" || fail "the scripted run did not win level 1"

# Other content: refused, naming both fingerprints.
cp -r "$content" "$tmp/content"
echo " " >>"$tmp/content/scenes/level_1.json"
mkdir -p "$tmp/other"
err="$("$bin" --headless --replay "$tmp/bot.rec" --data-dir "$tmp/other" --content "$tmp/content" 2>&1)"; code=$?
[[ $code -eq 2 ]] || fail "a replay on other content exited $code: $err"
grep -q "was recorded on other content" <<<"$err" || fail "no clear refusal: $err"
[[ ! -e "$tmp/other/analytics.jsonl" ]] || fail "the refused replay ran"
echo "ok"
