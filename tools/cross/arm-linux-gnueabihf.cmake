# Cross build for armhf phones' processor on a Debian machine with the :armhf multiarch packages
# (tools/deps.sh lists them): cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=tools/cross/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/share/pkgconfig)
# The multiarch root as the library root: its loader matches the target libc that the :armhf packages
# bring, where /usr/arm-linux-gnueabihf has the cross toolchain's own (older) one, and mixing the two hangs threads.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static;-L;/)
