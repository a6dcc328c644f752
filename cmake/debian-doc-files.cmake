# Runs inside CPack once the files are staged: writes the package's
# usr/share/doc/untag/copyright in Debian's machine-readable format, from
# LICENSE, and its changelog.gz from packaging/changelog.  untag's version
# has no Debian revision, so the package is a native one, whose changelog
# Debian names changelog.gz (not changelog.Debian.gz).
file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/share")
list(LENGTH staged count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one share folder in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}, found: ${staged}")
endif()
set(doc "${staged}/doc/${CPACK_PACKAGE_NAME}")
file(MAKE_DIRECTORY "${doc}")

# LICENSE: a title, the copyright line, then the licence text.
file(READ "${CPACK_UNTAG_SOURCE_DIR}/LICENSE" licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the licence text")
endif()
set(holders "${CMAKE_MATCH_1}")
# In the copyright format the text is indented by one space, and an empty
# line is a lone '.'.
string(REPLACE "\n" "\n " text " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" text "${text}")
file(WRITE "${doc}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holders}
License: Expat
${text}
")

find_program(gzip_program gzip REQUIRED)
execute_process(
  COMMAND ${gzip_program} -9nc "${CPACK_UNTAG_SOURCE_DIR}/packaging/changelog"
  OUTPUT_FILE "${doc}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)
