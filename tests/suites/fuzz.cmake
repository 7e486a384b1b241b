# A few seconds of each fuzz target (tests/fuzz), built by clang into its own
# build directory. scripts/fuzz.sh without --seconds runs them long.
find_program(TAVREL_CLANGXX clang++)
if(TAVREL_CLANGXX)
  add_test(NAME fuzz_short
           COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz.sh --seconds 3 --build ${CMAKE_BINARY_DIR}/fuzz
           WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(fuzz_short PROPERTIES LABELS fuzz TIMEOUT 1800)
endif()
