# Writes a Qt resource file listing every file of the built web client under
# the prefix /web (file names carry content hashes, so the list is made
# after each build).
file(GLOB_RECURSE files RELATIVE ${WEB_DIR} ${WEB_DIR}/*)
list(SORT files)
set(body "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/web\">\n")
foreach(file ${files})
  string(APPEND body "  <file alias=\"${file}\">${WEB_DIR}/${file}</file>\n")
endforeach()
string(APPEND body "</qresource>\n</RCC>\n")
file(WRITE ${QRC_FILE} "${body}")
