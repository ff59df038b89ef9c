#!/usr/bin/env python3
"""Groups the allocation stacks a benchmark's `--check --trace` writes and names their
frames: the most frequent first, each with its count and its innermost frames of our code.

    bench_game_frame --check --trace 2>&1 >/dev/null | bench/alloc_stacks.py bench_game_frame [DEPTH] [TOP]
"""
import collections
import subprocess
import sys

exe = sys.argv[1]
depth = int(sys.argv[2]) if len(sys.argv) > 2 else 8
top = int(sys.argv[3]) if len(sys.argv) > 3 else 25

stacks = collections.Counter()
for line in sys.stdin:
    if line.startswith("alloc"):
        # Frames outside the executable (marked "!") say little: keep ours.
        ours = [f for f in line.split()[1:] if f.startswith("0x")]
        stacks[tuple(ours[:depth])] += 1

addresses = sorted({a for s in stacks for a in s})
names = {}
if addresses:
    out = subprocess.run(["addr2line", "-f", "-C", "-e", exe] + addresses, capture_output=True, text=True).stdout.splitlines()
    for i, a in enumerate(addresses):
        fn, where = out[2 * i], out[2 * i + 1]
        names[a] = f"{fn[:110]}  {where.split('/')[-1]}"

total = sum(stacks.values())
print(f"{total} allocations, {len(stacks)} stacks")
for stack, n in stacks.most_common(top):
    print(f"\n{n}")
    for a in stack:
        print("   ", names.get(a, a))
