# Cross-builds the Windows x64 modules and tests with Debian's mingw-w64
# compilers (posix threads, for std::thread). The libraries Windows lacks come
# from the folder scripts/install-windows-deps.sh fills, given as
# TAMSIO_WINDOWS_DEPS (a cache value or the environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMSIO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMSIO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMSIO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMSIO_MINGW}-windres)

if(NOT TAMSIO_WINDOWS_DEPS)
    set(TAMSIO_WINDOWS_DEPS "$ENV{TAMSIO_WINDOWS_DEPS}")
endif()
set(ENV{TAMSIO_WINDOWS_DEPS} "${TAMSIO_WINDOWS_DEPS}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAMSIO_WINDOWS_DEPS)

# Libraries and headers only from the mingw sysroot and the dependency folder;
# programs from the build machine; packages from both, since JUCE's package is
# the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TAMSIO_MINGW} ${TAMSIO_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(PKG_CONFIG_EXECUTABLE ${TAMSIO_MINGW}-pkg-config CACHE FILEPATH "")
set(ENV{PKG_CONFIG_PATH} "${TAMSIO_WINDOWS_DEPS}/lib/pkgconfig")

# The modules and the test programs then need only Windows' own DLLs.
set(TAMSIO_MINGW_STATIC "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TAMSIO_MINGW_STATIC}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TAMSIO_MINGW_STATIC}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${TAMSIO_MINGW_STATIC}")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
