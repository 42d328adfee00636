# Writes each of FILES (comma-separated, in SITE) compressed beside it, NAME.gz and NAME.br, at
# the strongest settings of gzip and brotli: a server sends the copy a browser accepts as it is
# (tools/serve_web.mjs, or a static host told so: see the README), and compresses nothing itself.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" FILES "${FILES}")
foreach(f ${FILES})
  # -n: no name or time in the gzip header, so that the same file gives the same bytes.
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${SITE}/${f} COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND ${BROTLI} -q 11 -k -f ${SITE}/${f} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
