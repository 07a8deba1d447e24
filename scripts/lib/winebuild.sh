# Which Windows build runs under Wine here, and through which `wine`. The program ships
# as 32-bit (build-win32). Where the kernel runs 32-bit programs, Wine's own 32-bit loader
# runs it; where the kernel refuses them, scripts/lib/wine32/wine runs it through qemu-i386
# (scripts/lib/wine32/build-route.sh builds what that needs, into build-wine32). The same
# sources built for 64-bit Windows (build-win64) run under Wine's 64-bit loader
# (scripts/lib/wine64). Source it, then:
#   wbPick      sets winFlavour (win32 or win64) and winBuild (build-win32 or build-win64)
#               and puts the matching `wine` first on PATH: win32 wherever Wine's 32-bit
#               loader runs, natively or through a route already built, else win64.
#               TAVIMOR_WINE_BUILD=win32|win64 overrides (win32 builds the route if needed).
#   wbUse FLAVOUR  puts that flavour's `wine` first on PATH (win32: builds the route if needed)
#   wbRuns32Bit true where the kernel runs Wine's 32-bit loader itself
wbLibDir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wbRuns32Bit() { /usr/lib/wine/wine --version >/dev/null 2>&1; }

wbRouteBuilt() { [ -x "$wbLibDir/../../build-wine32/qemu-i386" ]; }

wbUse() {
    local folder=$wbLibDir/wine64 other=$wbLibDir/wine32
    if [ "$1" = win32 ]; then
        folder=$wbLibDir/wine32 other=$wbLibDir/wine64
        wbRuns32Bit || wbRouteBuilt || "$wbLibDir/wine32/build-route.sh" || return 1
    fi
    PATH=$(echo ":$PATH:" | sed "s|:$other:|:|g; s|:$folder:|:|g; s|^:||; s|:\$||")
    export PATH="$folder:$PATH"
}

wbPick() {
    winFlavour=${TAVIMOR_WINE_BUILD:-}
    if [ -z "$winFlavour" ]; then
        winFlavour=win64
        { wbRuns32Bit || wbRouteBuilt; } && winFlavour=win32
    fi
    winBuild=build-$winFlavour
    wbUse "$winFlavour"
}
