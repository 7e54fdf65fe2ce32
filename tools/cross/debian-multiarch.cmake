# What every cross build of tools/cross/ shares: the toolchain file that includes this one sets
# CROSS_TRIPLET (the GNU triplet of the compilers and of the multiarch folders), CMAKE_SYSTEM_PROCESSOR
# and CROSS_QEMU (the static user-mode emulator that runs the target's programs).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
# The multiarch root as the library root: its loader matches the target libc that the multiarch packages
# bring, where /usr/${CROSS_TRIPLET} has the cross toolchain's own (older) one, and mixing the two hangs threads.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CROSS_QEMU};-L;/)
