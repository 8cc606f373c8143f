#!/usr/bin/env bash
# Installs what is missing and cross-builds both Windows x64 modules, stripped,
# into build-windows/windows: copy VST3/Tamsio.vst3 into the system's VST3
# folder (C:\Program Files\Common Files\VST3) and CLAP/Tamsio.clap into its
# CLAP folder (C:\Program Files\Common Files\CLAP).
set -euo pipefail
source "$(dirname "$0")/windows-env.sh"
"$repo_root/scripts/install-deps.sh"

configure_windows_build "$repo_root/build-windows" -DTAMSIO_BUILD_TESTS=OFF
cmake --build "$repo_root/build-windows" --target windows-modules -j "$jobs"
