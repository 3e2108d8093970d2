# Virtual screens and scrolling, popup menus, data-entry fields: the part
# of the window library built on the screen, window and keyboard layers.
add_library(korvane_winlib_ui STATIC
  ${CMAKE_CURRENT_LIST_DIR}/virtual_screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scroll_hardware.cpp
  ${CMAKE_CURRENT_LIST_DIR}/popup_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_edit.cpp
)
target_include_directories(korvane_winlib_ui PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(korvane_winlib_ui PUBLIC korvane_winlib_core)

add_executable(test_winlib_ui
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_vs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_scroll.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/test_fuzz.cpp
)
target_link_libraries(test_winlib_ui PRIVATE korvane_winlib_ui GTest::gtest_main)
gtest_discover_tests(test_winlib_ui NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST)
