#!/usr/bin/env bash
# Runs dsrtool.exe under Wine in a throw-away prefix: --help exits 0, check exits 0 on a valid
# document (also under a non-ASCII file name) and 1 with one line on stderr on an invalid one;
# roundtrip leaves no temporary file and refuses an OUT that is a folder; a million nested
# elements neither crash it nor exhaust its stack; diff exits 0, 1 or 2 with the differences on
# stdout; lint exits 0 or 1 with its findings placed by line and column; "-" writes the document's
# exact bytes to standard output; documents in the 8-bit and East Asian encodings read; --version and a
# mistyped subcommand; "-" for standard input in check, diff, lint and roundtrip; format keeping the
# version and the tab-indented CR LF layout of a file, format -i refusing a read-only file; merge
# --in-place keeping INSTALLED.bak.
# Usage: dsrtool_wine_test.sh path/to/dsrtool.exe
set -u
exe=$1
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
failures=0

cleanup() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Runs dsrtool.exe with its standard output into the file $1 and its arguments after it; sets code.
# On a loaded machine a Wine program start can fail without a word. dsrtool always says why it
# fails, so a failure with nothing on either output is tried again, twice, before it counts.
run_into() {
  local stdout=$1 delay
  shift
  for delay in 1 2 0; do
    wine "$exe" "$@" >"$stdout" 2>"$work/err"
    code=$?
    if [ "$code" -eq 0 ] || [ -s "$stdout" ] || [ -s "$work/err" ] || [ "$delay" -eq 0 ]; then
      return
    fi
    sleep "$delay"
  done
}

# Runs dsrtool.exe with the given arguments; sets code, out and err.
run() {
  run_into "$work/out" "$@"
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

if ! wineboot -i >/dev/null 2>&1; then
  echo "FAIL: cannot create the Wine prefix"
  exit 1
fi
wineserver -w

docs="$WINEPREFIX/drive_c/dsr"
mkdir -p "$docs"
lists='<aModelInfoList/><aInkInfoList/><aInkConfigInfoList/><aResolutionInfoList/><aModeInfoList/><aSeparationInfoList/><aVControlPointList/><aPatternInfoList/>'
commands='<commandSet><strInitialize>\x1B@</strInitialize><strPrintHeader/><strPrintTailer/><strCutHeader/><strCutTailer/><strPageFeed/><strPageRewind/><strSheetCut/><strCancel/></commandSet>'
printf '%s' "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands<aMediaInfoList/></DeviceSeries>" >"$docs/valid.dsr"
cp "$docs/valid.dsr" "$docs/Ger$(printf '\xc3\xa4')t.dsr"
printf '%s' "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands</DeviceSeries>" >"$docs/invalid.dsr"

run --help
[ "$code" -eq 0 ] || fail "--help exited $code"
case "$out" in *Usage*check*) ;; *) fail "--help printed no usage: $out" ;; esac

run check 'C:\dsr\valid.dsr'
[ "$code" -eq 0 ] || fail "check of the valid document exited $code: $err"
[ -z "$err" ] || fail "check of the valid document printed: $err"

run check "C:\\dsr\\Ger$(printf '\xc3\xa4')t.dsr"
[ "$code" -eq 0 ] || fail "check of the non-ASCII file name exited $code: $err"

run check 'C:\dsr\invalid.dsr'
[ "$code" -eq 1 ] || fail "check of the invalid document exited $code"
[ "$(wc -l <"$work/err")" -eq 1 ] || fail "check of the invalid document printed not one line: $err"
case "$err" in *aMediaInfoList*) ;; *) fail "the reason does not name aMediaInfoList: $err" ;; esac

run check 'C:\dsr\missing.dsr'
[ "$code" -eq 1 ] || fail "check of a missing file exited $code"

