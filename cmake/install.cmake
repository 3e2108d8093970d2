# What `make install` and the Debian package put in place: the three
# programs, their manual pages (the pages take the project's version at
# configure time), and in the documents' folder the copyright, NEWS as the
# changelog, the README and the examples the pages name.  Tests, benchmarks
# and demonstrations stay in the build.
include(GNUInstallDirs)

# `make install` and `make package` build only the installed programs first;
# without this CPack would build every test and benchmark before packaging.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(KORVANE_INSTALLED_PROGRAMS rxpanel chanload r8sim)
set(KORVANE_MAN_PAGES rxpanel.1 chanload.1 r8sim.1 korvane-files.5)

install(TARGETS ${KORVANE_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

foreach(page IN LISTS KORVANE_MAN_PAGES)
  configure_file(${PROJECT_SOURCE_DIR}/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  string(REGEX MATCH "[0-9]$" section ${page})
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# Debian wants these in the package; elsewhere they do no harm beside the pages.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright ${PROJECT_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/NEWS DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME changelog)
install(FILES ${PROJECT_SOURCE_DIR}/sim/demo-signals.txt ${PROJECT_SOURCE_DIR}/examples/sample-schedule.csv
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

if(BUILD_TESTING)
  add_test(NAME ManPages COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-man-pages ${CMAKE_BINARY_DIR})
  add_test(NAME Install COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME Package COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION})
  # Without dpkg (not a Debian machine) there is no package to check.  It
  # builds the programs once more, hardened, in a scratch folder.
  set_tests_properties(Package PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
