# The X11 global-shortcut backend against a real Xvfb server, keys typed with xdotool.
if(TARGET tavrel_platform AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_program(XDOTOOL xdotool REQUIRED)
  set(shortcut_tests ${CMAKE_CURRENT_SOURCE_DIR}/platform/shortcuts)
  add_executable(tavrel_x11_shortcut_tests ${shortcut_tests}/x11_shortcut_facility_test.cpp)
  target_link_libraries(tavrel_x11_shortcut_tests PRIVATE tavrel_platform GTest::gtest GTest::gtest_main)
  add_test(NAME platform_x11_shortcuts
           COMMAND ${shortcut_tests}/run-under-xvfb.sh $<TARGET_FILE:tavrel_x11_shortcut_tests>)
  set_tests_properties(platform_x11_shortcuts PROPERTIES LABELS platform TIMEOUT 180)
endif()
