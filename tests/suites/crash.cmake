# Crash safety: writers over the real store and window-state code killed with
# SIGKILL at random points (tests/crash). TAVREL_KILLS=1000 for the full count.
if(TARGET tavrel_shell)
  add_executable(tavrel_store_writer ${CMAKE_CURRENT_LIST_DIR}/../crash/store_writer.cpp)
  target_include_directories(tavrel_store_writer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(tavrel_store_writer PRIVATE tavrel_core)
  # The shell's library needs the build's settings objects, as in the shell's tests.
  set(TAVREL_CRASH_SHELL_OBJECTS $<TARGET_OBJECTS:tavrel_update_settings> $<TARGET_OBJECTS:tavrel_build_settings>)
  add_executable(tavrel_window_state_writer ${CMAKE_CURRENT_LIST_DIR}/../crash/window_state_writer.cpp
                 ${TAVREL_CRASH_SHELL_OBJECTS})
  target_link_libraries(tavrel_window_state_writer PRIVATE tavrel_shell)
  add_executable(tavrel_kill_harness ${CMAKE_CURRENT_LIST_DIR}/../crash/kill_harness_test.cpp ${TAVREL_CRASH_SHELL_OBJECTS})
  target_include_directories(tavrel_kill_harness PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
  target_link_libraries(tavrel_kill_harness PRIVATE tavrel_shell GTest::gtest GTest::gtest_main)
  add_test(NAME crash_kill_harness COMMAND tavrel_kill_harness)
  set_tests_properties(crash_kill_harness PROPERTIES LABELS core TIMEOUT 600
    ENVIRONMENT "TAVREL_STORE_WRITER=$<TARGET_FILE:tavrel_store_writer>;TAVREL_WINDOW_STATE_WRITER=$<TARGET_FILE:tavrel_window_state_writer>")
endif()
