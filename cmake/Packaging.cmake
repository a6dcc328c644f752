# The Debian package: `cpack -G DEB` in the build folder.
set(CPACK_PACKAGE_NAME untag)
set(CPACK_PACKAGE_VERSION ${UNTAG_VERSION_TEXT})
set(CPACK_PACKAGE_VENDOR "untag developers")
set(CPACK_PACKAGE_CONTACT "untag developers <untag@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write plain ASCII text files from HTML files by stripping the markup")
set(CPACK_PACKAGE_DESCRIPTION [[
untag converts every HTML file that a DOS file specification matches
into a DOS text file named after it. Tags are removed; line breaks,
table rows and cells, literal blocks and, on request, remote link
targets act on the text; five character entities are decoded; lines
can be wrapped at a chosen length.
.
The clean mode (/clean) reads a page as a browser shows it: paragraphs,
headings, lists and tables laid out, scripts and styles left out, every
character reference decoded and the text written in ASCII.
.
As a filter, untag - converts standard input to standard output; the
record stream (--records) converts a stream of lines, each a key, a TAB
and a page.
.
untag-tree converts the pages of a whole tree with every core, or a
share of it in each task of a batch job.]])
set(CPACK_GENERATOR DEB)
# The programs are stripped by strip-programs.cmake, as Debian strips them.
set(CPACK_STRIP_FILES OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
find_program(UNTAG_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(UNTAG_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()
# What the staged files need before they are packed: the manual pages
# compressed, the copyright file and changelog Debian asks for, the programs
# stripped.  The scripts read these two.
set(CPACK_UNTAG_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_UNTAG_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS
  ${CMAKE_CURRENT_LIST_DIR}/compress-manpages.cmake
  ${CMAKE_CURRENT_LIST_DIR}/debian-doc-files.cmake
  ${CMAKE_CURRENT_LIST_DIR}/strip-programs.cmake)

include(CPack)
