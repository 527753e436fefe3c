#!/usr/bin/env bash
# Installs what is missing, builds the normal and the sanitizer build, and
# runs every test in both.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
tarvek_install

tarvek_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build --output-on-failure -j2

tarvek_build build-asan -DCMAKE_BUILD_TYPE=Debug -DTARVEK_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2

if [ -x ./fuzz.sh ]; then ./fuzz.sh --smoke; fi
echo "all tests passed"
