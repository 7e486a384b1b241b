# Builds the web client with the cloud endpoint and key a test wrote into
# SETTINGS_FILE (lines NAME=value), embeds it as Qt resources and writes the
# matching build_settings.cpp, for the cloud test build of the application.
# Arguments: SETTINGS_FILE, OUT_DIR, SOURCE_DIR, NPM, RCC, APP_ID, VERSION.
file(STRINGS ${SETTINGS_FILE} lines)
set(TAVREL_CLOUD_URL "")
set(TAVREL_CLOUD_KEY "")
foreach(line ${lines})
  if(line MATCHES "^(TAVREL_CLOUD_URL|TAVREL_CLOUD_KEY|TAVREL_SITE_ORIGIN)=(.*)$")
    set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
  endif()
endforeach()

set(TAVREL_APP_ID ${APP_ID})
set(TAVREL_VERSION ${VERSION})
configure_file(${SOURCE_DIR}/src/shell/build_settings.cpp.in ${OUT_DIR}/generated/build_settings.cpp @ONLY)

execute_process(
  COMMAND ${NPM} run --silent build:web -- --outDir ${OUT_DIR}/web --emptyOutDir --logLevel warn
  WORKING_DIRECTORY ${SOURCE_DIR}
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${CMAKE_COMMAND} -DWEB_DIR=${OUT_DIR}/web -DQRC_FILE=${OUT_DIR}/web_bundle.qrc -P ${SOURCE_DIR}/cmake/write_web_qrc.cmake
  COMMAND_ERROR_IS_FATAL ANY)
execute_process(
  COMMAND ${RCC} --name web_bundle --output ${OUT_DIR}/qrc_web_bundle.cpp ${OUT_DIR}/web_bundle.qrc
  COMMAND_ERROR_IS_FATAL ANY)
