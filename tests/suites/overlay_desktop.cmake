# The overlay on the real desktop app: a stand-in game window (an X11
# program) for the end-to-end suite in tests/desktop.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(X11 REQUIRED)
  add_executable(tavrel_test_game ${CMAKE_CURRENT_LIST_DIR}/../desktop/fixtures/test_game.c)
  target_link_libraries(tavrel_test_game PRIVATE X11::X11)
endif()
