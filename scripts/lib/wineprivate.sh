# A Wine prefix of one test run's own, so that its wineserver and desktop process run on
# that run's X display (a server shared with runs of other displays, or started with
# none, leaves programs with "no driver could be loaded"). Source it, then:
#   wpMake BUILD_DIR FOLDER   FOLDER/prefix: hard links to BUILD_DIR/wine-prefix (made
#                             by tests/win32/wine-prefix.sh, with its CJK font), but for
#                             the registry, which Wine rewrites; exports WINEPREFIX
#   wpStart                   its wineserver and wineboot on $DISPLAY, detached from the
#                             caller's output (a server holding ctest's pipe stalls ctest)
#   wpStop                    ends its wineserver and every program of it
wpLibDir=$(dirname "${BASH_SOURCE[0]}")

wpMake() {
    local template=$1/wine-prefix folder=$2
    grep -q '^"Tahoma"=str(7):"wqy-microhei' "$template/system.reg" 2>/dev/null ||
        "$wpLibDir/../../tests/win32/wine-prefix.sh" start "$1" || return 1
    cp -al "$template" "$folder/prefix" || return 1
    for file in system.reg user.reg userdef.reg; do
        cp --remove-destination "$template/$file" "$folder/prefix/$file" || return 1
    done
    export WINEPREFIX=$folder/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
}

wpStart() {
    (setsid wineserver -p </dev/null >/dev/null 2>&1 &)
    setsid wineboot -i </dev/null >/dev/null 2>&1
}

wpStop() {
    [ -n "${WINEPREFIX:-}" ] && { wineserver -k 2>/dev/null || true; }
    return 0
}
