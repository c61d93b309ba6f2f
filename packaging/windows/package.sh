#!/usr/bin/env bash
# The folder and zip for Windows users, from a Windows build:
#   packaging/windows/package.sh BUILD OUT   ->  OUT/OrvSablorne-windows-x64/ and its .zip
# The module loads the detector's runtime from its own folder, so everything travels together,
# with the project's licence, the notices of what the module carries and the controls' reference.
set -euo pipefail
build=${1:?usage: package.sh BUILD OUT}
out=${2:?usage: package.sh BUILD OUT}
here=$(cd "$(dirname "$0")" && pwd)
name=OrvSablorne-windows-x64
files=(
  "$build/OrvSablorne.dll"
  "$build/onnxruntime.dll"
  "$build/onnxruntime-LICENSE.txt"
  "$build/onnxruntime-ThirdPartyNotices.txt"
  "$build/LICENSE"
  "$build/THIRD-PARTY-NOTICES"
  "$here/INSTALL.txt"
  "$here/../../docs/controls.md"
)
for f in "${files[@]}"; do
  [[ -f "$f" ]] || { echo "package: $f is missing (build the OrvSablorne target first)" >&2; exit 1; }
done
mkdir -p "$out"
rm -rf "${out:?}/$name" "$out/$name.zip"
mkdir "$out/$name"
cp "${files[@]}" "$out/$name/"
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "windows: $out/$name/ and $out/$name.zip"
