# make install: the programs, the preview module, their man pages, the user's guides and
# the example scenes, under CMAKE_INSTALL_PREFIX (the Makefile's PREFIX, default
# /usr/local). cmake --install writes install_manifest.txt in the build directory, which
# make uninstall reads.
include(GNUInstallDirs)

install(TARGETS zorvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The preview module, where the installed program looks for it (+D).
install(TARGETS zorvex_preview LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zorvex)
install(PROGRAMS scripts/zorvex-farm DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/zorvex.1 man/zorvex-farm.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The scenes a user renders: the demo, the gallery's scenes and the pictures they read
# (the script that made the pictures stays in the source tree).
install(DIRECTORY scenes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvex
  PATTERN "make_pictures.py" EXCLUDE
  PATTERN "*.png" EXCLUDE
  PATTERN "*.tga" EXCLUDE)
install(DIRECTORY scenes/pictures/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvex/pictures
  FILES_MATCHING PATTERN "*.tga" PATTERN "*.png")

# The install laid out under a scratch DESTDIR, and the installed programs run.
add_test(NAME install_layout COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_layout.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_layout PROPERTIES TIMEOUT 120)
