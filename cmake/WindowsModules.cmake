# The Windows side of the two modules: version information in each DLL, and
# the target "windows-modules", which puts stripped copies into
# <build>/windows, laid out as the system's VST3 and CLAP folders hold them.
enable_language(RC)

function(tamsio_add_version_resource target format file)
    set(TAMSIO_MODULE_FORMAT "${format}")
    set(TAMSIO_MODULE_FILE "${file}")
    set(resource "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
    configure_file(${PROJECT_SOURCE_DIR}/plugin/ModuleVersion.rc.in "${resource}" @ONLY)
    target_sources(${target} PRIVATE "${resource}")
endfunction()

tamsio_add_version_resource(Tamsio_VST3 "VST3" "Tamsio.vst3")
tamsio_add_version_resource(Tamsio_CLAP "CLAP" "Tamsio.clap")

set(TAMSIO_WINDOWS_OUT "${PROJECT_BINARY_DIR}/windows")
set(TAMSIO_WINDOWS_VST3 "${TAMSIO_WINDOWS_OUT}/VST3/Tamsio.vst3/Contents/x86_64-win/Tamsio.vst3")
set(TAMSIO_WINDOWS_CLAP "${TAMSIO_WINDOWS_OUT}/CLAP/Tamsio.clap")
add_custom_target(windows-modules
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${TAMSIO_WINDOWS_OUT}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TAMSIO_WINDOWS_OUT}/VST3/Tamsio.vst3/Contents/x86_64-win"
                                               "${TAMSIO_WINDOWS_OUT}/CLAP"
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o "${TAMSIO_WINDOWS_VST3}" "$<TARGET_FILE:Tamsio_VST3>"
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o "${TAMSIO_WINDOWS_CLAP}" "$<TARGET_FILE:Tamsio_CLAP>"
    COMMENT "Stripped Windows modules in ${TAMSIO_WINDOWS_OUT} (VST3/, CLAP/)")
add_dependencies(windows-modules Tamsio_VST3 Tamsio_CLAP)
