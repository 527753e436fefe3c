#!/usr/bin/env bash
# windows/check-installer.sh LINUX_BUILD WINDOWS_BUILD: the Windows installer
# as a user meets it, under Wine, in a Wine prefix of its own (made once, in
# WINDOWS_BUILD/wine-installer):
#   - a silent install puts the programs, README.txt, the task definition and
#     the licences into C:\Program Files\tarvek, that folder on the system
#     PATH (still REG_EXPAND_SZ) and the uninstaller into "Apps & features";
#   - the programs carry their version information and manifest;
#   - tarvek2 runs by its name alone from cmd, and the demo folder exports
#     with the installed programs to the bytes of the Linux build's;
#   - the task definition is well-formed, and Wine's schtasks imports it;
#   - a newer version over it leaves one PATH entry;
#   - the silent uninstall takes the files and that entry away, and PATH is
#     as it was before.
# It prints PATH before, between and after.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
linux="$(cd "$1" && pwd)"
win="$(cd "$2" && pwd)"

export WINEPREFIX="$win/wine-installer" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tarvek'
program_files="$WINEPREFIX/drive_c/Program Files/tarvek"
work="$win/installer-check"

fail() {
  echo "check-installer: $*" >&2
  exit 1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
setup="$win/tarvek-$version-setup-x64.exe"
[ -f "$setup" ] || fail "$setup is missing (cmake --build $win --target installer)"
IFS=. read -r major minor patch <<<"$version"
newer="$major.$minor.$((patch + 1))"

rm -rf "$work"
mkdir -p "$work"
# The newer installer: the same files under the next version number.
makensis -V1 -DDEFINES="$win/installer-defines.nsh" -DVERSION="$newer" \
  -DOUTFILE="$work/tarvek-$newer-setup-x64.exe" "$here/tarvek.nsi"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "   first start of wine in $WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
fi
wineserver -p >/dev/null 2>&1 </dev/null || true
trap 'wineserver -k 2>/dev/null || true' EXIT

# A registry value as `reg query` shows it: "TYPE<tab>DATA".
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *\(REG_[A-Z_]*\) *\(.*\)$/\1\t\2/Ip"
}
system_path() { reg_value "$environment" PATH; }

# A run left behind by a failed check is cleared first.
if [ -n "$(reg_value "$uninstall_key" DisplayName)" ] || [ -d "$program_files" ]; then
  echo "   clearing an installation left by an earlier check"
  wine "C:\\Program Files\\tarvek\\uninstall.exe" /S "_?=C:\\Program Files\\tarvek" >/dev/null 2>&1 || true
  rm -rf "$program_files"
  wine reg delete "$uninstall_key" /f >/dev/null 2>&1 || true
fi

before=$(system_path)
echo "   PATH before:  $before"
[ "${before%%$'\t'*}" = REG_EXPAND_SZ ] || fail "PATH before is no REG_EXPAND_SZ"
case "$before" in *tarvek*) fail "PATH names tarvek before the installation" ;; esac

# ---- the installation -------------------------------------------------------
wine "$setup" /S || fail "the silent installation failed with $?"
for f in tarvek2.exe tarvek.exe tarvek-status.exe tarvek-explain.exe tarvek-convert.exe README.txt \
  tarvek-task.xml uninstall.exe licenses/abseil.txt licenses/re2.txt licenses/pugixml.txt; do
  [ -f "$program_files/$f" ] || fail "C:\\Program Files\\tarvek\\$f is missing after the installation"
done
between=$(system_path)
echo "   PATH between: $between"
[ "$between" = "$before;C:\\Program Files\\tarvek" ] || fail "PATH after the installation: $between"
for value in "DisplayName	tarvek" "DisplayVersion	$version" "Publisher	tarvek maintainers" \
  "UninstallString	\"C:\\Program Files\\tarvek\\uninstall.exe\"" \
  "QuietUninstallString	\"C:\\Program Files\\tarvek\\uninstall.exe\" /S"; do
  got=$(reg_value "$uninstall_key" "${value%%	*}")
  [ "${got#*	}" = "${value#*	}" ] || fail "Uninstall\\tarvek ${value%%	*}: '${got#*	}', not '${value#*	}'"
done

# README.txt opens right in old Notepad: a byte order mark, CR LF line ends.
readme="$program_files/README.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "README.txt has no UTF-8 byte order mark"
[ "$(grep -c $'\r$' "$readme")" = "$(wc -l <"$readme")" ] || fail "README.txt has a line without CR LF"
# Each program: its version information (UTF-16 in the resource) and manifest.
for exe in tarvek2 tarvek tarvek-status tarvek-explain tarvek-convert; do
  strings -el "$program_files/$exe.exe" | grep -qx "$version" || fail "$exe.exe: no version $version in its resource"
  strings -el "$program_files/$exe.exe" | grep -qx "$exe.exe" || fail "$exe.exe: no file name in its resource"
  grep -q "<longPathAware" "$program_files/$exe.exe" || fail "$exe.exe: no manifest with longPathAware"
done

