# End-to-end tests of the real desktop app under Xvfb with a window manager,
# driven through the web engine's DevTools port (tests/desktop). Alone on the
# machine: the app and its engine are heavy and the checks use focus.
if(TARGET tavrel)
  add_test(NAME desktop_e2e COMMAND ${NPM} run --silent test:desktop WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(desktop_e2e PROPERTIES LABELS desktop RUN_SERIAL TRUE TIMEOUT 900
    ENVIRONMENT "TAVREL_BIN=$<TARGET_FILE:tavrel>;TAVREL_APP_ID=${TAVREL_APP_ID};TAVREL_BUILD_DIR=${CMAKE_BINARY_DIR};TAVREL_UPDATE_TEST_BIN=$<TARGET_FILE:tavrel_update_test>;TAVREL_CLOUD_TEST_BIN=$<TARGET_FILE:tavrel_cloud_test>")
endif()
