# The store file checked with the sqlite3 command-line shell.
find_program(SQLITE3_SHELL sqlite3 REQUIRED)
add_executable(tavrel_store_probe ${CMAKE_CURRENT_SOURCE_DIR}/store/store_probe.cpp)
target_include_directories(tavrel_store_probe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(tavrel_store_probe PRIVATE tavrel_core)
add_test(NAME store_sqlite_shell
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/store/sqlite_shell_check.sh $<TARGET_FILE:tavrel_store_probe>)
set_tests_properties(store_sqlite_shell PROPERTIES LABELS core TIMEOUT 60)
