#!/usr/bin/env python3
"""Whole-file mutations of every content file the build list reaches.

Each case breaks one file (a wrong type, a missing key, a dangling reference, a duplicate id
or key, a huge or non-finite number, deep nesting, an unknown component, an empty file, binary
junk) in a private copy of the content folder and runs `ragdash --check-content` on it. Every
case must exit 2 with a message naming the broken file and a JSON path; none may end by a
signal or hang.

    content_mutation.py RAGDASH CONTENT_DIR [--per-kind N] [--seed S]
"""
import argparse
import concurrent.futures
import json
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

SENTINEL = "\u0001mutation\u0001"


def reachable_files(content):
    """Relative paths of the build list, the scenes, and the assets and templates they name."""
    todo = ["build.json"]
    seen = []
    while todo:
        rel = todo.pop(0)
        if rel in seen or not os.path.isfile(os.path.join(content, rel)):
            continue
        seen.append(rel)
        with open(os.path.join(content, rel), encoding="utf-8") as f:
            doc = json.load(f)
        if rel == "build.json":
            todo.extend(doc.get("scenes", []))
        for value, key in walk_strings(doc):
            if value.startswith("asset:"):
                todo.append("assets/%s.json" % value[len("asset:"):])
            elif value.startswith("template:"):
                todo.append("templates/%s.json" % value[len("template:"):])
            elif key == "instance":
                todo.append("templates/%s.json" % value)
    return seen


def walk_strings(doc, key=None):
    if isinstance(doc, dict):
        for k, v in doc.items():
            yield from walk_strings(v, k)
    elif isinstance(doc, list):
        for v in doc:
            yield from walk_strings(v, key)
    elif isinstance(doc, str):
        yield doc, key


def nodes(doc, path=()):
    """Every (path, value) below the document, the document itself excluded."""
    items = doc.items() if isinstance(doc, dict) else enumerate(doc) if isinstance(doc, list) else []
    for k, v in items:
        yield path + (k,), v
        yield from nodes(v, path + (k,))


def get(doc, path):
    for p in path:
        doc = doc[p]
    return doc


def put(doc, path, value):
    get(doc, path[:-1])[path[-1]] = value


def dumps(doc, replacement):
    return json.dumps(doc, indent=2).replace(json.dumps(SENTINEL), replacement)


def is_component(path, value):
    return isinstance(value, dict) and "type" in value and len(path) >= 2 and path[-2] == "components"


