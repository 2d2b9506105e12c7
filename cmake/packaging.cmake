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

# The licence, in Debian's machine-readable form with the terms of what the programs
# contain, and the changes (Debian wants both in every package's documentation folder).
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/bodosvit)
install(FILES ${packaging_dir}/copyright DESTINATION ${doc_dir})
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog)
configure_file(${packaging_dir}/changelog.in ${changelog} @ONLY)
add_custom_command(OUTPUT ${changelog}.gz COMMAND gzip -9n -f -k ${changelog} DEPENDS ${changelog} VERBATIM)
add_custom_target(changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${changelog}.gz DESTINATION ${doc_dir})

# Software centres' description. AppStream wants the screenshot as a web address; the
# default is a reserved name, to be set to wherever the project's docs/ folder is published.
set(BODOSVIT_SCREENSHOT_URL "https://bodosvit.example.org/docs/panel.png"
    CACHE STRING "Where software centres fetch the panel's screenshot (docs/panel.png)")
set(metainfo ${CMAKE_CURRENT_BINARY_DIR}/packaging/org.example.bodosvit.metainfo.xml)
configure_file(${packaging_dir}/bodosvit.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages made from the programs' own --help, which needs programs that run here:
# not in a cross build, and not under a sanitizer, whose exit checks are for the tests.
if(NOT CMAKE_CROSSCOMPILING AND NOT BODOSVIT_SANITIZE AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging/man)
  set(man_pages)
  set(bodosvit_see_also bodosvit-cli)
  set(bodosvit-cli_see_also bodosvit)
  foreach(program bodosvit bodosvit-cli)
    if(NOT TARGET ${program})
      continue()
    endif()
    set(see_also)
    foreach(other ${${program}_see_also})
      if(TARGET ${other})
        list(APPEND see_also "${other}(1)")
      endif()
    endforeach()
    add_custom_command(OUTPUT ${man_dir}/${program}.1 ${man_dir}/${program}.1.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${man_dir}
                       COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                               ${packaging_dir}/manpage.sh -o ${man_dir}/${program}.1
                               $<TARGET_FILE:${program}> ${program} ${PROJECT_VERSION} ${see_also}
                       COMMAND gzip -9n -f -k ${man_dir}/${program}.1
                       DEPENDS ${program} ${packaging_dir}/manpage.sh VERBATIM)
    list(APPEND man_pages ${man_dir}/${program}.1.gz)
    install(FILES ${man_dir}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
endif()

# Completion for bash, which reads the subcommands, options and ports from the program.
if(TARGET bodosvit-cli)
  install(FILES ${packaging_dir}/bodosvit-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
          RENAME bodosvit-cli)
endif()

if(BODOSVIT_TESTS)
  # --no-net: the address is checked for its form; CI has no network to fetch it.
  add_test(NAME packaging.metainfo_validates COMMAND appstreamcli validate --no-net --pedantic ${metainfo})
  if(TARGET bodosvit-cli)
    add_test(NAME packaging.completion
             COMMAND bash ${packaging_dir}/test-completion.sh $<TARGET_FILE:bodosvit-cli> ${packaging_dir}/bodosvit-cli.bash)
  endif()
  if(TARGET man_pages)
    foreach(program bodosvit bodosvit-cli)
      if(TARGET ${program})
        add_test(NAME packaging.man_page_${program}
                 COMMAND bash ${packaging_dir}/test-manpage.sh $<TARGET_FILE:${program}> ${man_dir}/${program}.1)
      endif()
    endforeach()
  endif()
endif()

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
