# Fixes inside the framework. Its modules come from Debian's
# juce-modules-source; a module that needs a fix is copied whole into the
# build folder at configure time, the patches in patches/ are applied to the
# copy, and the module's targets compile the copy instead of the installed
# files. Configuring stops when a patch no longer applies.
find_program(TAMSIO_PATCH_PROGRAM patch REQUIRED)

set(TAMSIO_PATCHED_JUCE_MODULES "${PROJECT_BINARY_DIR}/juce-patched")

# tamsio_patch_juce_module(<module> <patch file>...): the copy goes into
# its own folder, TAMSIO_PATCHED_<module>_DIR, which a target puts before the
# installed modules on its include path to take the copy's headers too.
function(tamsio_patch_juce_module module)
    set(installed "${JUCE_MODULES_DIR}/${module}")
    set(parent "${TAMSIO_PATCHED_JUCE_MODULES}/${module}")
    set(copy "${parent}/${module}")
    set(TAMSIO_PATCHED_${module}_DIR "${parent}" PARENT_SCOPE)
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})

    # The copy is made again only when the patches or the installed module
    # changed, so configuring again recompiles nothing.
    set(fingerprint "${installed}")
    foreach(file "${installed}/${module}.h" ${ARGN})
        file(SHA256 "${file}" hash)
        string(APPEND fingerprint " ${hash}")
    endforeach()
    set(stamp "${parent}/patches.stamp")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()

    if(NOT EXISTS "${copy}" OR NOT previous STREQUAL fingerprint)
        file(REMOVE_RECURSE "${copy}" "${stamp}")
        file(COPY "${installed}" DESTINATION "${parent}")
        foreach(patch ${ARGN})
            execute_process(
                COMMAND "${TAMSIO_PATCH_PROGRAM}" -p1 --forward --batch --fuzz=0 --no-backup-if-mismatch
                        -d "${parent}" -i "${patch}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
            if(NOT result EQUAL 0)
                file(REMOVE_RECURSE "${copy}")
                message(FATAL_ERROR "${patch} no longer applies to ${installed}:\n${output}")
            endif()
        endforeach()
        file(WRITE "${stamp}" "${fingerprint}")
    endif()

    # The module's own target and, for the plug-in client, one per format; a
    # plug-in target that compiles the client's copy puts its folder first on
    # its include path. The client's utilities stay the installed ones: they
    # compile in the shared code target, against the installed headers.
    set(targets ${module})
    foreach(kind VST3 VST AU AUv3 AAX Standalone Unity LV2)
        list(APPEND targets ${module}_${kind})
    endforeach()
    foreach(target ${targets})
        if(TARGET ${target})
            get_target_property(sources ${target} INTERFACE_SOURCES)
            if(sources)
                list(TRANSFORM sources REPLACE "^${installed}/" "${copy}/")
                set_target_properties(${target} PROPERTIES INTERFACE_SOURCES "${sources}")
            endif()
        endif()
    endforeach()
endfunction()

# A damaged host state's private record size is checked before it is used.
tamsio_patch_juce_module(juce_audio_plugin_client
    "${PROJECT_SOURCE_DIR}/patches/juce_audio_plugin_client-private-record-size.patch")
# A cancelled URL stream on curl ends within a short wait in every phase.
tamsio_patch_juce_module(juce_core
    "${PROJECT_SOURCE_DIR}/patches/juce_core-curl-cancel-wait.patch")
