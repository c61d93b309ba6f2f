#!/usr/bin/env bash
# The module's import table names system DLLs only (no MinGW runtime DLL travels with it), and
# its export table names it OrvSablorne and holds exactly plugMain and SetLogCallback.
#   check_module_tables.sh OBJDUMP MODULE.dll
set -euo pipefail
objdump=$1 module=$2
tables=$("$objdump" -p "$module")

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$tables" | tr 'A-Z' 'a-z' | sort -u)
echo "imports: $(tr '\n' ' ' <<<"$imports")"
status=0
for dll in $imports; do
  case "$dll" in
    kernel32.dll|msvcrt.dll|opengl32.dll|user32.dll|gdi32.dll|advapi32.dll|shell32.dll|ole32.dll) ;;
    *) echo "the module imports $dll, which is not a system DLL"; status=1 ;;
  esac
done

name=$(sed -n 's/^Name[[:space:]]\+[0-9a-f]\+ //p' <<<"$tables")
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[[[:space:]]*[0-9]\+\] //p' <<<"$tables" | sort)
echo "export name: $name; exports: $(tr '\n' ' ' <<<"$exports")"
[[ "$name" == "OrvSablorne.dll" ]] || { echo "the export table names the module '$name'"; status=1; }
[[ "$exports" == $'SetLogCallback\nplugMain' ]] || { echo "the module exports more or less than the two entry points"; status=1; }
exit $status
