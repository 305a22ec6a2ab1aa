# JUCE's headers and module units (and fst's VST 2 header, which they include) warn under the
# flags our code builds with. Those warnings are not ours to fix and would hide ours, so JUCE's
# module folder is a system include folder for every target that uses a module, and JUCE's
# module units, compiled as part of our targets, are compiled without warnings.

get_target_property(TORVEK_JUCE_MODULES_DIR juce::juce_core INTERFACE_JUCE_MODULE_PATH)

file(GLOB juce_module_folders LIST_DIRECTORIES true ${TORVEK_JUCE_MODULES_DIR}/juce_*)
foreach(folder IN LISTS juce_module_folders)
    get_filename_component(module ${folder} NAME)
    if(TARGET ${module})
        set_property(TARGET ${module} APPEND PROPERTY INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${TORVEK_JUCE_MODULES_DIR})
    endif()
endforeach()

# torvek_quiet_juce_units(<target>...): JUCE's module units in the given targets' folders
# compile without warnings.
function(torvek_quiet_juce_units)
    file(GLOB units ${TORVEK_JUCE_MODULES_DIR}/juce_*/juce_*.cpp)
    set(targets "")
    foreach(target IN LISTS ARGN)
        if(TARGET ${target})
            list(APPEND targets ${target})
        endif()
    endforeach()
    set_source_files_properties(${units} TARGET_DIRECTORY ${targets} PROPERTIES COMPILE_OPTIONS -w)
endfunction()
