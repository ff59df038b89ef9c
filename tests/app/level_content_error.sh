#!/usr/bin/env bash
# A level scene that fails to load when the main scene loads it, later in the run: the
# headless run ends with exit 2 and the message names the file and the JSON path; the save
# file is left as it was.
#   level_content_error.sh RAGDASH REPO
set -uo pipefail
bin="$1"
repo="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: ${*:0:2000}"; exit 1; }

cp -r "$repo/content" "$work/content"
mkdir "$work/data"
# Level 1 stays valid JSON but holds an object with a key no object has.
python3 - "$work/content/scenes/level_1.json" <<'PY'
import json, sys
path = sys.argv[1]
doc = json.load(open(path))
doc["objects"].append({"name": "Broken", "colour": 5})
json.dump(doc, open(path, "w"), indent=2)
PY
index=$(( $(python3 -c 'import json,sys; print(len(json.load(open(sys.argv[1]))["objects"]))' "$work/content/scenes/level_1.json") - 1 ))
printf '%s' '{"Level": 1, "LevelCompletedStep": 0, "VibrationsEnabled": false, "Currency": 777, "levelsData":
  {"needShuffle": false, "Default": {"levelSceneIndex": 1}, "LevelInfos": [{"levelSceneIndex": 1}, {"levelSceneIndex": 2}]}}' \
  > "$work/data/save_data.json"
cp "$work/data/save_data.json" "$work/before.json"

out="$("$bin" --headless --content "$work/content" --data-dir "$work/data" --max-seconds 5 2>&1)"; code=$?
[[ $code -eq 2 ]] || fail "a broken level exited $code: $out"
grep -q "scenes/level_1.json: at /objects/$index/colour: unknown key of an object" <<<"$out" \
  || fail "message lacks file and path: $out"
cmp -s "$work/before.json" "$work/data/save_data.json" || fail "the save file changed: $(cat "$work/data/save_data.json")"
echo "level content error: 1 passed"
