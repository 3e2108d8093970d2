# What `make install` and the Debian package put in place: the three
# programs and their manual pages (the pages take the project's version at
# configure time).  Tests, benchmarks and demonstrations stay in the build.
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

# Debian wants it in the package; elsewhere it does no harm beside the pages.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

if(BUILD_TESTING)
  add_test(NAME ManPages COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-man-pages ${CMAKE_BINARY_DIR})
  add_test(NAME Install COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-install ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME Package COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-package ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  # Without dpkg (not a Debian machine) there is no package to check.
  set_tests_properties(Package PROPERTIES SKIP_RETURN_CODE 77)
endif()
