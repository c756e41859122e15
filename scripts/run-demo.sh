#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds the program and the demo game (build/demo-game)
# and plays the game. On a display it runs until its window is closed. Without one it runs
# under Xvfb: after a few seconds (NB_DEMO_SECONDS, default 5) it saves a screenshot,
# prints its path and closes the program the orderly way (a termination request).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
program=$root/build/shell/nbengine
game=$root/build/demo-game
screenshot=$root/build/demo-screenshot.png

if [ "${1:-}" = "--inside-xvfb" ]; then
    cd "$game"
    "$program" &
    pid=$!
    window=
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --class '^nbengine$' 2>/dev/null | head -n 1) || true
        [ -n "$window" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    sleep "${NB_DEMO_SECONDS:-5}"
    import -window "${window:-root}" "$screenshot"
    echo "screenshot: $screenshot"
    kill -TERM "$pid" 2>/dev/null || true
    status=0
    wait "$pid" || status=$?
    echo "nbengine ended with status $status"
    exit "$status"
fi

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "${NB_JOBS:-$(nproc)}" --target nbengine demo_game

if [ -n "${DISPLAY:-}" ]; then
    cd "$game"
    exec "$program"
fi
# The screen has the game's window size ("GameEngine.cnf"), which the full-screen window
# then fills exactly.
exec xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$0" --inside-xvfb