run roundtrip 'C:\dsr\valid.dsr' 'C:\dsr\out.dsr'
[ "$code" -eq 0 ] || fail "roundtrip exited $code: $err"
grep -q 'strVersion="3.3.0.0"' "$docs/out.dsr" 2>/dev/null || fail "roundtrip wrote no 3.3.0.0 document"
run roundtrip 'C:\dsr\valid.dsr' 'C:\dsr\out.dsr'
[ "$code" -eq 0 ] || fail "roundtrip onto an existing file exited $code: $err"
leftover=$(cd "$docs" && ls -A | grep -v -x -e valid.dsr -e invalid.dsr -e out.dsr -e "Ger$(printf '\xc3\xa4')t.dsr")
[ -z "$leftover" ] || fail "roundtrip left files behind: $leftover"

# OUT that is a folder is refused with a reason naming it, and nothing is written.
mkdir "$docs/folder.dsr"
run roundtrip 'C:\dsr\valid.dsr' 'C:\dsr\folder.dsr'
[ "$code" -eq 1 ] || fail "roundtrip onto a folder exited $code"
case "$err" in *'folder.dsr: it is a folder'*) ;; *) fail "roundtrip onto a folder gave no reason: $err" ;; esac
[ -z "$(ls -A "$docs/folder.dsr")" ] || fail "roundtrip wrote into the folder"
leftover=$(cd "$docs" && ls -A | grep -v -x -e valid.dsr -e invalid.dsr -e out.dsr -e folder.dsr -e "Ger$(printf '\xc3\xa4')t.dsr")
[ -z "$leftover" ] || fail "the refused roundtrip left files behind: $leftover"

# A million nested elements: inside a text field they read (their text is the field's), left open
# they fail with a placed reason; neither may overflow the main thread's stack. A level costs a
# read some 250 bytes of its memory limit of 16 per byte: the names are long enough to stay within.
medium_start='<MediaInfo><strMediaName><English>'
medium_end='</English></strMediaName><strBaseMediaName/><aPermissionSetList/><aQualityInfoList/><nDefaultLevel>0</nDefaultLevel><nDryTime>0</nDryTime><nVacuumPower>0</nVacuumPower><eHeadHeight>0</eHeadHeight><aflFeedCalibration/><nPreHeater>0</nPreHeater><nPrintHeater>0</nPrintHeater><nDryHeater>0</nDryHeater><nCutCount>0</nCutCount><nCutVelocity>0</nCutVelocity><nCutForce>0</nCutForce><flCutOffset>0</flCutOffset></MediaInfo>'
{
  printf '%s' "<?xml version=\"1.0\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands<aMediaInfoList>$medium_start"
  head -c 1000000 /dev/zero | tr '\0' 'a' | sed 's/a/<aNested>/g'
  printf 'deep'
  head -c 1000000 /dev/zero | tr '\0' 'a' | sed 's/a/<\/aNested>/g'
  printf '%s' "$medium_end</aMediaInfoList></DeviceSeries>"
} >"$docs/deep.dsr"
run media 'C:\dsr\deep.dsr'
[ "$code" -eq 0 ] || fail "media of a million nested elements exited $code: $err"
# stdout is in text mode: lines end in CR LF.
[ "$(printf '%s' "$out" | tr -d '\r')" = "0 visible deep" ] || fail "media of a million nested elements printed: $out"
{
  printf '%s' "<?xml version=\"1.0\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands<aMediaInfoList>$medium_start"
  head -c 200000 /dev/zero | tr '\0' 'a' | sed 's/a/<aDeeplyNestedElement>/g'
} >"$docs/deep-open.dsr"
run check 'C:\dsr\deep-open.dsr'
[ "$code" -eq 1 ] || fail "check of 200,000 open elements exited $code"
case "$err" in *deep-open.dsr:1:*) ;; *) fail "the reason for 200,000 open elements is not placed: $err" ;; esac
# A million levels of <a> cost more than the limit allows: the read ends at the limit, one line.
head -c 1000000 /dev/zero | tr '\0' 'a' | sed 's/a/<a>/g' >"$docs/deep-a.dsr"
run check 'C:\dsr\deep-a.dsr'
[ "$code" -eq 1 ] || fail "check of a million open <a> exited $code"
case "$err" in *"model memory limit exceeded: the parsed document"*) ;; *) fail "a million open <a> did not end at the limit: $err" ;; esac

