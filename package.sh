#!/usr/bin/env bash
# Builds the programs in Release, with Debian's hardening flags, in
# build-package/ and makes the Debian package
# build-package/tarvek_<version>-1_amd64.deb (packaging/debian.cmake says
# what it holds). Options are handed to cmake, e.g. -DTARVEK_TEST_VERSION=X.Y.Z
# for the older package of the upgrade test (packaging/check-package.sh).
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
tarvek_install $tarvek_package_packages

# The flags a Debian package is built with, less its -O2 and -g: the
# Release build's -O3 stays, and CPack strips the programs anyway.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_CXXFLAGS_MAINT_STRIP="-g -O2"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

tarvek_build build-package -DCMAKE_BUILD_TYPE=Release -DTARVEK_TESTS=OFF -DTARVEK_DEB=ON \
  "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" "$@"
rm -f build-package/tarvek_*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls build-package/tarvek_*.deb
