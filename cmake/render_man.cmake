# Renders the manual page PAGE as plain UTF-8 text with CR LF line ends into
# TEXT, for readers on Windows: cmake -DGROFF=... -DPAGE=... -DTEXT=... -P
execute_process(
  COMMAND ${GROFF} -man -Tutf8 -ww -P -cbou ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE}: ${warnings}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
