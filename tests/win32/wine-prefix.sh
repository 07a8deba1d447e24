#!/usr/bin/env bash
# The Wine prefix the Windows tests run in, under the build folder, and its
# wineserver. Start it before ctest and stop it after:
#   tests/win32/wine-prefix.sh start BUILD_DIR
#   tests/win32/wine-prefix.sh stop BUILD_DIR
# start makes the prefix on first use (wineboot, about 12 s), gives it a CJK font so
# Chinese captions are real glyphs, and keeps a wineserver running, detached from
# the caller's output: a wineserver started from inside ctest's pipe makes ctest wait
# for ever, and one started afresh for each test costs about 2 s a test.
set -euo pipefail

action=$1
export WINEPREFIX=$(realpath -m "$2")/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
cjkFont=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc

detached() {
  setsid "$@" </dev/null >/dev/null 2>&1
}

case "$action" in
start)
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    detached wineboot -i
    detached wineserver -w
  fi
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  if [ -f "$cjkFont" ] && [ ! -f "$fonts/wqy-microhei.ttc" ]; then
    mkdir -p "$fonts"
    cp "$cjkFont" "$fonts/"
    detached wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts' \
      /v 'WenQuanYi Micro Hei (TrueType)' /t REG_SZ /d wqy-microhei.ttc /f
  fi
  # The default GUI font (MS Shell Dlg, which Wine draws with Tahoma) has no Chinese
  # glyphs: linked to the CJK font, the captions show it in place of boxes. Written
  # to system.reg at once (the server ends first), so a copy of the prefix has it too.
  cjkLink='wqy-microhei.ttc,WenQuanYi Micro Hei'
  if [ -f "$fonts/wqy-microhei.ttc" ] && ! grep -q "^\"Tahoma\"=str(7):\"$cjkLink" "$WINEPREFIX/system.reg"; then
    wineserver -k 2>/dev/null || true
    for face in Tahoma 'MS Shell Dlg' 'MS Shell Dlg 2' 'Microsoft Sans Serif'; do
      detached wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$face" /t REG_MULTI_SZ /d "$cjkLink" /f
    done
    detached wineserver -w
  fi
  (detached wineserver -p &)
  detached wineboot -i
  ;;
stop)
  wineserver -k 2>/dev/null || true
  ;;
*)
  echo "usage: $0 start|stop BUILD_DIR" >&2
  exit 2
  ;;
esac