# diff: the same meaning exits 0 with nothing printed, a difference 1 with one line per difference,
# a document that does not read 2.
printf '%s' "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceSeries strVersion=\"3.3.1.0\">$lists$commands<aMediaInfoList/></DeviceSeries>" >"$docs/newer.dsr"
run diff 'C:\dsr\valid.dsr' 'C:\dsr\out.dsr'
[ "$code" -eq 0 ] || fail "diff of a document and its round trip exited $code: $out $err"
[ -z "$out" ] || fail "diff of a document and its round trip printed: $out"
run diff 'C:\dsr\valid.dsr' 'C:\dsr\newer.dsr'
[ "$code" -eq 1 ] || fail "diff of two versions exited $code: $err"
[ "$(printf '%s' "$out" | tr -d '\r')" = "changed strVersion: 3.3.0.0 -> 3.3.1.0" ] || fail "diff of two versions printed: $out"
run diff --json 'C:\dsr\valid.dsr' 'C:\dsr\newer.dsr'
[ "$code" -eq 1 ] || fail "diff --json exited $code: $err"
case "$out" in *'"path": "strVersion", "change": "changed", "old": "3.3.0.0", "new": "3.3.1.0"'*) ;; *) fail "diff --json printed: $out" ;; esac
run diff 'C:\dsr\valid.dsr' 'C:\dsr\invalid.dsr'
[ "$code" -eq 2 ] || fail "diff with a document that does not read exited $code"

# "-": the document on standard output, byte for byte what a file gets (no carriage returns).
run_into "$work/stdout.dsr" roundtrip 'C:\dsr\valid.dsr' -
[ "$code" -eq 0 ] || fail "roundtrip to - exited $code: $(cat "$work/err")"
cmp -s "$work/stdout.dsr" "$docs/out.dsr" || fail "roundtrip to - differs from roundtrip to a file"
[ ! -e "$docs/-" ] || fail "roundtrip to - wrote a file named -"
run_into "$work/indented.dsr" roundtrip --indent 'C:\dsr\valid.dsr' -
grep -q $'\r' "$work/indented.dsr" && fail "an indented document on standard output holds carriage returns"

# lint: nothing to say of a valid document; a word where a number is read is an error placed by
# line and column, in text and in JSON.
run lint 'C:\dsr\valid.dsr'
[ "$code" -eq 0 ] || fail "lint of the valid document exited $code: $out $err"
[ -z "$out" ] || fail "lint of the valid document printed: $out"
printf '%s' "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DeviceSeries strVersion=\"3.3.0.0\">
$lists$commands<aMediaInfoList/><aInkVolumeInfoList><InkVolumeInfo><nInkVolumeIndex>three</nInkVolumeIndex></InkVolumeInfo></aInkVolumeInfoList></DeviceSeries>" >"$docs/lint.dsr"
run lint 'C:\dsr\lint.dsr'
[ "$code" -eq 1 ] || fail "lint of a word for a number exited $code: $err"
case "$(printf '%s' "$out" | tr -d '\r')" in
  'C:\dsr\lint.dsr:2:'*': error: nInkVolumeIndex in InkVolumeInfo'*': "three" is not a whole number (read as 0) [not-a-number]') ;;
  *) fail "lint of a word for a number printed: $out" ;;
esac
run lint --json 'C:\dsr\lint.dsr'
[ "$code" -eq 1 ] || fail "lint --json exited $code: $err"
case "$out" in *'"line": 2, "column": '*'"severity": "error"'*) ;; *) fail "lint --json printed: $out" ;; esac

