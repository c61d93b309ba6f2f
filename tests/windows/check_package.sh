#!/usr/bin/env bash
# The zip for Windows users holds the module, its runtime, the install notes, the controls'
# reference and the licences, and its licence files are the ones the build assembled.
#   check_package.sh PACKAGE_SCRIPT BUILD
set -euo pipefail
package=$1 build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$package" "$build" "$work/out" >/dev/null
zip=$work/out/OrvSablorne-windows-x64.zip
listing=$(cmake -E tar tf "$zip")
status=0
for name in OrvSablorne.dll onnxruntime.dll onnxruntime-LICENSE.txt onnxruntime-ThirdPartyNotices.txt \
            LICENSE THIRD-PARTY-NOTICES INSTALL.txt controls.md; do
  grep -qx "OrvSablorne-windows-x64/$name" <<<"$listing" || { echo "the zip lacks $name"; status=1; }
done
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")
for name in LICENSE THIRD-PARTY-NOTICES; do
  cmp -s "$work/unpacked/OrvSablorne-windows-x64/$name" "$build/$name" \
    || { echo "the zip's $name is not the build's"; status=1; }
done
exit $status
