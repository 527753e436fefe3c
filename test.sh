#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer build, and
# runs every test in both.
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

tarvek_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j2

tarvek_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVEK_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

if [ -x ./fuzz.sh ]; then ./fuzz.sh --smoke; fi
echo "all tests passed"
