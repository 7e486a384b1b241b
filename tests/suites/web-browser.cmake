# The web client in real headless Chromium (Debian's /usr/bin/chromium).
add_test(NAME web_browser COMMAND ${NPM} run --silent test:browser WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set_tests_properties(web_browser PROPERTIES LABELS "web;browser" TIMEOUT 1200)
