#!/usr/bin/env bash
# Cross-builds the Windows x64 plug-in (kavrix.p), the stand-in host and the
# test suite with mingw-w64, checks the plug-in's export and import tables,
# and runs the Windows test suite under Wine. Exits non-zero on any failure.
#
# Debian packages it needs (installed when missing, as root or with sudo):
#   g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64 googletest
#   libeigen3-dev cmake ninja-build
#
# Environment: KAVRIX_WINDOWS_BUILD_DIR (default build-windows).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
  googletest libeigen3-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "windows-check: installing ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
fi

build=${KAVRIX_WINDOWS_BUILD_DIR:-build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Wine without any dialog: no Mono or Gecko install prompts, no debug output,
# a prefix of its own inside the build folder (made on first start).
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=

# Makes the prefix once, bounded, so that a first start cannot hang the run.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "windows-check: creating the Wine prefix" >&2
  timeout 300 wineboot --init >/dev/null 2>&1 || {
    echo "windows-check: wineboot failed" >&2
    exit 1
  }
  timeout 120 wineserver -w || true
fi

cmake -S . -B "$build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVRIX_BENCH=OFF
cmake --build "$build"

status=0
timeout 900 ctest --test-dir "$build" --output-on-failure --timeout 600 || status=$?

# Which mathematics functions give other bits on Windows than on Linux: the
# same table of inputs through both builds' kernels. Informational only; the
# differences are those of the two platforms' mathematics libraries.
if [ "${KAVRIX_MATH_COMPARE:-1}" != 0 ]; then
  native="$build/native"
  if cmake -S . -B "$native" -G Ninja -DKAVRIX_BENCH=OFF >"$native.log" 2>&1 &&
    cmake --build "$native" --target kavrix_math_table >>"$native.log" 2>&1 &&
    cmake --build "$build" --target kavrix_math_table >>"$native.log" 2>&1 &&
    timeout 120 wine "$build/tests/kavrix_math_table.exe" >"$build/math-table-windows.txt"; then
    echo "windows-check: mathematics functions, Linux against Windows (Wine):"
    "$native/tests/kavrix_math_table" --compare "$build/math-table-windows.txt" || status=1
  else
    echo "windows-check: the mathematics comparison did not run (see $native.log)" >&2
  fi
fi

# Let the prefix's wineserver go before returning.
timeout 60 wineserver -w || true

exit $status