# Documents in the 8-bit and East Asian encodings: each medium name exact, as the native build reads
# them (the decoding of each byte is checked against the table of cases by e2e.charsets). Bytes that
# are no character of the encoding as Windows reads it (a GB18030 four-byte sequence, a byte of
# US-ASCII from 0x80 up) are refused, naming the encoding.
for case in 'windows-874:CP874:กระดาษมัน' 'windows-1250:CP1250:Fólie Žluťoučká' 'windows-1251:CP1251:Мой холст' \
    'windows-1256:CP1256:ورق لامع' 'ISO-8859-2:ISO-8859-2:Lesklá fólie' 'ISO-8859-5:ISO-8859-5:Мой холст' \
    'ISO-8859-15:ISO-8859-15:Œuvre €' 'KOI8-R:KOI8-R:Мой холст' 'KOI8-U:KOI8-U:Полотно її' 'IBM866:CP866:Мой холст' \
    'Shift_JIS:CP932:マイ・キャンバス①' 'EUC-JP:EUC-JP:光沢フィルム' 'GBK:GBK:我的画布' 'GB2312:GB2312:我的画布' \
    'GB18030:GB18030:我的画布€' 'Big5:BIG5:我的畫布' 'EUC-KR:EUC-KR:내 캔버스' 'ISO-8859-16:ISO-8859-16:Hârtie' \
    'windows-1252:CP1252:Média' 'GB18030:GB18030:我的画布𠀀' 'US-ASCII:ISO-8859-1:Média'; do
  declared=${case%%:*} rest=${case#*:}
  converter=${rest%%:*} name=${rest#*:}
  medium="<MediaInfo><strMediaName><English>$name</English></strMediaName><strBaseMediaName/><aPermissionSetList/><aQualityInfoList/><nDefaultLevel>0</nDefaultLevel><nDryTime>0</nDryTime><nVacuumPower>0</nVacuumPower><eHeadHeight>0</eHeadHeight><aflFeedCalibration/><nPreHeater>0</nPreHeater><nPrintHeater>0</nPrintHeater><nDryHeater>0</nDryHeater><nCutCount>0</nCutCount><nCutVelocity>0</nCutVelocity><nCutForce>0</nCutForce><flCutOffset>0</flCutOffset><TimeStamp><year>2016</year><month>6</month><day>10</day><hour>0</hour><minute>0</minute><second>0</second><ms>0</ms></TimeStamp><bVisibleMedia>true</bVisibleMedia></MediaInfo>"
  printf '%s' "<?xml version=\"1.0\" encoding=\"$declared\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands<aMediaInfoList>$medium</aMediaInfoList></DeviceSeries>" |
    iconv -f UTF-8 -t "$converter" >"$docs/encoded.dsr" || fail "iconv cannot write $declared"
  run media 'C:\dsr\encoded.dsr'
  case $declared:$name in
    GB18030:*𠀀 | US-ASCII:*)
      [ "$code" -eq 1 ] || fail "a document in $declared with $name exited $code"
      case "$err" in *": bytes that are not a character of $declared"*) ;; *) fail "a document in $declared: $err" ;; esac
      ;;
    *)
      [ "$code" -eq 0 ] || fail "a document in $declared exited $code: $err"
      [ "$(printf '%s' "$out" | tr -d '\r')" = "0 visible $name" ] || fail "the medium of a document in $declared read as: $out"
      ;;
  esac
done

# A windows-1252 medium name holding bytes the code page leaves undefined reads, as Windows reads it
# (0x81 is U+0081), so an installed description holding one is merged, not replaced.
medium=${medium/<English>*<\/English>/<English>Media $(printf '\x81\x8d')<\/English>}
printf '%s' "<?xml version=\"1.0\" encoding=\"cp1252\"?><DeviceSeries strVersion=\"3.3.0.0\">$lists$commands<aMediaInfoList>$medium</aMediaInfoList></DeviceSeries>" >"$docs/undefined.dsr"
run check 'C:\dsr\undefined.dsr'
[ "$code" -eq 0 ] || fail "check of a windows-1252 document with its undefined bytes exited $code: $err"

# "-" reads standard input as every command reads a file, named "standard input" in messages.
run_from() {
  local input=$1
  shift
  wine "$exe" "$@" <"$input" >"$work/out" 2>"$work/err"
  code=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}
