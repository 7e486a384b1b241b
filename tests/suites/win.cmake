# Win32 backends: cross-compiled with mingw-w64 and run under Wine on Xvfb
# (tests/win/run-under-wine.sh; each tests/win/*_test.cpp is one program).
find_program(MINGW_CXX x86_64-w64-mingw32-g++-posix)
if(MINGW_CXX AND EXISTS /usr/lib/wine/wine64)
  add_test(NAME platform_win
    COMMAND ${PROJECT_SOURCE_DIR}/tests/win/run-under-wine.sh ${PROJECT_SOURCE_DIR} ${CMAKE_BINARY_DIR}/win-tests)
  set_tests_properties(platform_win PROPERTIES LABELS platform TIMEOUT 600)
endif()
