#!/usr/bin/env bash
# Installs what is missing, builds both plug-in modules and installs them for
# the current user (~/.vst3, ~/.clap).
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
"$repo_root/scripts/install-deps.sh"

cmake -S "$repo_root" -B "$repo_root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DTAMSIO_BUILD_TESTS=OFF -DTAMSIO_BUILD_BENCHMARKS=OFF
cmake --build "$repo_root/build-release" --target install-user -j "$jobs"
