# Runs inside CPack once the files are staged: compresses the manual pages
# as Debian wants them (gzip -9n, no name or time stamp in the header).
file(GLOB_RECURSE pages "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share/man/man*/*.[1-9]")
find_program(gzip_program gzip REQUIRED)
foreach(page IN LISTS pages)
  execute_process(COMMAND ${gzip_program} -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