# By name alone, as a user types it in a new command prompt.
got=$(wine cmd /c "tarvek2 --version" | tr -d '\r')
[ "$got" = "tarvek $version" ] || fail "tarvek2 --version from cmd gave '$got'"
echo "   cmd /c \"tarvek2 --version\": $got"

# The demo folder with the installed programs against the Linux build: the
# same bytes, the extraction stamp of the XML header masked only where the
# two runs' clocks gave different seconds.
today=$(date +%Y-%m-%d)
for side in linux windows; do
  python3 "$here/../bench/generate.py" --size tiny --date "$today" --out "$work/$side" >/dev/null
done
(cd "$work/linux" && "$linux/tarvek2") || fail "the Linux tarvek2 failed on the demo folder"
wine cmd /c "tarvek2 -C Z:${work//\//\\}\\windows" || fail "the installed tarvek2 failed on the demo folder"
python3 - "$work/linux/Export" "$work/windows/Export" <<'EOF' || fail "the installed programs wrote other bytes"
import os, re, sys
linux, windows = sys.argv[1], sys.argv[2]
def tree(root):
    return sorted(os.path.relpath(os.path.join(d, f), root) for d, _, fs in os.walk(root) for f in fs)
if tree(linux) != tree(windows) or not tree(linux):
    sys.exit(f"files differ: {tree(linux)} against {tree(windows)}")
stamp = re.compile(rb"<(ExtractionDate|ExtractionTime)>[^<]*<")
masked = 0
for rel in tree(linux):
    a = open(os.path.join(linux, rel), "rb").read()
    b = open(os.path.join(windows, rel), "rb").read()
    if a != b:
        if not rel.endswith(".xml") or stamp.sub(rb"<\1>*<", a) != stamp.sub(rb"<\1>*<", b):
            sys.exit(f"{rel} differs")
        masked += 1
print(f"   demo folder: {len(tree(linux))} files the same"
      + (f" ({masked} with their extraction stamp masked)" if masked else ""))
EOF

# The nightly task: Wine's schtasks takes a definition with /xml.
python3 "$here/task_xml.py" "$here/tarvek-task.xml"
if wine schtasks /create /tn "tarvek nightly" /xml "C:\\Program Files\\tarvek\\tarvek-task.xml" /f >"$work/schtasks.out" 2>&1; then
  wine schtasks /delete /tn "tarvek nightly" /f >/dev/null 2>&1 || fail "schtasks /delete failed"
  echo "   schtasks /create /xml imported tarvek-task.xml"
else
  fail "schtasks /create /xml refused tarvek-task.xml: $(tr -d '\r' <"$work/schtasks.out")"
fi

# ---- a newer version over it --------------------------------------------------
wine "$work/tarvek-$newer-setup-x64.exe" /S || fail "the newer installation failed with $?"
again=$(system_path)
[ "$again" = "$between" ] || fail "PATH after the newer installation: $again"
got=$(reg_value "$uninstall_key" DisplayVersion)
[ "${got#*	}" = "$newer" ] || fail "DisplayVersion after the newer installation: ${got#*	}"
echo "   version $newer over $version: one PATH entry, DisplayVersion $newer"

# ---- the uninstallation ---------------------------------------------------------
# The uninstaller runs on from a copy of itself and returns at once: its
# end shows as its files gone.
wine "C:\\Program Files\\tarvek\\uninstall.exe" /S || fail "the silent uninstallation failed with $?"
for _ in $(seq 1 120); do
  [ -e "$program_files" ] || break
  sleep 0.5
done
[ ! -e "$program_files" ] || fail "C:\\Program Files\\tarvek is still there: $(ls -R "$program_files")"
[ -z "$(reg_value "$uninstall_key" DisplayName)" ] || fail "Uninstall\\tarvek is still there"
after=$(system_path)
echo "   PATH after:   $after"
[ "$after" = "$before" ] || fail "PATH after the uninstallation is not as before"

# ---- a PATH longer than the installer's strings -------------------------------
# makensis's strings end at 1023 characters: a longer PATH is left as it is,
# and a silent installation ends with exit code 2, not as a whole one.
long=$(python3 -c "print(';'.join('C:\\\\Tools\\\\tool%03d' % i for i in range(80)))")
wine reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "$long" /f >/dev/null
status=0
wine "$setup" /S || status=$?
[ "$status" = 2 ] || fail "the installation with a PATH of ${#long} characters ended with $status, not 2"
[ "$(system_path)" = "REG_EXPAND_SZ	$long" ] || fail "a PATH of ${#long} characters was changed"
wine "C:\\Program Files\\tarvek\\uninstall.exe" /S || true
for _ in $(seq 1 120); do
  [ -e "$program_files" ] || break
  sleep 0.5
done
[ "$(system_path)" = "REG_EXPAND_SZ	$long" ] || fail "the uninstallation changed a PATH of ${#long} characters"
wine reg add "$environment" /v PATH /t REG_EXPAND_SZ /d "${before#*	}" /f >/dev/null
echo "   a PATH of ${#long} characters stays as it was (exit code 2)"
rm -rf "$work"
echo "   installer checked: $(du -k "$setup" | cut -f1) KiB"
