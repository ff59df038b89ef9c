#!/usr/bin/env bash
# Content errors met while the game runs, each in a copy of the shipped content with one fault:
# a level scene that fails to load when the main scene loads it, a level list or a level
# structure that cannot be played, a main scene index that names no main scene. The headless
# run (and the bot) ends with exit 2, the message names the file and the place, and the save
# file is left as it was (or not written at all).
#   level_content_error.sh RAGDASH REPO
set -uo pipefail
bin="$1"
repo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: ${*:0:2000}"; exit 1; }
passed=0

# edit FILE PYTHON: runs PYTHON with `doc` the parsed FILE (below the content copy), then writes it.
edit() {
  python3 - "$work/content/$1" "$2" <<'PY'
import json, sys
path, code = sys.argv[1], sys.argv[2]
doc = json.load(open(path))
exec(code)
json.dump(doc, open(path, "w"), indent=2)
PY
}

saved='{"Level": 1, "LevelCompletedStep": 0, "VibrationsEnabled": false, "Currency": 777, "levelsData":
  {"needShuffle": false, "Default": {"levelSceneIndex": 1}, "LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}]}}'

# run NAME SAVE EXPECTED [ARGS...]: SAVE is "none" (no save file) or the save file's text.
run() {
  local name="$1" save="$2" expected="$3"
  shift 3
  mkdir -p "$work/data"
  if [[ "$save" != none ]]; then printf '%s' "$save" > "$work/data/save_data.json"; fi
  local out code
  out="$("$bin" --headless --content "$work/content" --data-dir "$work/data" "$@" 2>&1)"; code=$?
  [[ $code -eq 2 ]] || fail "$name: exited $code: $out"
  grep -qF -- "$expected" <<<"$out" || fail "$name: message lacks \"$expected\": $out"
  if [[ "$save" == none ]]; then
    [[ ! -e "$work/data/save_data.json" ]] || fail "$name: a save was written: $(cat "$work/data/save_data.json")"
  else
    [[ "$(cat "$work/data/save_data.json")" == "$save" ]] || fail "$name: the save file changed: $(cat "$work/data/save_data.json")"
  fi
  passed=$((passed + 1))
}

# fresh: a new copy of the shipped content and an empty data folder.
fresh() { rm -rf "$work/content" "$work/data"; cp -r "$repo/content" "$work/content"; }

# Level 1 stays valid JSON but holds an object with a key no object has.
fresh
edit scenes/level_1.json 'doc["objects"].append({"name": "Broken", "colour": 5})'
index=$(( $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["objects"]))' "$work/content/scenes/level_1.json") - 1 ))
run "a level that does not load" "$saved" "scenes/level_1.json: at /objects/$index/colour: unknown key of an object" --max-seconds 5

fresh
edit scenes/level_3.json '[o for o in doc["objects"] if o.get("name") == "Sectors"][0]["children"] = []'
run "a level without sectors" none "scenes/level_3.json: LevelSectorsProvider on 'Sectors' has no active LevelSector below it" --max-seconds 5
run "a level without sectors, played by the bot" none "LevelSectorsProvider on 'Sectors' has no active LevelSector" --bot

fresh
edit scenes/level_2.json 'sector = [o for o in doc["objects"] if o.get("name") == "Sectors"][0]["children"][1]
sector["children"] = [c for c in sector["children"] if c.get("instance") != "sector_exit"]'
run "a sector without an exit" "$saved" "scenes/level_2.json: LevelSector on 'Sectors/Sector 2' has no active SectorExit below it" --max-seconds 5

fresh
edit assets/SaveData.json 'doc["fields"]["saveDataWrapper"]["levelsData"]["LevelInfos"][0]["levelSceneIndex"] = 0'
run "the main scene in the level list" none \
  "assets/SaveData.json: at /fields/saveDataWrapper/levelsData/LevelInfos/0/levelSceneIndex: 0 names scenes/main.json, the main scene" --max-seconds 5

fresh
edit assets/SaveData.json 'doc["fields"]["saveDataWrapper"]["levelsData"]["LevelInfos"][3]["levelSceneIndex"] = 99'
run "a level list naming index 99" none \
  "assets/SaveData.json: at /fields/saveDataWrapper/levelsData/LevelInfos/3/levelSceneIndex: 99 names no scene of the build list" --max-seconds 5

fresh
edit assets/SaveData.json 'doc["fields"]["saveDataWrapper"]["Level"] = -5'
run "an initial level -5, played by the bot" none "assets/SaveData.json: at /fields/saveDataWrapper/Level: -5 is below 1" --bot

# The save's list names no scene of the build list, and the initial one that would replace it
# names an example scene.
fresh
edit assets/SaveData.json 'doc["fields"]["saveDataWrapper"]["levelsData"]["LevelInfos"][1]["levelSceneIndex"] = 10'
run "a save whose list gets replaced by one naming no level" \
  '{"Level": 2, "levelsData": {"LevelInfos": [{"levelSceneIndex": 50}]}}' \
  "LevelInfos/1/levelSceneIndex: 10 names scenes/examples/hello.json, which is no level scene" --max-seconds 5
run "the same, from a level scene started alone" \
  '{"Level": 2, "levelsData": {"LevelInfos": [{"levelSceneIndex": 50}]}}' \
  "LevelInfos/1/levelSceneIndex: 10 names scenes/examples/hello.json, which is no level scene" --scene 2 --max-seconds 5

fresh
edit scenes/level_2.json 'doc["objects"][0]["components"][0]["fields"]["_mainSceneBuildIndex"] = 999'
run "a main scene index beyond the build list" "$saved" \
  "scenes/level_2.json: at /objects/0/components/0/fields/_mainSceneBuildIndex: _mainSceneBuildIndex 999 names no scene of the build list" \
  --scene 2 --max-seconds 5

# A level scene at build index 0, whose main scene index 0 names itself.
fresh
edit build.json 'doc["scenes"][0], doc["scenes"][1] = doc["scenes"][1], doc["scenes"][0]'
run "a level scene at build index 0" none \
  "_mainSceneBuildIndex 0 names scenes/level_1.json, which holds no game controller (GameBehaviour)" --max-seconds 5

echo "level content error: $passed passed"
