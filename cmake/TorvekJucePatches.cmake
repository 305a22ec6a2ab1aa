# Mends for faults of the installed JUCE that matter to our builds, without touching the
# installed package: the affected JUCE file is copied into the build tree, patched there,
# and the copy's folder is put ahead of JUCE's on the include path of the targets that need
# it. Each patch applies only to the exact file it was made for (checked by its hash), so a
# JUCE release with the fault mended, or changed in any other way, is used as it is.

get_target_property(TORVEK_JUCE_MODULES_DIR juce::juce_audio_processors INTERFACE_JUCE_MODULE_PATH)
set(TORVEK_PATCHED_JUCE_DIR ${CMAKE_BINARY_DIR}/patched-juce)

# torvek_patch_juce_file(<file relative to the modules folder> <its SHA-256 before> <patch> <target>...)
function(torvek_patch_juce_file file original_hash patch)
    set(source ${TORVEK_JUCE_MODULES_DIR}/${file})
    set(copy ${TORVEK_PATCHED_JUCE_DIR}/${file})
    file(SHA256 ${source} hash)
    if(NOT hash STREQUAL original_hash)
        message(STATUS "JUCE's ${file} is not the release ${patch} was made for; using it as installed")
        return()
    endif()

    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source} ${patch})
    # Patched in a scratch folder and copied only when it differs, so that configuring
    # again does not rebuild what includes it.
    set(scratch ${CMAKE_BINARY_DIR}/patched-juce-scratch)
    file(REMOVE_RECURSE ${scratch})
    configure_file(${source} ${scratch}/${file} COPYONLY)
    execute_process(
        COMMAND patch --forward --batch --quiet -p1 -i ${patch}
        WORKING_DIRECTORY ${scratch}
        RESULT_VARIABLE failed
        OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(failed)
        message(FATAL_ERROR "${patch} does not apply to ${file}:\n${output}")
    endif()
    get_filename_component(folder ${copy} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(COPY_FILE ${scratch}/${file} ${copy} ONLY_IF_DIFFERENT)
    file(REMOVE_RECURSE ${scratch})

    foreach(target IN LISTS ARGN)
        target_include_directories(${target} BEFORE PRIVATE ${TORVEK_PATCHED_JUCE_DIR})
    endforeach()
endfunction()
