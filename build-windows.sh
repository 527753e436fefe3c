#!/usr/bin/env bash
# Cross-builds the Windows programs, their zip package and their installer with
# Debian's MinGW-w64 and nsis: the libraries from Debian's source packages once per
# machine (see below), then tarvek into build-windows/.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
tarvek_install g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 unicode-data \
  python3-six zip dpkg-dev nsis

top="$PWD"
out="$top/build-windows"
toolchain="$top/cmake/mingw-w64-x86_64.cmake"
export TARVEK_WINDOWS_DIR="$out"
export WINEPREFIX="$out/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# The libraries are built once per machine, outside the clone, in a folder named
# for the versions of the packages they are made from and the compiler, so a fresh
# clone (or a second worktree) reuses them and a new version builds afresh beside
# them. TARVEK_WINDOWS_DEPS names another folder. build-windows/deps links to it,
# where the toolchain file looks.
package_version() {
  dpkg-query -W -f '${Version}' "$1" | tr -c 'A-Za-z0-9.\n-' '_'
}
deps_key="gcc-$(package_version g++-mingw-w64-x86-64-posix)_pugixml-$(package_version libpugixml-dev)\
_re2-$(package_version libre2-dev)_abseil-$(package_version libabsl-dev)\
_googletest-$(package_version googletest)"
deps="${TARVEK_WINDOWS_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvek-windows-deps/$deps_key}"
prefix="$deps/prefix"
stamps="$prefix/share/tarvek-deps"
mkdir -p "$deps/src" "$stamps" "$out"
if [ "$(readlink "$out/deps" 2>/dev/null)" != "$deps" ]; then
  rm -rf "$out/deps"
  ln -s "$deps" "$out/deps"
fi
# Two builds on one machine share the folder: the second waits for the first.
exec 9>"$deps/.lock"
flock 9

# apt-get source needs a deb-src entry; one is added beside the system's own
# entries, with the same mirrors and suites.
add_deb_src() {
  grep -Eqs '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
    /etc/apt/sources.list.d/*.sources && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/tarvek-deb-src.sources >/dev/null
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
      $sudo tee /etc/apt/sources.list.d/tarvek-deb-src.list >/dev/null
  fi
  $sudo apt-get update -qq
}

# source_dir PACKAGE: unpacks Debian's source of PACKAGE below deps/src once and
# prints its folder.
source_dir() {
  local dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  if [ -z "$dir" ]; then
    add_deb_src
    (cd "$deps/src" && apt-get source -qq "$1" >/dev/null 2>&1) || {
      echo "build-windows.sh: apt-get source $1 failed" >&2; exit 1; }
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1)
  fi
  echo "$dir"
}

# cross_install NAME SOURCE [cmake options...]: builds one library statically
# with the toolchain and installs it into the prefix.
cross_install() {
  local name="$1" src="$2"; shift 2
  rm -rf "$deps/build/$name"
  cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DBUILD_TESTING=OFF "$@" >"$deps/build-$name.log" 2>&1 &&
    cmake --build "$deps/build/$name" -j2 >>"$deps/build-$name.log" 2>&1 &&
    cmake --install "$deps/build/$name" >>"$deps/build-$name.log" 2>&1 || {
      echo "build-windows.sh: building $name for Windows failed, see $deps/build-$name.log" >&2; exit 1; }
}

# needed NAME: true while NAME is not yet in the prefix; done_with NAME VERSION
# marks it there, so that a run that stopped half-way goes on where it stopped.
needed() {
  [ ! -f "$stamps/$1" ]
}
done_with() {
  echo "$2" >"$stamps/$1"
  echo "   $2 installed"
}

# Debian's re2 source leaves out three generated tables; they are made again
# from the scripts beside them and the system's Unicode data, as Debian's build does.
re2_tables() {
  local re2="$1/re2"
  [ -f "$re2/perl_groups.cc" ] || perl "$re2/make_perl_groups.pl" >"$re2/perl_groups.cc"
  [ -f "$re2/unicode_casefold.cc" ] || (cd "$re2" && python3 make_unicode_casefold.py >unicode_casefold.cc)
  [ -f "$re2/unicode_groups.cc" ] || (cd "$re2" && python3 make_unicode_groups.py >unicode_groups.cc)
}

echo "== libraries for Windows in $prefix"
start=$SECONDS
if needed pugixml; then
  src=$(source_dir pugixml)
  cross_install pugixml "$src" -DPUGIXML_BUILD_TESTS=OFF
  done_with pugixml "${src##*/}"
fi
if needed re2; then
  src=$(source_dir re2)
  re2_tables "$src"
  cross_install re2 "$src" -DRE2_BUILD_TESTING=OFF
  done_with re2 "${src##*/}"
fi
if needed abseil; then
  src=$(source_dir abseil)
  cross_install abseil "$src" -DCMAKE_CXX_STANDARD=17 -DABSL_PROPAGATE_CXX_STD=ON
  done_with abseil "${src##*/}"
fi
if needed googletest; then
  cross_install googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  done_with googletest "googletest-$(dpkg-query -W -f '${Version}' googletest)"
fi
# Header-only libraries: copied from the host's packages.
if needed headers; then
  mkdir -p "$prefix/include" "$prefix/share/cmake"
  cp -r /usr/include/fast_float /usr/include/nlohmann "$prefix/include/"
  cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
  done_with headers "fast_float-$(dpkg-query -W -f '${Version}' libfast-float-dev)\
 nlohmann-json-$(dpkg-query -W -f '${Version}' nlohmann-json3-dev)"
fi
# The licences of the libraries that are linked or compiled into the programs,
# for the package to carry beside them (with CR LF, for Notepad): those built
# here from their sources, the header-only ones (their Debian copyright files),
# and MinGW-w64's runtime and thread library, linked statically.
if needed licenses; then
  licenses="$prefix/share/licenses"
  mkdir -p "$licenses"
  with_crlf() { sed 's/\r*$/\r/' "$1" >"$licenses/$2.txt"; }
  with_crlf "$(source_dir abseil)/LICENSE" abseil
  with_crlf "$(source_dir re2)/LICENSE" re2
  with_crlf "$(source_dir pugixml)/LICENSE.md" pugixml
  with_crlf /usr/share/doc/libfast-float-dev/copyright fast_float
  with_crlf /usr/share/doc/nlohmann-json3-dev/copyright nlohmann-json
  with_crlf /usr/share/doc/mingw-w64-common/copyright mingw-w64-runtime
  done_with licenses "$(cd "$licenses" && echo *.txt)"
fi
echo "   ready after $((SECONDS - start)) s (remove $deps to build them again)"
exec 9>&-

# Wine's first start makes its prefix; done here once, so that tests do not time out on it.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== first start of wine in $WINEPREFIX"
  start=$SECONDS
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
  echo "   wine ready in $((SECONDS - start)) s"
fi

# The Linux build's -O2 (GCC 12's string header draws false -Wrestrict warnings
# at -O3), without debug information, which would make the build half as slow again.
echo "== tarvek for Windows"
start=$SECONDS
cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DTARVEK_BENCH=OFF -DTARVEK_FUZZ=OFF "$@" >/dev/null
cmake --build "$out" -j2
(cd "$out" && cpack >/dev/null)
cmake --build "$out" --target installer >/dev/null
echo "   built in $((SECONDS - start)) s"
ls -l "$out"/*.exe "$out"/*.zip
