# The Win32 backends: cross compiled with mingw-w64 into build/win and run
# under Wine on a private Xvfb display. Every *_test.cpp in tests/win joins
# the one test executable.
find_program(TAVREL_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(TAVREL_WINE wine64 HINTS /usr/lib/wine)
if(TAVREL_MINGW_CXX AND TAVREL_WINE)
  set(TAVREL_WIN_BUILD ${CMAKE_BINARY_DIR}/win)
  add_test(NAME win_backends_build
           COMMAND ${CMAKE_COMMAND} -E env --unset=CC --unset=CXX
                   sh -c "${CMAKE_COMMAND} -S '${PROJECT_SOURCE_DIR}/tests/win' -B '${TAVREL_WIN_BUILD}' -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE='${PROJECT_SOURCE_DIR}/tests/win/mingw-w64-toolchain.cmake' && ${CMAKE_COMMAND} --build '${TAVREL_WIN_BUILD}' -j2 --target tavrel_win_tests")
  set_tests_properties(win_backends_build PROPERTIES FIXTURES_SETUP win_backends LABELS win TIMEOUT 900)
  add_test(NAME win_backends
           COMMAND ${PROJECT_SOURCE_DIR}/tests/win/run-under-wine.sh ${TAVREL_WIN_BUILD}/tavrel_win_tests.exe)
  set_tests_properties(win_backends PROPERTIES FIXTURES_REQUIRED win_backends LABELS win TIMEOUT 600
                       ENVIRONMENT TAVREL_WINE=${TAVREL_WINE})
else()
  message(WARNING "mingw-w64 or Wine missing: the Win32 backend tests are not registered")
endif()

# The shell's Windows code, which needs Qt for Windows to build, checked for
# syntax with mingw-w64 against this machine's Qt headers.
if(TAVREL_MINGW_CXX AND TARGET tavrel_shell)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  get_target_property(TAVREL_QT_INCLUDES Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER TAVREL_QT_INCLUDES INCLUDE REGEX "/QtCore$")
  get_filename_component(TAVREL_QT_HEADERS "${TAVREL_QT_INCLUDES}" DIRECTORY)
  add_test(NAME win_shell_syntax COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/win/shell_syntax_check.sh ${TAVREL_QT_HEADERS})
  set_tests_properties(win_shell_syntax PROPERTIES LABELS win TIMEOUT 900)
endif()
