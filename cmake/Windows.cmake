# What a build for Windows adds: programs and tests run under wine when cross-built here, and
# GoogleTest built from Debian's sources with the same compiler when no GoogleTest for Windows
# is found (the Linux libraries cannot be linked into a Windows program). Also the programs'
# resources (res/windows), compiled as the RC language, and the MSI installer (packaging/windows).
enable_language(RC)

add_subdirectory(res/windows)
# At the end of the top CMakeLists.txt, once every program is defined: the installer takes
# parvex.exe in only where this build makes it.
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR}
               CALL include ${PROJECT_SOURCE_DIR}/packaging/windows/Installer.cmake)

if(CMAKE_CROSSCOMPILING)
    set(PARVEX_WINEPREFIX "${CMAKE_BINARY_DIR}/wine" CACHE PATH
        "The wine prefix the tests run in; made on first use")
    set(CMAKE_CROSSCOMPILING_EMULATOR
        "${PROJECT_SOURCE_DIR}/scripts/wine-run;${PARVEX_WINEPREFIX}")
endif()

if(PARVEX_BUILD_TESTS)
    find_package(GTest QUIET)  # one built for Windows, where there is one
endif()
if(PARVEX_BUILD_TESTS AND NOT TARGET GTest::gtest_main)
    set(PARVEX_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest's sources")
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    # Not ours to keep warning-free.
    block()
        set(CMAKE_CXX_FLAGS "${CMAKE_CXX_FLAGS} -w")
        add_subdirectory("${PARVEX_GOOGLETEST_SOURCE}" googletest EXCLUDE_FROM_ALL)
    endblock()
endif()
