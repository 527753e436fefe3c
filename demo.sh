#!/usr/bin/env bash
# Installs what is missing, builds, creates a small demo base folder for
# today's date under build/demo/ and runs tarvek2 in it.
set -euo pipefail
cd "$(dirname "$0")"
. ./scripts_common.sh
tarvek_install

tarvek_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo

demo="$PWD/build/demo"
rm -rf "$demo"
python3 bench/generate.py --size tiny --date "$(date +%F)" --out "$demo" >/dev/null
echo "demo base folder: $demo"
status=0
(cd "$demo" && "$OLDPWD/build/tarvek2") || status=$?
echo
echo "files written below $demo/Export:"
(cd "$demo" && find Export -type f | sort)
if [ "$status" -ne 0 ]; then
  echo "tarvek2 stopped with exit status $status (see the message above)"
  exit "$status"
fi
echo "tarvek2 finished: every missing month of the last twelve was exported"
