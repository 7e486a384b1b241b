# Releases end to end (tests/release): scripts/release.sh makes two versions
# with a key generated at test time; the .deb is installed on this machine,
# updates itself from one to the other and is removed again, and the Windows
# installers are installed, upgraded and removed under Wine. Alone on the
# machine: it builds the application and installs into the system.
if(TARGET tavrel)
  add_test(NAME release_e2e COMMAND ${NPM} run --silent test:release WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  set_tests_properties(release_e2e PROPERTIES LABELS "release;desktop" RUN_SERIAL TRUE TIMEOUT 2400
    ENVIRONMENT "TAVREL_APP_ID=${TAVREL_APP_ID}")
endif()
