# cmake -DGZIP=... -DIN=file -DOUT=file.gz -P gzip_file.cmake: compresses IN
# into OUT at the highest level, with no name or time stamp inside, so that
# the same input always gives the same bytes (as Debian packages want).
execute_process(COMMAND "${GZIP}" -9 -n -c "${IN}" OUTPUT_FILE "${OUT}" RESULT_VARIABLE failed)
if(failed)
  file(REMOVE "${OUT}")
  message(FATAL_ERROR "gzip failed on ${IN}")
endif()
