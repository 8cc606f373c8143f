#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
"$repo_root/scripts/install-deps.sh"

build="$repo_root/build"
cmake -S "$repo_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

# Editor tests need a display: without one the suite runs under a private X
# server on a free display number.
if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
else
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" \
        ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
fi
