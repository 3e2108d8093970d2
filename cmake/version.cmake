# The version and the licence notice that every program's --version prints,
# in one generated header (korvane_version.h) for the programs that link
# korvane_version.
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvane_version.h.in ${CMAKE_BINARY_DIR}/generated/korvane_version.h @ONLY)
add_library(korvane_version INTERFACE)
target_include_directories(korvane_version INTERFACE ${CMAKE_BINARY_DIR}/generated)
