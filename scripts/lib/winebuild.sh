# Which Windows build this machine's Wine can run. The program ships as 32-bit
# (build-win32), but some kernels refuse 32-bit executables, and then Wine's 32-bit
# loader cannot start: there the same sources built for 64-bit Windows (build-win64)
# run under Wine's 64-bit loader. Source it, then:
#   wbPick      sets winFlavour (win32 or win64) and winBuild (build-win32 or
#               build-win64); for win64 it puts scripts/lib/wine64 (`wine` as the
#               64-bit loader) first on PATH. TAVIMOR_WINE_BUILD=win32|win64 overrides.
#   wbRuns32Bit true where the machine runs Wine's 32-bit loader
wbLibDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wbRuns32Bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

wbPick() {
    winFlavour=${TAVIMOR_WINE_BUILD:-}
    if [ -z "$winFlavour" ]; then
        winFlavour=win32
        wbRuns32Bit || winFlavour=win64
    fi
    winBuild=build-$winFlavour
    if [ "$winFlavour" = win64 ]; then
        case ":$PATH:" in *":$wbLibDir/wine64:"*) ;; *) export PATH="$wbLibDir/wine64:$PATH" ;; esac
    fi
}
