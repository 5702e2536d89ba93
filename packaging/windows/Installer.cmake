# The MSI installer, built with wixl (msitools): parvex-VERSION-x64.msi in the build folder. It
# installs parvex-diff.exe and, where this build makes the window, parvex.exe with its Start-menu
# shortcut. cmake/Windows.cmake includes this file at the end of the top CMakeLists.txt, so
# `if(TARGET parvex)` sees every program; paths are spelt out, as the current folder is the top.
find_program(WIXL wixl REQUIRED)
set(parvex_msi_dir ${PROJECT_BINARY_DIR}/packaging/windows)

# The programs go in stripped: the debugging information stays in the build folder. wixl takes
# only relative paths for the files (from the folder it runs in).
file(RELATIVE_PATH parvex_msi_icon ${parvex_msi_dir} ${PARVEX_ICO})
set(parvex_msi_programs parvex-diff)
set(parvex_msi_defines -D ParvexDiff=parvex-diff.exe -D Icon=${parvex_msi_icon})
if(TARGET parvex)
    list(APPEND parvex_msi_programs parvex)
    list(APPEND parvex_msi_defines -D Parvex=parvex.exe)
endif()
set(parvex_msi_stripped)
foreach(program ${parvex_msi_programs})
    add_custom_command(OUTPUT ${parvex_msi_dir}/${program}.exe
        COMMAND ${CMAKE_STRIP} -o ${parvex_msi_dir}/${program}.exe $<TARGET_FILE:${program}>
        DEPENDS ${program} VERBATIM)
    list(APPEND parvex_msi_stripped ${parvex_msi_dir}/${program}.exe)
endforeach()

# parvex_msi(OUTPUT VERSION): the installer of those programs as version VERSION.
function(parvex_msi output version)
    string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)" release ${version})
    math(EXPR next_patch "${CMAKE_MATCH_3} + 1")
    add_custom_command(OUTPUT ${output}
        COMMAND ${WIXL} --arch x64 -D Version=${version} -D Release=${release}
                -D NextRelease=${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next_patch}
                ${parvex_msi_defines} --output ${output} ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/parvex.wxs
        DEPENDS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/parvex.wxs ${parvex_msi_stripped} ${PARVEX_ICO}
        WORKING_DIRECTORY ${parvex_msi_dir} VERBATIM)
endfunction()

set(parvex_msi_file ${PROJECT_BINARY_DIR}/parvex-${PROJECT_VERSION}-x64.msi)
parvex_msi(${parvex_msi_file} ${PROJECT_VERSION})
set(parvex_msi_files ${parvex_msi_file})

# For the test that upgrades an installation: the same programs as the next build of this
# release (the fourth number one higher), which Windows Installer takes for the same version.
set(parvex_next_msi_file)
if(PARVEX_BUILD_TESTS)
    set(tweak ${PROJECT_VERSION_TWEAK})
    if(tweak STREQUAL "")
        set(tweak 0)
    endif()
    math(EXPR tweak "${tweak} + 1")
    set(parvex_next_msi_file ${parvex_msi_dir}/parvex-next-build-x64.msi)
    parvex_msi(${parvex_next_msi_file}
               ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${tweak})
    list(APPEND parvex_msi_files ${parvex_next_msi_file})
endif()

# Part of every build: wixl takes a fraction of a second. The tests find the files by the
# target's properties.
add_custom_target(parvex_msi ALL DEPENDS ${parvex_msi_files})
add_dependencies(parvex_msi parvex_windows_icon)
set_target_properties(parvex_msi PROPERTIES PARVEX_MSI ${parvex_msi_file}
                                            PARVEX_NEXT_MSI "${parvex_next_msi_file}"
                                            PARVEX_PROGRAMS "${parvex_msi_stripped}")
