# The update task against a loopback HTTP server through the shell's Qt
# network client; keys and signatures are made by minisign at test time.
if(TARGET tavrel_shell_update)
  find_program(MINISIGN minisign REQUIRED)
  file(GLOB TAVREL_UPDATER_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/updater/*.cpp)
  add_executable(tavrel_updater_tests ${TAVREL_UPDATER_TESTS} ${CMAKE_CURRENT_SOURCE_DIR}/core/updater/minisign_tool.cpp)
  target_include_directories(tavrel_updater_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(tavrel_updater_tests PRIVATE tavrel_shell_update GTest::gtest)
  gtest_discover_tests(tavrel_updater_tests DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS updater TIMEOUT 300 ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()

find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(MINGW_CXX)
  add_test(NAME updater_windows_compile COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/updater/windows_compile.sh)
  set_tests_properties(updater_windows_compile PROPERTIES LABELS updater)
endif()
