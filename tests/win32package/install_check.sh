#!/usr/bin/env bash
# The Windows packages as a user gets them (label win32package):
#   zip      the portable zip holds tavimor.exe alone, byte for byte the built one
#   install  the installer, run silently (/S) under Wine in a prefix of this run's own:
#            tavimor.exe lands in Program Files (x86)\Tavimor byte for byte, the Start
#            menu entry starts the installed program (its window shows on this run's X
#            server), the list of installed programs has its entry; the uninstaller, run
#            silently, leaves no file, folder, shortcut or registry key behind
#   install_check.sh <win32 build dir> <work folder> zip|install
set -euo pipefail

build=$(cd "$1" && pwd)
mkdir -p "$2"
check=$3
case "$check" in zip | install) ;; *)
    echo "usage: $0 <win32 build dir> <work folder> zip|install" >&2
    exit 2
    ;;
esac
source=$(cd "$(dirname "$0")/../.." && pwd)
built=$build/app/tavimor.exe
work=$(mktemp -d "$(cd "$2" && pwd)/$check.XXXXXX")

fail() {
    echo "FAIL ($check): $*" >&2
    [ -s "$work/wine.log" ] && { echo "--- Wine output:" >&2; tail -n 20 "$work/wine.log" >&2; }
    [ "$(type -t xsShowLogs)" = function ] && xsShowLogs
    exit 1
}

# Makes the package of generator $1 from this build into $work/pkg and prints its path.
makePackage() {
    local generator=$1 suffix=$2 made
    (cd "$work" && cpack -G "$generator" --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack-$generator.log" 2>&1) ||
        { cat "$work/cpack-$generator.log" >&2; fail "cpack -G $generator failed"; }
    made=$(find "$work/pkg" -maxdepth 1 -name "tavimor-*-win[36][24].$suffix")
    [ -f "$made" ] || fail "cpack -G $generator made no tavimor-*-win32.$suffix (or win64)"
    echo "$made"
}

checkZip() {
    trap 'rm -rf "$work"' EXIT
    local zip listing
    zip=$(makePackage ZIP zip)
    # cmake reads zips itself (libarchive): no unzip needed.
    listing=$(cmake -E tar tf "$zip")
    [ "$listing" = tavimor.exe ] || fail "the zip holds '$(echo "$listing" | tr '\n' ' ')', not tavimor.exe alone"
    mkdir "$work/unpacked"
    (cd "$work/unpacked" && cmake -E tar xf "$zip")
    cmp -s "$work/unpacked/tavimor.exe" "$built" || fail "the zip's tavimor.exe differs from the built one"
    echo "ok: the zip holds tavimor.exe alone, the built one ($(stat -c %s "$zip") bytes)"
}

# ---- the installer under Wine

xsWork=$work
# shellcheck source=scripts/lib/xsession.sh
source "$source/scripts/lib/xsession.sh"

prefix=$work/prefix
stopWine() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; }

# Hard links to the build's prefix (tests/win32/wine-prefix.sh makes it once), but for
# the registry, which Wine rewrites in place. Installing only adds files and links.
makePrefix() {
    local template=$build/wine-prefix
    if ! grep -q '^"Tahoma"=str(7):"wqy-microhei' "$template/system.reg" 2>/dev/null; then
        "$source/tests/win32/wine-prefix.sh" start "$build"
        "$source/tests/win32/wine-prefix.sh" stop "$build"
    fi
    cp -al "$template" "$prefix"
    for file in system.reg user.reg userdef.reg; do
        cp --remove-destination "$template/$file" "$prefix/$file"
    done
}

# Its own server and desktop process on this run's display, detached from ctest's output.
startWine() {
    export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    (setsid wineserver -p </dev/null >/dev/null 2>&1 &)
    setsid wineboot -i </dev/null >/dev/null 2>&1
}

# A Windows program run to its end, with its output kept, bounded in time.
wineRun() { timeout -k 5 "$1" setsid wine "${@:2}" </dev/null >>"$work/wine.log" 2>&1; }

# Where a 32-bit installer puts things in a 64-bit prefix: its own view of the folders.
# The 64-bit build's installer is a 64-bit program and sees the prefix's own.
driveC=$prefix/drive_c
if [ -d "$build/wine-prefix/drive_c/Program Files (x86)" ] && ! objdump -f "$built" | grep -q pei-x86-64; then
    programFiles="$driveC/Program Files (x86)"
    uninstallKey='HKLM\Software\WOW6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Tavimor'
else
    programFiles="$driveC/Program Files"
    uninstallKey='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavimor'
fi
installed=$programFiles/Tavimor
startMenu="$driveC/ProgramData/Microsoft/Windows/Start Menu/Programs"
shortcut=$startMenu/Tavimor/Tavimor.lnk
vendorKey=${uninstallKey%%\\Microsoft\\*}'\Tavimor developers'

