# The panel's dialogs: frequency entry, memory mode and channel store, the
# station log, help, the start-up frame and the closing screen.  Included by
# rxpanel/CMakeLists.txt once rxpanel_core exists.
target_sources(rxpanel_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/freq_entry_box.cpp
  ${CMAKE_CURRENT_LIST_DIR}/freq_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_mode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_mode_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_screens.cpp
  ${CMAKE_CURRENT_LIST_DIR}/help_screens_closing.cpp
)

# The log's line and file tests need no simulator; the end-to-end tests run
# the program against it on a pty, with the panel's test driver.
set(RXPANEL_DIALOG_TESTS ${CMAKE_CURRENT_LIST_DIR}/tests/test_log.cpp)
if(TARGET r8sim_model)
  list(APPEND RXPANEL_DIALOG_TESTS
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_dialogs_repeat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_log_entry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/test_help.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/panel_fixture.cpp
  )
endif()
add_executable(test_rxpanel_dialogs ${RXPANEL_DIALOG_TESTS})
target_link_libraries(test_rxpanel_dialogs PRIVATE rxpanel_core GTest::gtest_main)
if(TARGET r8sim_model)
  target_link_libraries(test_rxpanel_dialogs PRIVATE r8sim_model)
endif()
gtest_discover_tests(test_rxpanel_dialogs NO_PRETTY_VALUES DISCOVERY_MODE PRE_TEST)

# Through a real terminal: the built programs under tmux.
if(TARGET r8sim_model AND TARGET r8sim)
  target_sources(test_rxpanel_dialogs PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/test_dialogs_tmux.cpp)
  target_compile_definitions(test_rxpanel_dialogs PRIVATE
    RXPANEL_PROGRAM="$<TARGET_FILE:rxpanel>" R8SIM_PROGRAM="$<TARGET_FILE:r8sim>")
  add_dependencies(test_rxpanel_dialogs rxpanel r8sim)
endif()
