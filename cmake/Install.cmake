# What `cmake --install` puts into the prefix, and the .deb that `cpack -G
# DEB` makes of it. The libraries are the program's own and live in a
# directory of their own; the programs find them through a relative RPATH,
# so the prefix can be moved.
include(GNUInstallDirs)

# A private folder under the multiarch library folder, where the system's
# linker cache never looks.
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(ZEL_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/quarvelin)
else()
    set(ZEL_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/quarvelin)
endif()
file(RELATIVE_PATH ZEL_BIN_TO_LIB /${CMAKE_INSTALL_BINDIR} /${ZEL_INSTALL_LIBDIR})

set_target_properties(zel zeltool tarvo-sim PROPERTIES INSTALL_RPATH "$ORIGIN/${ZEL_BIN_TO_LIB}")
set_target_properties(zelcom tarvoDLL radioserver PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS zel zeltool tarvo-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The radio communications server and the radio-link library; a shop's
# tarvo-models.txt goes beside them.
install(TARGETS zelcom tarvoDLL radioserver LIBRARY DESTINATION ${ZEL_INSTALL_LIBDIR})

install(FILES resources/desktop/quarvelin-zel.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/desktop/quarvelin-zel.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
foreach(size IN LISTS ZEL_ICON_SIZES)
    install(FILES ${ZEL_ICON_DIR}/${size}x${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME quarvelin-zel.png)
endforeach()
install(FILES packaging/invalid.quarvelin.Zel.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The man pages and the changelog compressed as Debian keeps them: gzip -9
# with no name or time stamp, so that a build gives the same bytes.
set(ZEL_COMPRESSED_DIR ${CMAKE_BINARY_DIR}/compressed)
set(ZEL_COMPRESSED)
foreach(source IN ITEMS docs/man/zel.1 docs/man/zeltool.1 docs/man/tarvo-sim.1
                        packaging/debian/changelog)
    get_filename_component(name ${source} NAME)
    set(output ${ZEL_COMPRESSED_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${ZEL_COMPRESSED_DIR}
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/${source} > ${output}
        DEPENDS ${PROJECT_SOURCE_DIR}/${source} VERBATIM)
    list(APPEND ZEL_COMPRESSED ${output})
endforeach()
add_custom_target(compressed-docs ALL DEPENDS ${ZEL_COMPRESSED})
install(FILES ${ZEL_COMPRESSED_DIR}/zel.1.gz ${ZEL_COMPRESSED_DIR}/zeltool.1.gz
              ${ZEL_COMPRESSED_DIR}/tarvo-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# For a shop: the technician's guide (the README's part for technicians, no
# build steps), the formats and the serial link, the example, the licence
# terms and the changelog as Debian keeps them.
set(ZEL_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quarvelin-zel)
install(FILES ${ZEL_USER_GUIDE} docs/file-format.md docs/serial-link.md
        packaging/debian/copyright ${ZEL_COMPRESSED_DIR}/changelog.gz
        DESTINATION ${ZEL_INSTALL_DOCDIR})
install(FILES examples/demo.zel examples/demo.json DESTINATION ${ZEL_INSTALL_DOCDIR}/examples)

set(CPACK_PACKAGE_NAME quarvelin-zel)
set(CPACK_PACKAGE_VENDOR "Quarvelin")
set(CPACK_PACKAGE_CONTACT "Quarvelin II PRO-ZEL developers <zel@quarvelin.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Prepares and programs the trunking option board of two-way radios")
# The extended description as Debian shows it: lines of at most 80, none
# starting with a dot.
set(CPACK_PACKAGE_DESCRIPTION
    "Quarvelin II PRO-ZEL keeps the configuration of a trunking option board
in .zel files and programs it into the board through a radio interface box on
a serial port. It has the zel program, the zeltool command line and the
tarvo-sim option-board simulator.")
# GPL-3.0-or-later: the installers show the licence's text, the Debian package
# names it in its copyright file.
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds the program's own libraries where the build put them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/bin)
# The configuration sheet is laid out in a font that Qt finds through fontconfig.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
