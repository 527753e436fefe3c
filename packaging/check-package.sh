#!/usr/bin/env bash
# Makes the Debian package (./package.sh) and checks it as Debian's tools and
# an administrator would:
#  - every option a program's --help lists appears in its man page;
#  - lintian reports no error and no warning;
#  - systemd accepts both units, and rates the service's exposure 2.0 or less;
#  - installed with dpkg: the programs and man pages work from the installed
#    files, the demo folder exports to the same bytes as the build tree's
#    programs give, an upgrade from an older package leaves a user's base
#    folder and settings as they were, and removing and purging leave none of
#    the package's files behind.
# The install steps change the system (dpkg -i, a system user): on a machine
# that is not a throwaway, TARVEK_SKIP_INSTALL_TEST=1 leaves them out.
# TARVEK_REFERENCE_BUILD names a folder with the programs the installed ones
# are compared with; by default the build tree's, build/ (brought up to date).
set -euo pipefail
cd "$(dirname "$0")/.."
. ./scripts_common.sh
tarvek_install $tarvek_package_packages lintian man-db bsdextrautils systemd

programs="tarvek2 tarvek tarvek-status tarvek-explain tarvek-convert"
pages="tarvek2.1 tarvek.1 tarvek-status.1 tarvek-explain.1 tarvek-convert.1 tarvek.5"
# Older than any version the project will have: the package the upgrade starts from.
older_version=0.0.1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}
step_start=$SECONDS
step_done() {
  echo "-- $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

# The older package first, so that the build folder is left at the project's
# version: the second run rebuilds only what carries the version.
if [ "${TARVEK_SKIP_INSTALL_TEST:-0}" != 1 ]; then
  ./package.sh -DTARVEK_TEST_VERSION=$older_version >/dev/null
  mv build-package/tarvek_${older_version}-1_amd64.deb "$work/older.deb"
  step_done "older package ($older_version)"
fi
./package.sh >/dev/null
deb="$(ls build-package/tarvek_*-1_amd64.deb)"
version="$(dpkg-deb -f "$deb" Version)"
version="${version%-1}"
dpkg --compare-versions "$older_version" lt "$version" || fail "the project version $version is not above $older_version"
echo "package: $deb, $(stat -c %s "$deb") bytes"
step_done "package"

# --help and the man page tell the same options: each option --help names
# (a word starting with - or -- after a blank, bracket, bar or comma) is
# found in the rendered page.
for program in $programs; do
  page_text="$(MANWIDTH=200 man -l "build-package/package/man/man1/$program.1.gz" | col -b)"
  options="$("build-package/$program" --help | grep -oE '(^|[][ |,(])--?[A-Za-z][A-Za-z0-9-]*' |
             sed -E 's/^[][ |,(]//' | sort -u)"
  [ -n "$options" ] || fail "$program --help lists no option"
  for option in $options; do
    grep -qE -- "(^|[^A-Za-z0-9-])$option([^A-Za-z0-9-]|$)" <<<"$page_text" ||
      fail "$program: option $option of --help is missing from $program(1)"
  done
done
step_done "options of --help in the man pages"

lintian --fail-on error,warning --display-info "$deb" || fail "lintian (above)"
echo "lintian: no error, no warning"
step_done "lintian"

# The units as shipped, verified in a root that holds the package's files and
# the system's own units (so the service's program is the packaged one).
root="$work/root"
dpkg-deb -x "$deb" "$root"
cp -an /lib/systemd/system/. "$root/lib/systemd/system/"
verify="$(systemd-analyze verify --man=no --root="$root" tarvek@srv-tarvek.service tarvek@srv-tarvek.timer 2>&1)" ||
  true
[ -z "$verify" ] || fail "systemd-analyze verify: $verify"
security="$(systemd-analyze security --offline=yes --threshold=20 "$root/lib/systemd/system/tarvek@.service" 2>&1)" ||
  fail "systemd-analyze security rates the service above 2.0: $(tail -n 1 <<<"$security")"
tail -n 1 <<<"$security"

