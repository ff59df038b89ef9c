#!/usr/bin/env bash
# The bot plays every level of the content once from a fresh data folder; the analytics file
# must then hold, for each level, its "gamestart", "start" and "complete" events with the level
# number and the sector numbers the level's scene gives.
#   run_bot.sh RAGDASH REPO
set -uo pipefail
bin="$1"
content="$2/content"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out="$("$bin" --headless --bot --seed 1 --data-dir "$data" --content "$content" 2>&1)"; code=$?
[[ $code -eq 0 ]] || fail "the bot exited $code: $(grep '\[BOT\]' <<<"$out")"
events="$data/analytics.jsonl"
[[ -f "$events" ]] || fail "no analytics file"

# The level list of the first pass (the Default entry comes first in the asset) and the scene
# file of each build index.
mapfile -t indices < <(grep -o '"levelSceneIndex": *[0-9]*' "$content/assets/SaveData.json" | grep -o '[0-9]*$' | tail -n +2)
mapfile -t scenes < <(grep -o '"scenes/[^"]*"' "$content/build.json" | tr -d '"')
[[ ${#indices[@]} -ge 5 ]] || fail "fewer than five levels in the level list"

won="$(grep -c '^\[BOT\] level [0-9]* won ' <<<"$out")"
[[ $won -eq ${#indices[@]} ]] || fail "the bot reported $won wins for ${#indices[@]} levels: $out"
for ((k = 1; k <= ${#indices[@]}; k++)); do
  scene="$content/${scenes[${indices[k - 1]}]}"
  sectors="$(grep -o '"type": *"LevelSector"' "$scene" | wc -l)"
  [[ $sectors -ge 2 && $sectors -le 5 ]] || fail "$scene has $sectors sectors, not 2 to 5"
  for event in "gamestart:lvl_${k}:stage_1" "start:lvl_${k}:stage_1" "complete:lvl_${k}:stage_${sectors}"; do
    grep -q "\"event\":\"$event\"" "$events" || fail "no $event in the analytics file: $(cat "$events")"
  done
  grep -q "^\[BOT\] level $k won stage $sectors money [0-9]* kills [0-9]* [0-9.]* s$" <<<"$out" ||
    fail "no result line for level $k: $(grep '\[BOT\]' <<<"$out")"
done
grep -q '"event":"fail:' "$events" && fail "the bot lost an attempt: $(grep '\[BOT\]' <<<"$out")"

# On the same seed the shipped levels play out as they always have: the same stage, money and
# kills for each (the seconds may move with the physics). A change of the content or of the
# game's rules that alters them is to be seen here, and this list updated with it.
expected="level 1 won stage 3 money 210 kills 7
level 2 won stage 4 money 330 kills 11
level 3 won stage 5 money 450 kills 15
level 4 won stage 2 money 270 kills 9
level 5 won stage 4 money 390 kills 13
level 6 won stage 3 money 210 kills 7
level 7 won stage 3 money 180 kills 6
level 8 won stage 3 money 240 kills 8
level 9 won stage 3 money 240 kills 8"
played="$(grep -o '^\[BOT\] level [0-9]* won stage [0-9]* money [0-9]* kills [0-9]*' <<<"$out" | cut -c7-)"
[[ "$played" == "$expected" ]] || fail "the levels played out otherwise than they always have: $(diff <(echo "$expected") <(echo "$played"))"

# A bot that cannot finish says where and fails the run: the shipped content with one level
# whose only enemy does not die.
stuck_content="$data/stuck_content"
cp -r "$content" "$stuck_content"
rm -f "$data/save_data.json"
echo '{"scenes": ["scenes/main.json", "scenes/stuck.json"]}' > "$stuck_content/build.json"
sed -i 's/"levelSceneIndex": *[0-9]*/"levelSceneIndex": 1/' "$stuck_content/assets/SaveData.json"
cat > "$stuck_content/scenes/stuck.json" <<'LEVEL'
{"name": "Stuck", "objects": [
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 10], "scale": [16, 1, 40], "components": [{"type": "BoxCollider"}]},
  {"instance": "dash_player", "id": "player", "name": "Player", "position": [0, 0, 0]},
  {"name": "Sectors", "components": [{"type": "LevelSectorsProvider"}], "children": [
    {"name": "Sector 1", "components": [{"type": "LevelSector"}], "children": [
      {"instance": "sector_start", "name": "Start", "position": [0, 0, 0]},
      {"instance": "enemy", "name": "Sturdy", "position": [0, 0, 6],
       "overrides": [{"path": "", "type": "Health", "fields": {"_immutable": true}}]},
      {"instance": "sector_exit", "name": "Exit", "position": [0, 0, 18]}]}]}]}
LEVEL
stuck="$("$bin" --headless --bot --data-dir "$data" --content "$stuck_content" 2>&1)"; code=$?
[[ $code -ne 0 ]] || fail "a level that cannot be finished exited 0"
grep -q '^\[BOT\] stuck in play at level 1 stage 1' <<<"$stuck" || fail "no stuck line: $stuck"
echo "bot: ${#indices[@]} levels won, events checked; stuck run: $(grep "\[BOT\] stuck" <<<"$stuck")"
