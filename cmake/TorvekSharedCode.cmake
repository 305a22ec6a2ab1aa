# Tests and tools link the plug-in's shared-code library directly, so that they run the
# very code the plug-in formats are built from instead of compiling JUCE a second time.
# The JUCE module targets are linked privately into that library, which leaves their
# include path out of its interface; this puts it back for a consumer.
function(torvek_use_shared_code target)
    target_link_libraries(${target} PRIVATE TORVEK TorvekResources PkgConfig::CODECS)
    target_include_directories(${target} SYSTEM PRIVATE
        $<TARGET_PROPERTY:juce::juce_core,INTERFACE_INCLUDE_DIRECTORIES>)
    target_include_directories(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/plugin
        ${PROJECT_SOURCE_DIR}/Tallowmere/Source)
    target_compile_definitions(${target} PRIVATE
        JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0)
endfunction()

# Tests, benchmarks and tools that open a real top-level window link libX11 themselves, to
# intern the window manager's atoms on a display that runs none (Xvfb).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
function(torvek_use_host_window target)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/HostWindow.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    target_link_libraries(${target} PRIVATE PkgConfig::X11)
endfunction()
