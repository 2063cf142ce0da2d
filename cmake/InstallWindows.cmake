# The Windows programs in one folder: zel.exe (with the Qt libraries and the
# plugins it loads), zeltool.exe, the DLLs of the radio link, the compiler's
# runtime DLLs and the documents, so that the programs run from that folder
# alone. `cpack -G ZIP` packs the folder; scripts/windows-check makes the
# installer of it (packaging/windows/installer.nsi).
install(TARGETS zeltool RUNTIME DESTINATION .)
install(TARGETS zelcom tarvoDLL radioserver RUNTIME DESTINATION . LIBRARY DESTINATION .)

if(TARGET zel)
    install(TARGETS zel RUNTIME DESTINATION .)
    # The Qt libraries the programs link, and the plugins Qt loads from the
    # program's folder: Windows' platform, its style and the icon format.
    get_target_property(ZEL_QT_CORE Qt6::Core IMPORTED_LOCATION_RELEASE)
    get_filename_component(ZEL_QT_BIN ${ZEL_QT_CORE} DIRECTORY)
    get_filename_component(ZEL_QT_PREFIX ${ZEL_QT_BIN} DIRECTORY)
    foreach(module Core Gui Widgets PrintSupport)
        install(FILES ${ZEL_QT_BIN}/Qt6${module}.dll DESTINATION .)
    endforeach()
    install(FILES ${ZEL_QT_PREFIX}/plugins/platforms/qwindows.dll DESTINATION platforms)
    install(FILES ${ZEL_QT_PREFIX}/plugins/styles/qwindowsvistastyle.dll DESTINATION styles)
    install(FILES ${ZEL_QT_PREFIX}/plugins/imageformats/qico.dll DESTINATION imageformats)
    install(FILES ${ZEL_ICON_DIR}/quarvelin-zel.ico DESTINATION .)
endif()

# The runtime of the compiler that built them, from where Debian keeps it.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${found}")
        find_file(found NAMES ${runtime} PATHS /usr/x86_64-w64-mingw32/lib NO_DEFAULT_PATH)
    endif()
    if(NOT EXISTS "${found}")
        message(FATAL_ERROR "${runtime} not found for the Windows package")
    endif()
    install(FILES ${found} DESTINATION .)
    # Debian ships them with their debugging symbols, twenty megabytes.
    install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded
                                  \"\${CMAKE_INSTALL_PREFIX}/${runtime}\")")
    unset(found CACHE)
endforeach()

# For technicians: the guide (the README's part for them), Windows, the
# formats, the licence.
install(FILES ${ZEL_USER_GUIDE} docs/windows.md docs/serial-link.md docs/file-format.md LICENSE
        DESTINATION doc)
install(FILES examples/demo.zel examples/demo.json DESTINATION examples)

set(CPACK_PACKAGE_NAME quarvelin-zel)
set(CPACK_PACKAGE_VENDOR "Quarvelin")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_GENERATOR ZIP)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
