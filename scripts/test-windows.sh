#!/usr/bin/env bash
# Cross-builds the Windows x64 modules and every test suite, then runs each
# suite whole under wine, in a wine prefix made fresh for this run, on a
# private X server (or the display given). Fails when any suite fails.
set -euo pipefail
source "$(dirname "$0")/windows-env.sh"

build="$repo_root/build-windows-tests"
export WINEPREFIX="$build/wine-prefix"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them stalls.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Tests that wine cannot run as Windows would. The framework hands a window's
# repaints to the system only at the display's vertical blank, and wine 8's
# wait for it is a stub, so tests that count repaints see none; the user-drag
# test's synthetic mouse events are not what the framework takes for a held
# button there.
wine_cannot_run=(
    OwnButtons.PresetTriggerRepaintsOnlyWhenItsNameOrColourChanges
    OwnButtons.BadgeRepaintsOnlyWhenItChanges
    BeforeAfterWaveform.RepaintsOnlyWhenRecordsArrive
    EditorFrame.AUserDragIsSavedOnceWhenItEndsAndOnlyWhenTheSizeChanged
)

run_suites() {
    local started=$SECONDS failed=0 suite
    rm -rf "$WINEPREFIX"
    wineboot --init
    wineserver --wait
    echo "Fresh wine prefix in $((SECONDS - started)) s"
    echo "Not run under wine: ${wine_cannot_run[*]}"
    local filter
    filter="-$(IFS=:; echo "${wine_cannot_run[*]}")"

    while IFS= read -r suite; do
        echo "== $(basename "$suite") under wine"
        # The suites' own folder is the working folder, on wine's drive Z:.
        if ! (cd "$(dirname "$suite")" && wine "$suite" --gtest_brief=1 --gtest_filter="$filter"); then
            echo "FAILED under wine: $(basename "$suite")"
            failed=$((failed + 1))
        fi
    done < <(find "$build/tests" -name '*.exe' -type f | sort)

    wineserver --kill || true
    echo "Windows suites under wine: $failed failed, in $((SECONDS - started)) s"
    return $((failed > 0))
}

# Called again on the private X server, to run the suites only.
if [ "${1:-}" = "--run-suites" ]; then
    run_suites
    exit
fi

configure_windows_build "$build" -DTAMSIO_BUILD_TESTS=ON
cmake --build "$build" -j "$jobs"
cmake --build "$build" --target windows-modules

if [ -n "${DISPLAY:-}" ]; then
    run_suites
else
    xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" bash "$0" --run-suites
fi
