#!/usr/bin/env bash
# Fails when a program of the Windows build imports a DLL that Windows does not ship
# (a compiler runtime, libjpeg, ...): each must run from its own file alone.
#   tests/win32/check-imports.sh BUILD_DIR
set -euo pipefail

build=$1
systemDlls='^(kernel32|user32|gdi32|comctl32|comdlg32|shell32|shlwapi|advapi32|ole32|oleaut32|wininet|msvcrt|ws2_32|uxtheme|msimg32|version|imm32|winmm|crypt32|bcrypt|secur32|ntdll|rpcrt4|dwmapi|shcore)\.dll$'
status=0
count=0
while IFS= read -r program; do
  count=$((count + 1))
  while IFS= read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$systemDlls"; then
      echo "check-imports: ${program#"$build"/} needs $dll, which Windows does not ship" >&2
      status=1
    fi
  done < <(objdump -p "$program" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$build/app" "$build/tests" -name '*.exe' -not -path '*/drive_c/*' 2>/dev/null)
[ "$count" -gt 0 ] || { echo "check-imports: no program in $build" >&2; exit 1; }
[ $status -ne 0 ] || echo "check-imports: $count programs import only DLLs Windows ships"
exit $status