# The service's system call filter lets a run through (a call outside it
# would kill the run): every call a batch run makes is in the unit's
# allow-list and in none of its deny-lists ("~").
syscalls_of() {
  local name
  for name in "$@"; do
    case "$name" in
      @*) systemd-analyze syscall-filter "$name" | awk 'NR > 1 && $1 !~ /^#/ {print $1}' |
            while read -r member; do syscalls_of "$member"; done ;;
      *) echo "$name" ;;
    esac
  done
}
: >"$work/allowed"
: >"$work/denied"
while IFS='=' read -r _ filter; do
  # shellcheck disable=SC2086 # a filter is a list of names
  if [ "${filter#\~}" != "$filter" ]; then syscalls_of ${filter#\~} >>"$work/denied"
  else syscalls_of $filter >>"$work/allowed"; fi
done < <(grep '^SystemCallFilter=' packaging/tarvek@.service)
python3 bench/generate.py --size tiny --date "$(date +%F)" --customers 2 --out "$work/traced" >/dev/null
(cd "$work/traced" && strace -f -qq -o "$work/trace" "$root/usr/bin/tarvek" >/dev/null)
for call in $(sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' "$work/trace" | sort -u); do
  grep -qx "$call" "$work/allowed" && ! grep -qx "$call" "$work/denied" ||
    fail "a run calls $call, which the service's SystemCallFilter forbids"
done
step_done "systemd units"

if [ "${TARVEK_SKIP_INSTALL_TEST:-0}" = 1 ]; then
  echo "install, upgrade and removal skipped (TARVEK_SKIP_INSTALL_TEST=1)"
  exit 0
fi

# A throwaway machine: a package left by an interrupted run goes first.
dpkg --purge tarvek >/dev/null 2>&1 || true

# What a user has: a base folder exported by the older package, the nightly
# timer enabled and a drop-in picking the user.
base="$work/srv/tarvek"
instance="$(systemd-escape --path "$base")"
python3 bench/generate.py --size tiny --date "$(date +%F)" --out "$base" >/dev/null
dpkg -i "$work/older.deb" >/dev/null
[ "$(tarvek2 --version)" = "tarvek $older_version" ] || fail "the older package's tarvek2 says $(tarvek2 --version)"
(cd "$base" && tarvek >/dev/null)
systemctl enable "tarvek@$instance.timer" 2>/dev/null
dropin="/etc/systemd/system/tarvek@$instance.service.d"
mkdir -p "$dropin"
printf '[Service]\nUser=daemon\n' >"$dropin/user.conf"
snapshot() { (cd "$base" && find . -printf '%p %M %u %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }
snapshot >"$work/before"

dpkg -i "$deb" >/dev/null
[ "$(dpkg-query -W -f '${Version}' tarvek)" = "$version-1" ] || fail "the upgrade did not install $version-1"
snapshot | cmp -s - "$work/before" || fail "the upgrade changed the base folder $base"
[ -L "/etc/systemd/system/timers.target.wants/tarvek@$instance.timer" ] || fail "the upgrade lost the enabled timer"
[ -f "$dropin/user.conf" ] || fail "the upgrade lost the drop-in"
getent passwd tarvek >/dev/null || fail "no system user tarvek"
step_done "install of $older_version, upgrade to $version"

[ "$(tarvek2 --version)" = "tarvek $version" ] || fail "installed tarvek2 --version says $(tarvek2 --version)"
for program in $programs; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
done
for page in $pages; do
  man -w "${page##*.}" "${page%.*}" >/dev/null || fail "man -w ${page##*.} ${page%.*} finds no page"
done
# The installed units, with the drop-in and the man pages they name.
verify="$(systemd-analyze verify "tarvek@$instance.service" "tarvek@$instance.timer" 2>&1)" || true
[ -z "$verify" ] || fail "systemd-analyze verify (installed): $verify"

reference="${TARVEK_REFERENCE_BUILD:-build}"
if [ -z "${TARVEK_REFERENCE_BUILD:-}" ]; then
  [ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target tarvek >/dev/null
fi
demo="$work/demo"
python3 bench/generate.py --size tiny --date "$(date +%F)" --out "$demo" >/dev/null
bench/compare_exports.sh "$reference/tarvek" /usr/bin/tarvek "$demo" || fail "the installed tarvek exports other bytes"
step_done "installed programs, man pages, units, demo export"

dpkg-deb -c "$deb" | awk '{print substr($6, 2)}' | sed 's#/$##' >"$work/shipped"
dpkg -r tarvek >/dev/null
while read -r path; do
  # Folders that other packages share may stay; every file and our own
  # folders go.
  if [ -e "$path" ] && { [ ! -d "$path" ] || [[ "$path" == */tarvek ]]; }; then
    fail "dpkg -r left $path"
  fi
done <"$work/shipped"
dpkg --purge tarvek >/dev/null
[ -z "$(dpkg-query -W -f '${Status}' tarvek 2>/dev/null)" ] || fail "dpkg --purge left tarvek known to dpkg"
[ ! -e "/etc/systemd/system/timers.target.wants/tarvek@$instance.timer" ] &&
  [ ! -L "/etc/systemd/system/timers.target.wants/tarvek@$instance.timer" ] || fail "the purge left the timer's link"
snapshot | cmp -s - "$work/before" || fail "removing the package changed the base folder $base"
# The drop-in is the administrator's own file.
rm -rf "$dropin"
step_done "remove and purge"
echo "package checks passed"
