#!/usr/bin/env bash
# Runs charset_conformance.exe under Wine in a throw-away prefix: the Windows build must decode
# every case of the committed table (tests/xmlio/charsets) as the table says, as the native build
# must. Usage: charsets_wine_test.sh path/to/charset_conformance.exe path/to/tests/xmlio/charsets
set -u
exe=$1
tables=$2
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT
if ! wineboot -i >/dev/null 2>&1; then
  echo "FAIL: cannot create the Wine prefix"
  exit 1
fi
wineserver -w
wine "$exe" "$(winepath -w "$tables")" >"$work/out" 2>&1
code=$?
tr -d '\r' <"$work/out"
if [ "$code" -ne 0 ]; then
  echo "FAIL: the Windows build decodes differently from the table (exit $code)"
  exit 1
fi
grep -q '^[0-9]* cases, 0 differ$' <(tr -d '\r' <"$work/out") || { echo "FAIL: no summary line"; exit 1; }
