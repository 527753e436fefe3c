#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer build and
# runs every test in both, makes and checks the Debian package, then
# cross-builds the Windows programs and runs their tests under Wine. Each
# stage says how long it took.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
tarvek_install

# Only the platform layer asks the operating system: outside src/platform a
# file includes the standard library's headers, those of the libraries in
# use and the compiler's SSE2 intrinsics, and no system header.
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<' src | grep -v '^src/platform/' |
   grep -vE '<([a-z_0-9]+|(absl|re2|fast_float|nlohmann)/[^>]+|pugixml\.hpp|emmintrin\.h)>'; then
  echo "system headers outside src/platform (listed above)" >&2
  exit 1
fi

stage_start=$SECONDS
stage_done() {
  echo "== $1: $((SECONDS - stage_start)) s"
  stage_start=$SECONDS
}

tarvek_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
stage_done "Linux build"
ctest --test-dir build --output-on-failure -j2
stage_done "Linux tests"

tarvek_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVEK_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2
stage_done "ASan/UBSan build and tests"

if [ -x ./fuzz.sh ]; then ./fuzz.sh --smoke; fi
stage_done "fuzz smoke"

# The Debian package, made in Release in build-package/ and checked: the man
# pages against --help, lintian, the systemd units, and installing, upgrading
# and removing it with dpkg (TARVEK_SKIP_INSTALL_TEST=1 leaves those out).
packaging/check-package.sh
stage_done "Debian package"

# Windows: the libraries (once per machine), the programs, the zip, the
# installer and the Windows build of the unit and golden-folder tests; those
# run under Wine, then the process tests of the Linux build run the Windows
# programs under Wine, beside the Linux ones where they compare the two.
./build-windows.sh
stage_done "Windows build"
# The first Windows test starts one Wine server, with its services, for every
# run after it (cmake/run-under-wine.sh); it goes when the tests are done.
export WINEPREFIX="$PWD/build-windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
ctest --test-dir build-windows --output-on-failure -j2
TARVEK_TEST_WINDOWS_PROGRAMS="$PWD/build-windows" ctest --test-dir build -L process --output-on-failure -j2
stage_done "Windows tests under Wine"
# The installer as a user meets it: install, run, upgrade, uninstall, under Wine.
windows/check-installer.sh build build-windows
stage_done "Windows installer under Wine"
echo "all tests passed"
