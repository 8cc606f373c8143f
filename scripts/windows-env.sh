# Sourced by the Windows build scripts: installs the cross-build's packages and
# libraries and configures a Windows x64 build folder. Usage after sourcing:
#   configure_windows_build FOLDER [cmake options...]
source "$(dirname "${BASH_SOURCE[0]}")/build-env.sh"
windows_deps="$("$repo_root/scripts/install-windows-deps.sh" | tail -n 1)"

configure_windows_build() {
    local folder="$1"; shift
    local juce_dir
    juce_dir="$(dirname "$(dpkg -L juce-modules-source | grep -m 1 '/JUCEConfig.cmake$')")"
    cmake -S "$repo_root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$repo_root/cmake/mingw-w64-x86_64.cmake" \
        -DTAMSIO_WINDOWS_DEPS="$windows_deps" -DJUCE_DIR="$juce_dir" \
        -DTAMSIO_BUILD_BENCHMARKS=OFF "$@"
}
