# Runs inside CPack once the files are staged: writes the package's
# usr/share/doc/untag/copyright in Debian's machine-readable format, from
# LICENSE, and its changelog.gz from packaging/changelog.  untag's version
# has no Debian revision, so the package is a native one, whose changelog
# Debian names changelog.gz (not changelog.Debian.gz).  And the package's
# lintian override, for the folder of doc/.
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
# The clean mode's tables are made from Unicode's data and HTML's list of
# character references: their notices, from data/, indented the same way.
function(copyright_text path out)
  file(READ "${path}" notice)
  string(STRIP "${notice}" notice)
  string(REPLACE "\n" "\n " notice " ${notice}")
  string(REPLACE "\n \n" "\n .\n" notice "${notice}")
  set(${out} "${notice}" PARENT_SCOPE)
endfunction()
copyright_text("${CPACK_UNTAG_SOURCE_DIR}/data/cldr/LICENSE" unicode_text)
copyright_text("${CPACK_UNTAG_SOURCE_DIR}/data/html/LICENSE" html_text)
# The decoders' tables are made from the Encoding Standard's indexes, as an
# npm package ships them.
copyright_text("${CPACK_UNTAG_SOURCE_DIR}/data/encoding/WHATWG-LICENSE" whatwg_text)
copyright_text("${CPACK_UNTAG_SOURCE_DIR}/data/encoding/LICENSE.md" indexes_package_text)
file(WRITE "${doc}/copyright" "\
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${holders}
License: Expat
${text}

Files: src/text/generated/ascii_tables.cpp data/cldr/* data/unicode/*
Copyright: 1991-2022 Unicode, Inc.
License: Unicode-DFS-2016
${unicode_text}

Files: src/text/generated/ascii_tables.cpp data/html/*
Copyright: WHATWG (Apple, Google, Mozilla, Microsoft)
License: CC-BY-4.0
${html_text}

Files: src/encoding/generated/encoding_tables.cpp data/encoding/*
Copyright: WHATWG (Apple, Google, Mozilla, Microsoft); 2021 Klaus Reimer
License: BSD-3-Clause and Expat
${whatwg_text}
 .
${indexes_package_text}
")

find_program(gzip_program gzip REQUIRED)
execute_process(
  COMMAND ${gzip_program} -9nc "${CPACK_UNTAG_SOURCE_DIR}/packaging/changelog"
  OUTPUT_FILE "${doc}/changelog.gz"
  COMMAND_ERROR_IS_FATAL ANY)

# The pages of doc/ are installed as usr/share/doc/untag/doc/, so that the
# README's links (doc/clean-mode.md, ...) find them; lintian's pedantic
# repeated-path-segment tag for that folder is overridden with this reason.
file(MAKE_DIRECTORY "${staged}/lintian/overrides")
file(WRITE "${staged}/lintian/overrides/${CPACK_PACKAGE_NAME}" "\
# doc/ keeps the folder name of the README's links.
${CPACK_PACKAGE_NAME}: repeated-path-segment doc [usr/share/doc/untag/doc/]
")
