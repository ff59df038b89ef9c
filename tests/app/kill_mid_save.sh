#!/usr/bin/env bash
# Kills the real executable at random moments while it saves, and checks after each kill that
# the save file is absent or a whole record, that the next run starts cleanly, and that no
# temporary file is left after it.
#   kill_mid_save.sh RAGDASH REPO [KILLS] [LEVEL_ENTRIES] [SEED] [WORKERS]
#
# How it makes the game save often through its real paths: a level scene started on its own
# records itself and saves before it hands over to the main scene, whose start-up reads the
# file again. A record with a long level list makes each save take a while (two serialisations,
# the write, the syncs). Even so the temporary file lives about a millisecond of a run of a
# second, so every other kill is aimed: the test watches the folder and kills the game once
# its temporary file is there. The other kills fall at any moment of the run.
# WORKERS data folders are worked on side by side, each with its share of the kills.
set -uo pipefail
bin="$1"
repo="$2"
kills="${3:-200}"
entries="${4:-5000}"
seed="${5:-$(date +%s)}"
workers="${6:-4}"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

# A record of level scene 1 started alone; the level list keeps its length through every save.
record() {
  printf '{"Level": 5, "LevelCompletedStep": 0, "VibrationsEnabled": true, "Currency": 777,\n'
  printf ' "levelsData": {"needShuffle": true, "Default": {"levelSceneIndex": 1}, "LevelInfos": ['
  for ((i = 0; i < entries; i++)); do
    ((i > 0)) && printf ','
    printf '{"levelSceneIndex": %d}' $((1 + i % 3))
  done
  printf ']}}\n'
}

# Returns once a temporary save file is in the folder, or the game has ended, or three runs'
# time has gone by. Builtins only, so that a look costs microseconds, not a process.
watch_temp() {
  local pid="$1" data="$2" state rest end=$((SECONDS + 3 * (span_us / 1000000 + 1)))
  while ((SECONDS < end)); do
    compgen -G "$data/save_data.json.tmp.*" >/dev/null && return
    # A finished child stays a zombie until it is waited for, and kill -0 still finds it.
    read -r _ _ state rest 2>/dev/null </proc/"$pid"/stat || return
    [[ "$state" != Z ]] || return
  done
}

# One data folder, KILLS kills; prints the number of kills that left a temporary file.
work() {
  local data="$1" count="$2" k out code faults pid delay_us start span_us torn=0
  RANDOM=$3
  local save="$data/save_data.json"
  fail() { echo "FAIL (seed $seed, folder $data, kill $k): $*" >&2; ls -la "$data" >&2; exit 1; }
  # The whole record: one value, every key in order, the money kept, every level entry there.
  # Slurped, since jq -e passes an empty file.
  whole_record() {
    jq -e -s --argjson n "$entries" 'length == 1 and (.[0] |
      (keys_unsorted == ["Level", "LevelCompletedStep", "VibrationsEnabled", "SoundEnabled", "MusicEnabled", "Currency", "levelsData"])
      and .Currency == 777 and (.levelsData.LevelInfos | length) == $n)' "$save" >/dev/null 2>&1
  }
  # A plain command, so that `$!` of its background run is the game itself, not a shell.
  local level_alone=("$bin" --headless --data-dir "$data" --content "$repo/content" --scene 1
                     --max-seconds 0.05)
  mkdir -p "$data"
  cp "$root/record.json" "$save"

  k=0
  start=$(date +%s%N)
  "${level_alone[@]}" >/dev/null 2>&1 || fail "a run without a kill failed"
  span_us=$((($(date +%s%N) - start) / 1000))
  ((span_us > 0)) || span_us=1

  # Past its share, a folder goes on (up to four times as far) while no folder has yet seen a
  # kill land inside a save, so a slow build (sanitizers) still proves what it claims.
  more() { ((k <= count)) || { ((k <= 4 * count)) && [[ ! -e "$root/landed" ]]; }; }
  for ((k = 1; ; k++)); do
    more || break
    "${level_alone[@]}" >/dev/null 2>&1 &
    pid=$!
    if ((k % 2)); then
      delay_us=$(((RANDOM * 32768 + RANDOM) % span_us))
      sleep "$(printf '%d.%06d' $((delay_us / 1000000)) $((delay_us % 1000000)))"
    else
      watch_temp "$pid" "$data"
    fi
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    ! kill -0 "$pid" 2>/dev/null || fail "the killed run is still there"

    if [[ -e "$save" ]]; then
      whole_record || fail "save_data.json is not a whole record after a kill"
    fi
    if compgen -G "$data/save_data.json.tmp.*" >/dev/null; then
      torn=$((torn + 1))
      touch "$root/landed"
    fi

    out="$("$bin" --headless --data-dir "$data" --content "$repo/content" --max-seconds 0.02 2>&1)"
    code=$?
    ((code == 0)) || fail "the run after a kill exited $code: ${out:0:400}"
    if [[ -e "$save" ]] && ! grep -q 'Load save data from existing file' <<<"$out"; then
      fail "the run after a kill did not read the save file: ${out:0:400}"
    fi
    # The save record's faults start with "[SAVE] " (its ordinary lines are the path and the
    # coloured ones); the storage's own with "cannot".
    faults="$(grep -e '^\[SAVE\] ' -e '^cannot ' <<<"$out" | grep -v '^\[SAVE\] Save data file path ')"
    [[ -z "$faults" ]] || fail "the run after a kill reported a fault: ${faults:0:400}"
    compgen -G "$data/*.tmp.*" >/dev/null && fail "a temporary file is left after the next run"
    compgen -G "$data/*.corrupt*" >/dev/null && fail "a save file was kept aside as corrupt"
  done
  echo "$torn $((k - 1))"
}

record >"$root/record.json"
pids=()
for ((w = 0; w < workers; w++)); do
  share=$(((kills + w) / workers))
  work "$root/data$w" "$share" $((seed + w)) >"$root/torn$w" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
((status == 0)) || exit 1

torn=0
done_kills=0
for ((w = 0; w < workers; w++)); do
  read -r t n <"$root/torn$w"
  torn=$((torn + t))
  done_kills=$((done_kills + n))
done
echo "kill_mid_save: $done_kills kills (seed $seed, $workers folders); $torn left a temporary file, each removed by the next run"
if ((done_kills < kills)); then
  echo "FAIL: only $done_kills of $kills kills were made"
  exit 1
fi
if ((kills >= 50 && torn == 0)); then
  echo "FAIL: no kill landed inside a save; the test proves nothing"
  exit 1
fi
exit 0
