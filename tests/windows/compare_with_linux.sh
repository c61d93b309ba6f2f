#!/usr/bin/env bash
# Runs the Windows module under wine and the Linux module of the same sources natively, with the
# same input and environment, and compares what they give.
#   compare_with_linux.sh LINUX_BUILD WINDOWS_BUILD list
#       identity and every control (names, display names, groups, kinds, ranges, defaults,
#       options and their values), as module-answers prints them on each system
#   compare_with_linux.sh LINUX_BUILD WINDOWS_BUILD frame PICTURE WxH FRAMES
#       the last of FRAMES frames of PICTURE, drawn by Mesa on both sides, channel for channel
#   compare_with_linux.sh LINUX_BUILD WINDOWS_BUILD detect PICTURE BUDGET
#       the faces the detector finds in PICTURE scaled to BUDGET pixels, with the runtime that
#       each system's package carries
set -euo pipefail
linux_build=$1 windows_build=$2 mode=$3
shift 3
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
windows_path() { local p; p=$(realpath -m "$1"); echo "Z:${p//\//\\}"; }
wine_host() { "$wine64" "$windows_build/wine-host.exe" "$@"; }

# The module's time follows the host clock, so both draw the same moments.
export FX_DEMO_CLOCK=1
out=$windows_build/test-out/$mode-$(basename "${1:-list}" | tr -c 'A-Za-z0-9\n' '_')
rm -rf "$out" && mkdir -p "$out"

case "$mode" in
  list)
    # The same listing program on both sides; ffgl-host's own count must agree with it.
    "$linux_build/module-answers" "$linux_build/OrvSablorne.so" > "$out/linux.txt"
    "$wine64" "$windows_build/module-answers.exe" "$(windows_path "$windows_build/OrvSablorne.dll")" \
      | tr -d '\r' > "$out/windows.txt"
    diff -u "$out/linux.txt" "$out/windows.txt"
    count=$(sed -n 's/^parameters\t//p' "$out/windows.txt" | tr -d '\r')
    # Read the whole listing first: grep -q stops reading early, and the host's broken pipe would
    # fail the pipeline.
    listing=$("$linux_build/ffgl-host" "$linux_build/OrvSablorne.so" --list)
    grep -qx "parameters: $count" <<< "$listing" \
      || { echo "ffgl-host --list does not count $count parameters"; exit 1; }
    echo "the Windows module gives the same identity and the same $count controls as the Linux module"
    ;;
  frame)
    picture=$1 size=$2 frames=$3
    "$linux_build/ffgl-host" "$linux_build/OrvSablorne.so" --input "$picture" --size "$size" --frames "$frames" \
      --out "$out/linux" > /dev/null
    cp "$out/linux/$(printf %05d "$frames").png" "$out/linux.png"
    wine_host --render "$(windows_path "$windows_build/OrvSablorne.dll")" "$(windows_path "$picture")" "$size" \
      "$frames" "$(windows_path "$out/windows.png")"
    wine_host --compare "$(windows_path "$out/linux.png")" "$(windows_path "$out/windows.png")" 0
    ;;
  detect)
    picture=$1 budget=$2
    # The path and the time taken differ; size, count, scores, boxes and landmarks must not.
    strip() { sed -E 's/^.* ([0-9]+x[0-9]+: [0-9]+ faces?) in .*/\1/' | tr -d '\r'; }
    "$linux_build/face-detect" "$picture" --budget "$budget" | strip > "$out/linux.txt"
    "$wine64" "$windows_build/face-detect.exe" "$(windows_path "$picture")" --budget "$budget" | strip > "$out/windows.txt"
    cat "$out/windows.txt"
    diff -u "$out/linux.txt" "$out/windows.txt"
    grep -q ': [1-9][0-9]* face' "$out/windows.txt" || { echo "no face found"; exit 1; }
    ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
