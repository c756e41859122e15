#!/usr/bin/env bash
# Runs every fuzz target listed in BUILD/fuzzers.txt for SECONDS each, from a copy of its
# seed corpus (the committed seeds are never changed). Fails on the first crash.
set -euo pipefail
build=${1:?usage: fuzz.sh BUILD-DIR [SECONDS]}
seconds=${2:-20}
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

while read -r target corpus; do
    [ -n "$target" ] || continue
    binary=$(find "$build" -type f -executable -name "$target" | head -n 1)
    [ -n "$binary" ] || { echo "fuzz target $target was not built"; exit 1; }
    mkdir -p "$work/$target"
    if [ -n "$corpus" ] && [ -d "$root/$corpus" ]; then
        cp -r "$root/$corpus/." "$work/$target/"
    fi
    echo "fuzzing $target for ${seconds}s"
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$work/" "$work/$target" 2>"$work/$target.log" || {
        tail -n 60 "$work/$target.log"
        echo "fuzz target $target failed"; exit 1; }
    grep -a -E '^(Done|#[0-9]+ *DONE)' "$work/$target.log" | tail -n 1 || true
done < "$build/fuzzers.txt"