run_from "$docs/valid.dsr" check -
[ "$code" -eq 0 ] || fail "check - exited $code: $err"
run_from "$docs/valid.dsr" diff - 'C:\dsr\newer.dsr'
[ "$code" -eq 1 ] || fail "diff - exited $code: $err"
[ "$(printf '%s' "$out" | tr -d '\r')" = "changed strVersion: 3.3.0.0 -> 3.3.1.0" ] || fail "diff - printed: $out"
run_from "$docs/invalid.dsr" check -
[ "$code" -eq 1 ] || fail "check - of the invalid document exited $code"
case "$err" in 'dsrtool: standard input'*aMediaInfoList*) ;; *) fail "check - of the invalid document: $err" ;; esac
run_from "$docs/lint.dsr" lint -
[ "$code" -eq 1 ] || fail "lint - exited $code: $err"
case "$(printf '%s' "$out" | tr -d '\r')" in 'standard input:2:'*'[not-a-number]') ;; *) fail "lint - printed: $out" ;; esac
run_into "$work/from-input.dsr" roundtrip - - <"$docs/valid.dsr"
cmp -s "$work/from-input.dsr" "$docs/out.dsr" || fail "roundtrip - - differs from roundtrip to a file"

# format keeps the version and the layout it finds (tabs, CR LF); -i rewrites the file in place
# and refuses a read-only one; merge --in-place keeps INSTALLED.bak.
run_into "$docs/tabbed-crlf.dsr" format --indent=tab --crlf 'C:\dsr\newer.dsr'
[ "$code" -eq 0 ] || fail "format --indent=tab --crlf exited $code: $(cat "$work/err")"
grep -q $'^\t<aModelInfoList/>\r$' "$docs/tabbed-crlf.dsr" || fail "format --indent=tab --crlf wrote: $(head -c 300 "$docs/tabbed-crlf.dsr")"
run_into "$work/formatted.dsr" format 'C:\dsr\tabbed-crlf.dsr'
[ "$code" -eq 0 ] || fail "format exited $code: $(cat "$work/err")"
cmp -s "$work/formatted.dsr" "$docs/tabbed-crlf.dsr" || fail "format of a tab-indented CR LF document changed it: $(head -c 300 "$work/formatted.dsr")"
run_into "$work/formatted.dsr" format --indent=2 'C:\dsr\tabbed-crlf.dsr'
grep -q $'\r' "$work/formatted.dsr" && fail "format --indent=2 wrote carriage returns"
grep -q 'strVersion="3.3.1.0"' "$work/formatted.dsr" || fail "format did not keep the version 3.3.1.0"
cp "$docs/valid.dsr" "$docs/compact.dsr"
run format -i --indent=tab --crlf 'C:\dsr\compact.dsr'
[ "$code" -eq 0 ] || fail "format -i exited $code: $err"
grep -q $'^\t<aModelInfoList/>\r$' "$docs/compact.dsr" || fail "format -i did not rewrite the file: $(head -c 200 "$docs/compact.dsr")"
chmod 444 "$docs/compact.dsr"
cp "$docs/compact.dsr" "$work/compact-before.dsr"
run format -i 'C:\dsr\compact.dsr'
[ "$code" -eq 1 ] || fail "format -i of a read-only file exited $code"
case "$err" in *'read-only'*) ;; *) fail "format -i of a read-only file gave no reason: $err" ;; esac
cmp -s "$docs/compact.dsr" "$work/compact-before.dsr" || fail "format -i changed a read-only file"
chmod 644 "$docs/compact.dsr"
cp "$docs/valid.dsr" "$docs/installed.dsr"
run merge --in-place 'C:\dsr\installed.dsr' 'C:\dsr\newer.dsr'
[ "$code" -eq 0 ] || fail "merge --in-place exited $code: $err"
cmp -s "$docs/installed.dsr.bak" "$docs/valid.dsr" || fail "merge --in-place kept no backup of the installed bytes"
grep -q 'strVersion="3.3.1.0"' "$docs/installed.dsr" || fail "merge --in-place did not write the merged document"

run --version
[ "$code" -eq 0 ] || fail "--version exited $code"
case "$out" in 'dsrtool '[0-9]*) ;; *) fail "--version printed: $out" ;; esac
run chek 'C:\dsr\valid.dsr'
[ "$code" -eq 2 ] || fail "a mistyped subcommand exited $code"
case "$err" in *'did you mean "check"'*) ;; *) fail "a mistyped subcommand got no suggestion: $err" ;; esac

if [ "$failures" -eq 0 ]; then
  echo "dsrtool under Wine: all checks passed"
  exit 0
fi
exit 1
