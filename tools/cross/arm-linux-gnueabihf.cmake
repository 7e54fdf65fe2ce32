# Cross build for armhf phones' processor on a Debian machine with the :armhf multiarch packages
# (tools/deps.sh lists them): cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=tools/cross/arm-linux-gnueabihf.cmake
set(CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CROSS_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
