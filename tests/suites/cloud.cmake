# The cloud schema on a real PostgreSQL server and the local service driven
# through the unmodified cloud client library. Each test file starts its own
# cluster (and service) in temporary directories and stops them itself.
add_test(NAME cloud_service
  COMMAND ${NPM} exec --offline -- vitest run --config cloud/vitest.config.ts
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
# Alone on the machine: realtime delivery in these tests waits on a busy server.
set_tests_properties(cloud_service PROPERTIES LABELS cloud TIMEOUT 600 RUN_SERIAL TRUE)
