# Cross-compiles untag for 64-bit ARM Linux with Debian's cross compiler
# (package g++-aarch64-linux-gnu).  The programs run on this machine under
# qemu-user (package qemu-user), with the ARM C and C++ run time of the
# cross compiler.  The tests build where GoogleTest for arm64 is installed
# (after `dpkg --add-architecture arm64`: libgtest-dev:arm64), and CTest
# runs them under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# Libraries and packages for arm64 only: the cross compiler's own, and
# Debian's multiarch ones under /usr/lib/aarch64-linux-gnu; never the host's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
