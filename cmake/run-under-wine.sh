#!/bin/sh
# run-under-wine.sh WINEPREFIX PROGRAM [ARG...]: runs a Windows program under
# Wine with the build's own prefix; Mono and Gecko are not wanted for console
# programs. Wine's server and services outlive the first program of a session
# and keep the output it was given open, so that ctest would wait for them
# long after the test ended: they are started here first, with no output of
# theirs, and stay up for the next program.
export WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
shift
wineserver -p >/dev/null 2>&1 </dev/null || true
wine cmd /c exit >/dev/null 2>&1 </dev/null
exec wine "$@"
