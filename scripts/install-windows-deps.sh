#!/usr/bin/env bash
# Installs what the Windows x64 cross-build and its tests under wine need: the
# mingw-w64 compilers and wine from Debian, and, built once into a folder of
# static libraries, what JUCE and the tests link there (libjpeg, libpng,
# libebur128 from Debian's source packages, googletest from Debian's copy).
# The folder is kept between runs while this script and the sources stay the
# same. Usage: install-windows-deps.sh [folder]; prints nothing else on success
# but the folder, on the last line.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
          wine64 wine dpkg-dev xvfb xauth cmake ninja-build ccache googletest)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update >&2
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

deps="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/tamsio/windows-deps}"
toolchain="$repo_root/cmake/mingw-w64-x86_64.cmake"
source_packages=(libjpeg-turbo libpng1.6 libebur128)
stamp_text="$(cat "$0" "$toolchain" | sha256sum | cut -d' ' -f1) $(dpkg-query -W -f='${Version}' googletest libz-mingw-w64-dev g++-mingw-w64-x86-64-posix)"
if [ -f "$deps/stamp" ] && [ "$(cat "$deps/stamp")" = "$stamp_text" ]; then
    echo "$deps"
    exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
rm -rf "$deps"
mkdir -p "$deps"

# Debian's source packages through a source list of our own, derived from the
# machine's, so the system's apt configuration stays as it is.
mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] && sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' "$list" >> "$work/apt/parts/src.list"
done
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] && sed 's/^Types: deb$/Types: deb-src/' "$list" > "$work/apt/parts/$(basename "$list")"
done
apt_private=(-q -o APT::Sandbox::User=root -o Dir::Etc::SourceList=/dev/null
             -o "Dir::Etc::SourceParts=$work/apt/parts" -o "Dir::State::Lists=$work/apt/lists"
             -o "Dir::Cache=$work/apt/cache")
apt-get "${apt_private[@]}" update >&2
(cd "$work" && apt-get "${apt_private[@]}" source -t bookworm "${source_packages[@]}" >&2)

cross=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain"
       -DTAMSIO_WINDOWS_DEPS="$deps" -DCMAKE_INSTALL_PREFIX="$deps"
       -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
build_and_install() {
    local source="$1"; shift
    cmake -S "$source" -B "$source/build-mingw" "${cross[@]}" "$@" >&2
    cmake --build "$source/build-mingw" -j "$jobs" >&2
    cmake --install "$source/build-mingw" >&2
}

jpeg_source="$(ls -d "$work"/libjpeg-turbo-*/)"
build_and_install "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE's loader reads the library's internal header too, and declares the
# library inside a namespace of its own: the Windows configuration must then
# declare its boolean type there as well, not only when the Windows headers
# have not declared theirs.
cp "$jpeg_source/jpegint.h" "$deps/include/"
sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1/' "$deps/include/jconfig.h"

build_and_install "$(ls -d "$work"/libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
build_and_install "$(ls -d "$work"/libebur128-*/)" -DENABLE_TESTS=OFF
build_and_install /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

echo "$stamp_text" > "$deps/stamp"
echo "$deps"
