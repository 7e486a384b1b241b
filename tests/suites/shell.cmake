# The Qt shell's unit tests (pure parts: policy, bundle paths, data directory,
# remembered window state). The windows themselves are tested end to end.
if(TARGET tavrel_shell)
  # Qt's imported targets are visible only where Qt was found.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network Concurrent DBus WebEngineCore WebEngineWidgets WebChannel)
  file(GLOB TAVREL_SHELL_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../shell/*.cpp)
  add_executable(tavrel_shell_tests ${TAVREL_SHELL_TESTS} $<TARGET_OBJECTS:tavrel_update_settings>
                 $<TARGET_OBJECTS:tavrel_build_settings>)
  target_link_libraries(tavrel_shell_tests PRIVATE tavrel_shell GTest::gtest GTest::gtest_main)
  gtest_discover_tests(tavrel_shell_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS shell)
endif()
