#!/usr/bin/env bash
# Cross-builds the Windows x64 modules and every test suite, then runs each
# suite whole under wine, in a wine prefix made fresh for this run, on a
# private X server (or the display given). Fails when any suite fails.
set -euo pipefail
source "$(dirname "$0")/windows-env.sh"

build="$repo_root/build-windows-tests"
export WINEPREFIX="$build/wine-prefix"
# Wine keeps its recycle bin in the freedesktop trash; a deleted test preset
# goes there, so it stays in the build folder instead of the user's own.
export XDG_DATA_HOME="$build/wine-data"
export WINEARCH=win64 WINEDEBUG=-all
# No Mono or Gecko: nothing here needs them, and asking for them stalls. No
# debugger either: a suite that crashes ends at once instead of waiting on it.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"

# Tests that wine cannot run as Windows would. The framework hands a window's
# repaints to the system only at the display's vertical blank, and wine 8's
# wait for it is a stub, so a test that counts a window's paints sees none; the user-drag
# test's synthetic mouse events are not what the framework takes for a held
# button there; and closing the framework's WinINet request from another
# thread does not end a read that waits on the server under wine, so a
# cancelled slow check takes the stream's whole timeout (and a cancelled TLS
# handshake that the server never answers waits for good); the hover-tip test
# moves the one pointer that every shard shares.
wine_cannot_run=(
    BeforeAfterWaveform.RepaintsOnlyWhenRecordsArrive
    EditorFrame.AUserDragIsSavedOnceWhenItEndsAndOnlyWhenTheSizeChanged
    UpdateCheck.TheProcessorDestroyedDuringASlowResponseEndsTheCheck
    UpdateCheck.TheProcessorDestroyedDuringAHandshakeThatIsNeverAnsweredEndsTheCheckAtOnce
    ViewsInEditor.HoverTipsStopWhileTheLibrarySettingsOrAboutPanelIsOpen
)

# Each suite runs in this many shards at once (the editor suite mostly waits
# on its windows' messages).
shards=2

# One shard of a suite, its output and exit code into files beside log. Each
# shard runs on a wine desktop of its own: Windows gives a click to the window
# on top at its point, and another shard's window must never be that one.
# The keyboard tests drive the one pointer and keyboard focus of the display:
# they run after the shards, one suite at a time.
keyboard_tests='*Keyboard*'

run_shard() {
    local suite="$1" shard="$2" log="$3" filter rc=0 name
    filter="-$(IFS=:; echo "${wine_cannot_run[*]}"):$keyboard_tests"
    name="$(basename "$suite" .exe)"
    rm -f "$log.xml"
    # The suite's own folder is the working folder, on wine's drive Z:.
    (cd "$(dirname "$suite")" &&
     GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard \
         timeout 1200 wine explorer "/desktop=$name-$shard,1920x1080" "$name.exe" --gtest_brief=1 \
             --gtest_filter="$filter" "--gtest_output=xml:Z:${log//\//\\}.xml") > "$log" 2>&1 || rc=$?
    # The desktop does not hand the suite's exit code back; its results file
    # does, and a suite that died wrote none.
    if [ "$rc" = 0 ] && ! grep -q '<testsuites [^>]*failures="0"[^>]*errors="0"' "$log.xml" 2>/dev/null; then
        rc=1
    fi
    echo "$rc" > "$log.rc"
}

run_keyboard_tests() {
    local suite="$1" log="$2" rc=0
    (cd "$(dirname "$suite")" &&
     timeout 600 wine "$suite" --gtest_brief=1 --gtest_filter="$keyboard_tests") > "$log" 2>&1 || rc=$?
    echo "$rc" > "$log.rc"
}

# Prints one run's log without wine's own noise; fails when the run failed.
report_run() {
    local log="$1" name="$2" detail="$3"
    echo "== $name $detail, under wine"
    grep -v -e '^wine: ' -e 'rundll32' "$log" || true
    if [ "$(cat "$log.rc")" != 0 ]; then
        echo "FAILED under wine: $name (exit $(cat "$log.rc"))"
        return 1
    fi
}

run_suites() {
    local started=$SECONDS failed=0 suite shard log logs="$build/wine-logs"
    rm -rf "$WINEPREFIX" "$logs"
    mkdir -p "$logs"
    timeout 600 wineboot --init
    timeout 600 wineserver --wait
    echo "Fresh wine prefix in $((SECONDS - started)) s"
    echo "Not run under wine: ${wine_cannot_run[*]}"

    local suites
    mapfile -t suites < <(find "$build/tests" -name '*.exe' -type f | sort)
    for suite in "${suites[@]}"; do
        for ((shard = 0; shard < shards; ++shard)); do
            run_shard "$suite" "$shard" "$logs/$(basename "$suite" .exe).$shard" &
        done
    done
    wait

    for suite in "${suites[@]}"; do
        for ((shard = 0; shard < shards; ++shard)); do
            report_run "$logs/$(basename "$suite" .exe).$shard" \
                "$(basename "$suite") shard $((shard + 1))" "of $shards" || failed=$((failed + 1))
        done
    done

    for suite in "${suites[@]}"; do
        log="$logs/$(basename "$suite" .exe).keyboard"
        run_keyboard_tests "$suite" "$log"
        report_run "$log" "$(basename "$suite") keyboard tests" "alone" || failed=$((failed + 1))
    done

    wineserver --kill || true
    echo "Windows suites under wine: $failed failed shards, in $((SECONDS - started)) s"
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
