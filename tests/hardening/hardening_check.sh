#!/usr/bin/env bash
# Checks that a program is built hardened, reading the binary itself:
#   ELF (Linux): position independent (type DYN with the PIE flag), bound at start
#     (BIND_NOW), a read-only relocation segment (GNU_RELRO), the stack protector's
#     __stack_chk_fail imported and at least one fortified __*_chk function imported;
#   PE (Windows): ASLR (DYNAMIC_BASE, and HIGH_ENTROPY_VA on 64-bit) and DEP (NX_COMPAT).
#   hardening_check.sh program BINARY   passes when BINARY has all of its kind
#   hardening_check.sh selftest         builds small programs each lacking one property
#                                       and passes when exactly that one is reported
set -euo pipefail

fail() {
    echo "FAIL (hardening): $*" >&2
    exit 1
}

# Prints one line per property the ELF binary lacks.
elfMissing() {
    # Each listing is read whole before it is searched: under pipefail, grep -q leaving a
    # pipe early could fail readelf with SIGPIPE and report a property as missing.
    local binary=$1 header segments dynamic symbols
    header=$(readelf -hW "$binary")
    segments=$(readelf -lW "$binary")
    dynamic=$(readelf -dW "$binary")
    symbols=$(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }')
    grep -qE '^ *Type: +DYN' <<<"$header" && grep -qE 'FLAGS_1.*\bPIE\b' <<<"$dynamic" || echo "PIE"
    grep -qE '\(FLAGS\).*\bBIND_NOW\b|\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" || echo "BIND_NOW"
    grep -qE '^ *GNU_RELRO ' <<<"$segments" || echo "RELRO"
    grep -qx '__stack_chk_fail' <<<"$symbols" || echo "stack protector"
    grep -qE '^__[a-z0-9_]+_chk$' <<<"$symbols" || echo "fortified calls"
}

# Prints one line per property the PE binary lacks.
peMissing() {
    local binary=$1 header
    header=$(objdump -p "$binary")
    grep -qE '^[[:space:]]+DYNAMIC_BASE\b|IMAGE_DLL_CHARACTERISTICS_DYNAMIC_BASE' <<<"$header" || echo "DYNAMIC_BASE"
    grep -qE '^[[:space:]]+NX_COMPAT\b|IMAGE_DLL_CHARACTERISTICS_NX_COMPAT' <<<"$header" || echo "NX_COMPAT"
    if grep -qE '^Magic[[:space:]]+020b' <<<"$header"; then  # PE32+, 64-bit
        grep -qE '^[[:space:]]+HIGH_ENTROPY_VA\b|IMAGE_DLL_CHARACTERISTICS_HIGH_ENTROPY_VA' <<<"$header" ||
            echo "HIGH_ENTROPY_VA"
    fi
}

missing() {
    case "$(head -c 4 "$1" | od -An -c | tr -d ' ')" in
        177ELF) elfMissing "$1" ;;
        MZ*) peMissing "$1" ;;
        *) echo "a known executable format" ;;
    esac
}

checkProgram() {
    local binary=$1 lacks
    [ -f "$binary" ] || fail "$binary does not exist"
    lacks=$(missing "$binary")
    [ -z "$lacks" ] || fail "$binary lacks: $(tr '\n' ',' <<<"$lacks" | sed 's/,$//; s/,/, /g')"
    echo "PASS (hardening): $binary"
    if head -c 4 "$binary" | grep -q ELF; then
        echo "fortified calls: $(readelf --dyn-syms -W "$binary" | awk '$7 == "UND" { sub(/@.*/, "", $8); print $8 }' |
            grep -E '^__[a-z0-9_]+_chk$' | sort -u | tr '\n' ' ')"
    fi
}

# A program with a local array whose address escapes (the stack protector guards it)
# and a copy into it of a size known only at run time (fortified).
fixtureSource='#include <stdio.h>
int main(int argc, char** argv) {
    char line[32];
    snprintf(line, sizeof line, "%s %d", argv[0], argc);
    puts(line);
    return 0;
}'

# Builds the fixture with the compiler and flags given; expects exactly `want` missing.
# Each fixture gets a folder of its own: a name drawn at random once matched an earlier
# fixture's, and the Windows linker's output (name plus .exe) left the earlier Linux
# program to be read in its place.
expectMissing() {
    local want=$1 compiler=$2 out lacks
    shift 2
    out=$(mktemp -d "$work/fixture-XXXXXX")/fixture
    case "$compiler" in *mingw32*) out=$out.exe ;; esac
    "$compiler" -x c - -O2 "$@" -o "$out" <<<"$fixtureSource" || fail "$compiler $* did not build the fixture"
    [ -f "$out" ] || fail "$compiler $* wrote no $out"
    lacks=$(missing "$out" | tr '\n' ',' | sed 's/,$//')
    [ "$lacks" = "$want" ] || fail "$compiler $*: reported missing '$lacks', expected '$want'"
    echo "ok: $compiler $* -> missing '${want}'"
}

selftest() {
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    local full=(-fstack-protector-strong -D_FORTIFY_SOURCE=2 -fPIE -pie -Wl,-z,relro -Wl,-z,now)
    expectMissing "" cc "${full[@]}"
    expectMissing "PIE" cc "${full[@]}" -fno-PIE -no-pie
    expectMissing "BIND_NOW" cc "${full[@]}" -Wl,-z,lazy
    expectMissing "RELRO" cc "${full[@]}" -Wl,-z,norelro
    expectMissing "stack protector" cc "${full[@]}" -fno-stack-protector
    expectMissing "fortified calls" cc "${full[@]}" -U_FORTIFY_SOURCE
    # Windows programs, where a cross compiler is at hand.
    local pe
    for pe in x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc; do
        command -v "$pe" >/dev/null || continue
        local aslr=(-Wl,--dynamicbase -Wl,--nxcompat)
        [ "$pe" = x86_64-w64-mingw32-gcc ] && aslr+=(-Wl,--high-entropy-va)
        expectMissing "" "$pe" "${aslr[@]}"
        # Without relocations the linker drops the high-entropy flag as well.
        local noBase=DYNAMIC_BASE
        [ "$pe" = x86_64-w64-mingw32-gcc ] && noBase=DYNAMIC_BASE,HIGH_ENTROPY_VA
        expectMissing "$noBase" "$pe" "${aslr[@]}" -Wl,--disable-dynamicbase
        expectMissing "NX_COMPAT" "$pe" "${aslr[@]}" -Wl,--disable-nxcompat
        [ "$pe" = x86_64-w64-mingw32-gcc ] &&
            expectMissing "HIGH_ENTROPY_VA" "$pe" "${aslr[@]}" -Wl,--disable-high-entropy-va
    done
    echo "PASS (hardening): each missing property is reported"
}

case "${1:-}" in
    program) checkProgram "${2:?usage: $0 program BINARY}" ;;
    selftest) selftest ;;
    *) echo "usage: $0 program BINARY | selftest" >&2; exit 2 ;;
esac
