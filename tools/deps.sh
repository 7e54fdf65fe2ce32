# Sourced by ./play and ./test: the one list of Debian 12 packages the project needs, and the check that
# installs what is missing (as root) or prints the one apt-get line to run (otherwise). ./test also asks for
# the ARM cross builds' packages (marovel_ensure_packages cross).

MAROVEL_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libjpeg62-turbo-dev
  libtinyxml2-dev libfreetype-dev libfribidi-dev libthai-dev
  libgtest-dev libbenchmark-dev
  libminizip-dev zlib1g-dev rapidjson-dev libcurl4-openssl-dev libexpat1-dev
  libcpp-httplib-dev openssl
  librsvg2-bin fonts-noto-cjk fonts-noto-core fonts-dejavu-core fonts-liberation2 python3
  xvfb xauth xdotool
  openjdk-17-jdk-headless
)

# The phones' processors, as Debian architectures, and the libraries the game and its unit tests link, asked
# for in each of them. The JACK development package is named for every architecture in the same install:
# SDL2_mixer's FluidSynth needs one, and jack1's is not multiarch, so apt swaps it for jackd2's everywhere.
MAROVEL_CROSS_ARCHS=(arm64 armhf)
MAROVEL_CROSS_LIBS=(
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
  libtinyxml2-dev libfreetype-dev libfribidi-dev libthai-dev
  libgtest-dev libminizip-dev zlib1g-dev libcurl4-openssl-dev libexpat1-dev
  libjack-jackd2-dev
)
MAROVEL_CROSS_PACKAGES=(g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user-static libjack-jackd2-dev)
for marovel_arch in "${MAROVEL_CROSS_ARCHS[@]}"; do
  MAROVEL_CROSS_PACKAGES+=("${MAROVEL_CROSS_LIBS[@]/%/:$marovel_arch}")
done
unset marovel_arch

# Prints the packages of the given ones that are not installed, one a line.
marovel_missing_packages() {
  local pkg
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      echo "$pkg"
    fi
  done
}

# Prints the architectures of MAROVEL_CROSS_ARCHS that dpkg does not know yet, one a line.
marovel_missing_archs() {
  local arch known
  known=" $(dpkg --print-foreign-architectures | tr '\n' ' ') "
  for arch in "${MAROVEL_CROSS_ARCHS[@]}"; do
    [[ $known == *" $arch "* ]] || echo "$arch"
  done
}

# Installs what is missing when run as root; otherwise prints the commands and returns 1.
# marovel_ensure_packages [cross]: with "cross", also the ARM architectures and their packages.
marovel_ensure_packages() {
  local packages=("${MAROVEL_PACKAGES[@]}") archs=()
  if [ "${1:-}" = cross ]; then packages+=("${MAROVEL_CROSS_PACKAGES[@]}"); fi
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "$0: not a Debian system; install the equivalents of: ${packages[*]}" >&2
    return 1
  fi
  if [ "${1:-}" = cross ]; then mapfile -t archs < <(marovel_missing_archs); fi
  local missing
  missing=$(marovel_missing_packages "${packages[@]}" | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && [ ${#archs[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "$0: installing${archs[*]:+ the architectures ${archs[*]} and} $missing"
    local arch
    for arch in "${archs[@]}"; do dpkg --add-architecture "$arch" || return 1; done
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
    return $?
  fi
  local add=""
  for arch in "${archs[@]}"; do add+="sudo dpkg --add-architecture $arch && "; done
  [ -n "$add" ] && add+="sudo apt-get update && "
  echo "$0: missing packages; run: ${add}sudo apt-get install -y $missing" >&2
  return 1
}

# Configures and builds one build folder: marovel_build DIR [cmake options...]
marovel_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G "Unix Makefiles" -DMAROVEL_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$(nproc)"
}

# Configures one build folder and builds only one target: marovel_build_target DIR TARGET [cmake options...]
marovel_build_target() {
  local dir=$1 target=$2
  shift 2
  cmake -S . -B "$dir" -G "Unix Makefiles" -DMAROVEL_WERROR=ON "$@" >/dev/null &&
    cmake --build "$dir" -j "$(nproc)" --target "$target"
}

# Configures one cross build folder for a processor of tools/cross/ and builds what its emulated tests run:
# marovel_build_cross DIR TRIPLET. Optimised as a release build is, without debug information: nobody
# debugs in these folders, and it is a third of the compiling.
marovel_build_cross() {
  local dir=$1 triplet=$2
  cmake -S . -B "$dir" -G "Unix Makefiles" -DMAROVEL_WERROR=ON -DCMAKE_TOOLCHAIN_FILE="tools/cross/$triplet.cmake" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" >/dev/null &&
    cmake --build "$dir" -j "$(nproc)" --target marovel_android unit_tests crash_tests
}
