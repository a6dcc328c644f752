# Debian's build flags for the package build (option UNTAG_DEBIAN_BUILD_FLAGS):
# dpkg-buildflags with every hardening feature (fortified functions, stack
# protector, PIE, read-only relocations and immediate binding), the same
# flags a Debian package of untag would be built with.
find_program(UNTAG_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT UNTAG_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "UNTAG_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (Debian package dpkg-dev)")
endif()
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # Run in the source folder: the flags map that folder's name away from the
  # debugging information.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${UNTAG_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE untag_debian_${kind}
    OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
string(APPEND CMAKE_CXX_FLAGS " ${untag_debian_CPPFLAGS} ${untag_debian_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${untag_debian_LDFLAGS}")
message(STATUS "Debian build flags: ${untag_debian_CPPFLAGS} ${untag_debian_CXXFLAGS}; linker: ${untag_debian_LDFLAGS}")
