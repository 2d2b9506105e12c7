# Installing and packaging on Linux: the programs, the desktop entry and the icon, and a
# Debian package of them (cpack -G DEB; scripts/package runs it). Included after every
# folder, so that programs defined anywhere are known here.
if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT TARGET bodosvit)
  return()
endif()
include(GNUInstallDirs)

# The command line program joins the package as soon as its target exists.
if(TARGET bodosvit-cli)
  install(TARGETS bodosvit-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(packaging_dir ${BODOSVIT_ROOT}/packaging)
install(FILES ${packaging_dir}/bodosvit.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${packaging_dir}/icons/bodosvit.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# Pattern files to open first: OTEVŘÍT OBRAZEC… and bodosvit-cli pattern.
install(DIRECTORY ${BODOSVIT_ROOT}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/bodosvit/examples)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${packaging_dir}/icons/bodosvit-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME bodosvit.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bodosvit)
set(CPACK_PACKAGE_VENDOR "bodosvit")
set(CPACK_PACKAGE_CONTACT "bodosvit maintainers <maintainers@users.noreply.c-seed-c026e18d.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel for a chain of MAX7219 LED drivers on a serial port")
set(CPACK_PACKAGE_DESCRIPTION
    "bodosvit drives a daisy chain of MAX7219 LED driver modules (8 x 8 LED
matrices or eight-digit seven-segment displays) wired to the control lines
of a serial port: DTR is the clock, TXD held in break the data and RTS the
load, every pulse timed by a busy wait. From one window the operator opens
the port, broadcasts configuration to every module, writes any register of
any module and draws 8 x 8 patterns. A virtual chain (ports SIM1 to SIM9)
shows what the chips would light, with no hardware.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # bodosvit_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt libraries only recommend their platform plugins; the window cannot open without one.
# Qt's own dialogs speak Czech only with Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
# The panel asks for Arial; Liberation Sans has its metrics.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
