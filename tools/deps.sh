# Sourced by ./play and ./test: the one list of Debian 12 packages the project needs, and the check that
# installs what is missing (as root) or prints the one apt-get line to run (otherwise).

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

# Prints the packages of the list that are not installed, one a line.
marovel_missing_packages() {
  local pkg
  for pkg in "${MAROVEL_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$'; then
      echo "$pkg"
    fi
  done
}

# Installs what is missing when run as root; otherwise prints the command and returns 1.
marovel_ensure_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "$0: not a Debian system; install the equivalents of: ${MAROVEL_PACKAGES[*]}" >&2
    return 1
  fi
  local missing
  missing=$(marovel_missing_packages | tr '\n' ' ')
  missing=${missing% }
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "$0: installing $missing"
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
    return $?
  fi
  echo "$0: missing packages; run: sudo apt-get install -y $missing" >&2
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