# Every file and folder a user's view of the machine shows (not Wine's own state). A 32-bit
# prefix has no "Program Files (x86)": only the folders there are listed, or find fails.
visibleTree() {
    local top folders=()
    for top in 'Program Files' 'Program Files (x86)' ProgramData users; do
        [ -e "$driveC/$top" ] && folders+=("$top")
    done
    (cd "$driveC" && find "${folders[@]}" -path '*/Temp' -prune -o -print | sort)
}

# Prints the value $2 of registry key $1 (empty when there is none).
regValue() {
    timeout 30 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        awk -v name="$2" '$1 == name { sub(/^ *[^ ]+ +REG_[A-Z_]+ +/, ""); print; exit }'
}
regKeyExists() { timeout 30 wine reg query "$1" >/dev/null 2>&1; }

checkInstall() {
    trap 'xsStopAll; stopWine; rm -rf "$work"' EXIT
    local installer before after started window pid commandLine uninstaller
    installer=$(makePackage NSIS exe)
    echo "installer: $(stat -c %s "$installer") bytes"
    makePrefix || fail "no Wine prefix"
    xsStartDisplay || fail "no X server"
    startWine
    before=$(visibleTree)

    started=$SECONDS
    wineRun 120 "$installer" /S || fail "the silent installer failed (exit $?)"
    echo "installed in $((SECONDS - started)) s"

    cmp -s "$installed/tavimor.exe" "$built" ||
        fail "$installed/tavimor.exe is missing or differs from the built one"
    [ -f "$installed/Uninstall.exe" ] || fail "no uninstaller in $installed"
    [ -f "$shortcut" ] || fail "no Start menu entry $shortcut"
    [ -f "$startMenu/Tavimor/Uninstall.lnk" ] || fail "no Start menu entry for the uninstaller"
    local name publisher uninstallString icon
    name=$(regValue "$uninstallKey" DisplayName)
    publisher=$(regValue "$uninstallKey" Publisher)
    uninstallString=$(regValue "$uninstallKey" UninstallString)
    icon=$(regValue "$uninstallKey" DisplayIcon)
    [ "$name" = Tavimor ] || fail "installed programs list '$name', not Tavimor ($uninstallKey)"
    [ "$publisher" = "Tavimor developers" ] || fail "the publisher is '$publisher'"
    case "$uninstallString" in
    *'\Tavimor\Uninstall.exe"') ;;
    *) fail "the uninstall command is '$uninstallString'" ;;
    esac
    case "$icon" in
    *'\Tavimor\tavimor.exe') ;;
    *) fail "the list's icon is '$icon', not the program's" ;;
    esac
    echo "ok: tavimor.exe installed byte for byte, Start menu entries, installed-programs entry"

    # The Start menu entry starts the installed program, not some other copy.
    (setsid wine start /unix "$shortcut" </dev/null >>"$work/wine.log" 2>&1 &)
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavimor$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ] || fail "the Start menu entry showed no window titled Tavimor"
    pid=$(xprop -id "$window" _NET_WM_PID | awk '{ print $NF }')
    commandLine=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) || true
    case "$commandLine" in
    *'\Tavimor\tavimor.exe'*) ;;
    *) fail "the window belongs to '$commandLine', not the installed program" ;;
    esac
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --window "$window" Escape
    gone() { ! kill -0 "$pid" 2>/dev/null; }
    xsWaitFor 15 gone || fail "the installed program did not end on Esc"
    echo "ok: the Start menu entry starts the installed program, and Esc ends it"

    # The uninstaller copies itself to a temporary folder, starts the copy and returns at
    # once: its work is done when all it put in place is gone and the prefix's files are
    # as they were (it removes the program's folder before the Start menu folder, and the
    # registry keys and its own copy after).
    uninstaller=$(winepath -w "$installed/Uninstall.exe")
    wineRun 60 "$uninstaller" /S || fail "the silent uninstaller failed (exit $?)"
    uninstalled() {
        [ ! -e "$installed" ] && [ ! -e "$startMenu/Tavimor" ] && ! regKeyExists "$uninstallKey" &&
            ! regKeyExists "$vendorKey" && [ "$before" = "$(visibleTree)" ]
    }
    xsWaitFor 60 uninstalled || true
    [ ! -e "$installed" ] || fail "$installed is still there: $(find "$installed" -mindepth 1 -printf '%P ')"
    [ ! -e "$startMenu/Tavimor" ] || fail "the Start menu folder is still there"
    ! regKeyExists "$uninstallKey" || fail "the installed-programs entry is still there"
    ! regKeyExists "$vendorKey" || fail "the registry key $vendorKey is still there"
    after=$(visibleTree)
    [ "$before" = "$after" ] || fail "left behind or taken away: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
    echo "ok: the silent uninstaller left nothing behind"
}

case "$check" in
zip) checkZip ;;
install) checkInstall ;;
esac
