# The Debian package: manual pages, the files Debian wants in the documentation folder, and the
# CPack settings behind `make package`.
include(GNUInstallDirs)

# Debian keeps manual pages and changelogs gzipped; -n leaves the name and time out of the header,
# so the same text always gives the same bytes.
function(parvex_gzip source output)
    get_filename_component(folder ${output} DIRECTORY)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${source} ${output}
        DEPENDS ${source} VERBATIM)
endfunction()

# The programs this build installs: parvex only where the desktop program is built.
set(parvex_programs parvex-diff)
if(PARVEX_GUI)
    list(PREPEND parvex_programs parvex)
endif()

set(parvex_man_pages)
foreach(program ${parvex_programs})
    set(page ${program}.1)
    parvex_gzip(${PROJECT_SOURCE_DIR}/man/${page} ${PROJECT_BINARY_DIR}/man/${page}.gz)
    list(APPEND parvex_man_pages ${PROJECT_BINARY_DIR}/man/${page}.gz)
endforeach()
install(FILES ${parvex_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# A native package: its changelog is changelog.gz, and the folder is named after the package,
# not after the CMake project.
set(parvex_changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
parvex_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog ${parvex_changelog})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${parvex_changelog}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parvex)
add_custom_target(parvex_gzipped ALL DEPENDS ${parvex_man_pages} ${parvex_changelog})

# A stripped install (the package's) also drops the compiler's identification sections, as Debian's
# own strip does; nothing reads them. This runs after the programs' install rules.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        foreach(program ${parvex_programs})
            execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endif()")

# The package holds both programs; a build without the desktop program installs, but packages
# nothing.
if(NOT PARVEX_GUI)
    message(STATUS "PARVEX_GUI is OFF: no Debian package (make package needs the desktop program)")
    return()
endif()

set(PARVEX_PACKAGE_MAINTAINER
    "Parvex maintainers <maintainers@users.noreply.c-seed-a94829ea.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parvex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "compare two folder trees by existence and size")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description)
set(CPACK_STRIP_FILES ON)
# The folders CPack creates itself get the usual modes whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PARVEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
