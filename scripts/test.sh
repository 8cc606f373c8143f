#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite,
# with the tests where the audio and message threads share state also under
# ThreadSanitizer, and every suite cross-built for Windows under wine.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
"$repo_root/scripts/install-deps.sh"

# Editor tests need a display: without one the suite runs under a private X
# server on a free display number. The server must not reset when its last
# client leaves: test processes come and go in parallel, and one connecting
# during a reset loses its connection.
with_display() {
    if [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$@"
    fi
}

# The tests where the audio and message threads share state, and those of the
# update check's worker thread, run first under ThreadSanitizer (only the test executable is built there); the whole suite
# runs last, so its summary closes the output.
tsan_build="$repo_root/build-tsan"
tsan_tests='NoiseLearning*:NoiseProfile*:DenoiseSpeech*:UpdateCheck.*'
cmake -S "$repo_root" -B "$tsan_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTAMSIO_TSAN=ON -DTAMSIO_BUILD_BENCHMARKS=OFF
cmake --build "$tsan_build" -j "$jobs" --target tamsio_tests
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    with_display "$tsan_build/tests/tamsio_tests" --gtest_filter="$tsan_tests"

# The Windows x64 modules and suites, cross-built and run under wine; a
# failing suite stops the run here.
"$repo_root/scripts/test-windows.sh"

build="$repo_root/build"
cmake -S "$repo_root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
with_display ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 900
