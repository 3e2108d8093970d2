# `make package`: a Debian package of what install.cmake installs, under
# /usr, with the run dependencies dpkg-shlibdeps finds in the programs.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})

# The Maintainer: the packager Debian's tools name (DEBFULLNAME, and
# DEBEMAIL as an address or as "Name <address>"), read at every configure,
# else the project itself.  The .invalid domain can never be mail to
# anyone else; Debian's checks take it as an address.
set(KORVANE_CONTACT "KORVANE developers <korvane@users.noreply.invalid>")
set(debemail "$ENV{DEBEMAIL}")
if(debemail MATCHES "^(.*[^ ]) *<([^<>]+)>$")
  set(packager_name "${CMAKE_MATCH_1}")
  set(debemail "${CMAKE_MATCH_2}")
endif()
if(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
  set(packager_name "$ENV{DEBFULLNAME}")
endif()
if(NOT debemail STREQUAL "")
  if(NOT debemail MATCHES "^[^@ <>]+@[^@ <>]+\\.[^@ <>]+$")
    message(FATAL_ERROR "DEBEMAIL \"$ENV{DEBEMAIL}\" holds no mail address for the package's Maintainer field")
  endif()
  if(NOT packager_name)
    set(packager_name "KORVANE developers")
  endif()
  set(KORVANE_CONTACT "${packager_name} <${debemail}>")
endif()
set(CPACK_PACKAGE_CONTACT "${KORVANE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control panel and channel loader for the Drake R8 receiver")
set(CPACK_PACKAGE_DESCRIPTION
  "rxpanel is a full-screen 80x25 terminal control panel for a Drake R8 shortwave
receiver on an RS-232 line: live status, setting menus, frequency entry,
memory channels, a station log and a rig-control network port for Hamlib
programs.  chanload programs the receiver's memory channels from a marked
station-log file and reads them back.  r8sim simulates the receiver on a
pseudo-terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_PACKAGE_NAME korvane)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian compresses manual pages and the changelog and strips what lintian
# calls unneeded sections; `make install` leaves them as they are.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/compress-man-pages.cmake
  ${PROJECT_SOURCE_DIR}/cmake/tidy-package.cmake)

include(CPack)