def mutations(rel, text, rng, per_kind):
    """(name, new text) pairs for one file."""
    doc = json.loads(text)
    all_nodes = list(nodes(doc))

    def pick(candidates):
        return rng.sample(candidates, min(per_kind, len(candidates)))

    def changed(path, value, replacement=None):
        copy = json.loads(text)
        put(copy, path, SENTINEL if replacement is not None else value)
        return dumps(copy, replacement) if replacement is not None else json.dumps(copy, indent=2)

    yield "empty file", ""
    yield "binary junk", bytes(rng.randrange(256) for _ in range(512))
    yield "truncated", text[: len(text) // 2]
    # A value of a type nothing expects: an object with a key no type has.
    for path, _ in pick(all_nodes):
        yield "wrong type at /%s" % "/".join(map(str, path)), changed(path, {SENTINEL: [True]})
    numbers = [(p, v) for p, v in all_nodes if isinstance(v, (int, float)) and not isinstance(v, bool)]
    for path, _ in pick(numbers):
        yield "1e400 at /%s" % "/".join(map(str, path)), changed(path, None, "1e400")
    for path, _ in pick(numbers):
        yield "-1e400 at /%s" % "/".join(map(str, path)), changed(path, None, "-1e400")
    for path, _ in pick(numbers):
        yield "NaN at /%s" % "/".join(map(str, path)), changed(path, None, "NaN")
    for path, _ in pick(all_nodes):
        yield "deep nesting at /%s" % "/".join(map(str, path)), changed(path, None, "[" * 300 + "]" * 300)
    objects = [(p, v) for p, v in all_nodes if isinstance(v, dict) and len(p) >= 2 and p[-2] in ("objects", "children")]
    if rel.startswith("templates/"):
        objects.append((("object",), doc["object"]))
    for path, _ in pick(objects):
        chain = '{"children": [' * 20000 + "{}" + "]}" * 20000
        copy = json.loads(text)
        get(copy, path)["children"] = SENTINEL
        yield "20000 nested children at /%s" % "/".join(map(str, path)), dumps(copy, "[" + chain + "]")
    for path, _ in pick(objects):
        copy = json.loads(text)
        get(copy, path)["layer"] = SENTINEL
        yield "layer 4294967297 at /%s" % "/".join(map(str, path)), dumps(copy, "4294967297")
    for path, _ in pick(objects):
        copy = json.loads(text)
        get(copy, path)["position"] = SENTINEL
        yield "position 1e39 at /%s" % "/".join(map(str, path)), dumps(copy, "[1e39, 0, 0]")
    components = [(p, v) for p, v in all_nodes if is_component(p, v)]
    for path, _ in pick(components):
        yield "unknown component at /%s" % "/".join(map(str, path)), changed(path + ("type",), "NoSuchComponent")
        copy = json.loads(text)
        del get(copy, path)["type"]
        yield "component without type at /%s" % "/".join(map(str, path)), json.dumps(copy, indent=2)
    # Missing keys every file of its kind needs.
    needed = {"build.json": "scenes"}
    key = needed.get(rel, "object" if rel.startswith("templates/") else "type" if rel.startswith("assets/") else None)
    if key:
        copy = json.loads(text)
        del copy[key]
        yield "missing %s" % key, json.dumps(copy, indent=2)
    # Dangling references.
    for path, value in pick([(p, v) for p, v in all_nodes if isinstance(v, str) and v.startswith(("asset:", "template:"))]):
        yield "dangling %s" % value, changed(path, value.split(":")[0] + ":NoSuchFile")
    for path, value in pick([(p, v) for p, v in all_nodes if p[-1] == "instance" and isinstance(v, str)]):
        yield "dangling instance %s" % value, changed(path, "no_such_template")
    ids = [(p, v) for p, v in all_nodes if p[-1] == "id" and isinstance(v, str)]
    id_values = {v for _, v in ids}
    for path, value in pick([(p, v) for p, v in all_nodes if isinstance(v, str) and v in id_values and p[-1] != "id"
                             and "fields" in p]):
        yield "dangling reference %s at /%s" % (value, "/".join(map(str, path))), changed(path, "no-such-id")
    if len(ids) >= 2:
        yield "duplicate id %s" % ids[0][1], changed(ids[1][0], ids[0][1])
    # A duplicate key: the document's first key written twice.
    if isinstance(doc, dict) and doc:
        first = next(iter(doc))
        body = json.dumps(doc, indent=2)
        yield "duplicate key %s" % first, "{%s: %s,%s" % (json.dumps(first), json.dumps(doc[first]), body[1:])


def run_case(ragdash, rel, name, text, work):
    """Runs one broken copy of the content in a folder of its own; returns a failure or None."""
    case_dir = tempfile.mkdtemp(dir=work)
    copy = os.path.join(case_dir, "content")
    shutil.copytree(os.path.join(work, "content"), copy)
    with open(os.path.join(copy, rel), "wb") as f:
        f.write(text.encode("utf-8") if isinstance(text, str) else text)
    try:
        run = subprocess.run([ragdash, "--check-content", "--content", copy],
                             capture_output=True, text=True, errors="replace", timeout=120)
        code, err = run.returncode, run.stderr
    except subprocess.TimeoutExpired:
        code, err = "timeout", ""
    finally:
        shutil.rmtree(case_dir, ignore_errors=True)
    message = err.strip().splitlines()[-1] if err.strip() else ""
    if code != 2:
        return "%s: %s: exit %s: %s" % (rel, name, code, message)
    if rel not in err or not re.search(r": at /", err):
        return "%s: %s: message lacks the file or a JSON path: %s" % (rel, name, message)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ragdash")
    parser.add_argument("content")
    parser.add_argument("--per-kind", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="rd_mutation_")
    shutil.copytree(args.content, os.path.join(work, "content"))
    try:
        files = reachable_files(os.path.join(work, "content"))
        cases = []
        for rel in files:
            with open(os.path.join(work, "content", rel), encoding="utf-8") as f:
                original = f.read()
            cases.extend((rel, name, text) for name, text in mutations(rel, original, rng, args.per_kind))
        # Each case is a whole run of the executable over the content: they run side by side,
        # each on its own copy, so the sanitizer build stays within minutes.
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
            results = list(pool.map(lambda c: run_case(args.ragdash, c[0], c[1], c[2], work), cases))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures = [r for r in results if r]
    for f in failures:
        print("FAIL:", f)
    print("content mutations: %d cases over %d files, %d failed" % (len(cases), len(files), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
