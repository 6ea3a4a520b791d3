# Shared by scripts/build, scripts/test, scripts/run and scripts/bench. Source it; it sets
# ROOT and BUILD.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
BUILD=$ROOT/build

say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

# Debian packages the scripts need; installed with apt-get when any is missing.
BUILD_PACKAGES="cmake ninja-build g++ clang libclang-rt-14-dev googletest zlib1g-dev
  g++-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  libz-mingw-w64-dev libzopfli-dev osslsigncode openssl git python3 python3-jsonschema
  python3-yaml"
WINE_PACKAGES="wine wine64 xvfb xauth imagemagick"

ensure_packages() {
  local missing=() package arch sudo=""
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  say "Installing ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  # A package of another architecture (name:arch) is found only once dpkg knows that
  # architecture, before the package lists are fetched.
  for package in "${missing[@]}"; do
    [[ $package == *:* ]] || continue
    arch=${package##*:}
    if [ "$arch" != "$(dpkg --print-architecture)" ] &&
      ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
      $sudo dpkg --add-architecture "$arch"
    fi
  done
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
    "${missing[@]}" >/dev/null
}

# configure_tree <build dir> <host|x64|x86> [<cmake arguments>...]
# Configures <build dir>/<tree> from the sources at $SOURCE_ROOT (by default $ROOT): the
# native tree with clang, the Windows trees with their MinGW toolchain, the native tree's
# build tools and their tests (built also where they cannot run, as the x86 ones on a
# machine that executes no 32-bit code: they still have to compile). Runs cmake only when
# the tree is new or its arguments changed, and then gives every release option a value,
# so that leaving one out turns it off.
configure_tree() {
  local build=$1 tree=$2 args source=${SOURCE_ROOT:-$ROOT}
  shift 2
  case $tree in
    host) args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang
      -DCMAKE_CXX_COMPILER=clang++) ;;
    x64) args=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-x86_64.cmake" -DSETUP_TESTS=ON
      -DSETUP_HOST_TOOLS="$build/host/HostTools.cmake") ;;
    x86) args=(-DCMAKE_TOOLCHAIN_FILE="$source/cmake/toolchain-i686.cmake" -DSETUP_TESTS=ON
      -DSETUP_HOST_TOOLS="$build/host/HostTools.cmake") ;;
  esac
  args+=(-DSETUP_WERROR=ON -DSETUP_PRODUCT_DIR= -DSETUP_PAYLOAD_COMPRESSOR=zlib
    -DSETUP_SIGN_CERT= -DSETUP_SIGN_KEY= "$@")
  local stamp=$build/$tree/.configured-with
  if [ -f "$build/$tree/build.ninja" ] && [ "$(cat "$stamp" 2>/dev/null)" = "${args[*]}" ]; then
    return 0
  fi
  cmake -S "$source" -B "$build/$tree" -G Ninja "${args[@]}" >/dev/null
  echo "${args[*]}" >"$stamp"
}

# The time a reproducible build dates things with: $SOURCE_DATE_EPOCH, else the commit's.
source_date_epoch() {
  echo "${SOURCE_DATE_EPOCH:-$(git -C "$ROOT" log -1 --format=%ct 2>/dev/null || echo 0)}"
}
