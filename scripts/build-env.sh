# Sourced by the build scripts: compiler cache settings shared by every build.
repo_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export CCACHE_SLOPPINESS=time_macros
export CCACHE_BASEDIR="$repo_root"
jobs="$(nproc)"
