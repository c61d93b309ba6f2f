#!/usr/bin/env bash
# Renders every look over a group photograph at 1280 x 720 into out/demo/: one picture per look,
# named after it, a contact sheet of them all, and (with ffmpeg) a short video that slowly zooms
# and pans over the photograph, one look after the other. The looks are the module's own Style
# options, as module-answers reads them; the README's list of them is brought up to date too.
#
#   scripts/demo.sh [BUILD_DIR] [PHOTO] [OUT_DIR]
set -euo pipefail

build=${1:-build}
photo=${2:-node_modules/@vladmandic/face-api/demo/sample5.jpg}
out=${3:-out/demo}
host="$build/ffgl-host"
module="$build/OrvSablorne.so"
# Faces fade in over the first frames (18% of the way a frame); the pictures are taken after 24.
still_frames=24
# Video: frames shown per look, and frames run first (not shown) so the faces are found and faded in.
clip_frames=20
warm_frames=6
fps=24

for f in "$host" "$module" "$build/contact-sheet" "$build/module-answers"; do
  [[ -x "$f" || -f "$f" ]] || { echo "demo: $f is missing (run make build)" >&2; exit 1; }
done
[[ -f "$photo" ]] || { echo "demo: photograph $photo is missing (run scripts/setup.sh)" >&2; exit 1; }

# The Style parameter's line lists its options as "Name"=index, in order.
looks=()
while IFS= read -r look; do looks+=("$look"); done < <(
  "$build/module-answers" "$module" | awk -F'\t' '$2 == "Style"' | grep -o '"[^"]*"=[0-9]*' | sed 's/^"\(.*\)"=[0-9]*$/\1/')
(( ${#looks[@]} > 0 )) || { echo "demo: the module lists no looks" >&2; exit 1; }

export FX_FACE_SYNC=1
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sheet=()
for look in "${looks[@]}"; do
  echo "demo: $look"
  "$host" "$module" --input "$photo" --size 1280x720 --fit letterbox --frames "$still_frames" \
    --set "Style=$look" --out "$work/still"
  cp "$work/still/$(printf '%05d' "$still_frames").png" "$out/$look.png"
  rm -rf "$work/still"
  sheet+=("$out/$look.png")
done
"$build/contact-sheet" "$out/contact-sheet.png" 4 320 "${sheet[@]}"
echo "demo: contact sheet $out/contact-sheet.png"
"$(dirname "$0")/readme-looks.sh" "$build" "$(dirname "$0")/../README.md"

if ! command -v ffmpeg >/dev/null 2>&1; then
  echo "demo: no ffmpeg, so no video"
  exit 0
fi
# The camera: the photograph cropped to 16:9, slowly zooming in while drifting right.
total=$(( ${#looks[@]} * clip_frames + warm_frames ))
mkdir -p "$work/pan"
ffmpeg -v error -loop 1 -i "$photo" -vf \
  "scale=2560:-2,crop=2560:min(1440\\,ih):0:(ih-min(1440\\,ih))/3,zoompan=z='1+0.2*on/$total':x='(iw-iw/zoom)*(0.2+0.6*on/$total)':y='(ih-ih/zoom)*0.3':d=1:s=1280x720:fps=$fps" \
  -frames:v "$total" "$work/pan/%05d.bmp"
mkdir -p "$work/video"
n=0
for i in "${!looks[@]}"; do
  look=${looks[$i]}
  first=$(( i * clip_frames + 1 ))
  clip="$work/clip$i"
  mkdir -p "$clip/in"
  for (( k = 0; k < warm_frames + clip_frames; ++k )); do
    ln -s "$work/pan/$(printf '%05d' $(( first + k ))).bmp" "$clip/in/$(printf '%05d' $k).bmp"
  done
  echo "demo: video, $look"
  "$host" "$module" --input "$clip/in" --size 1280x720 --frames $(( warm_frames + clip_frames )) --fps "$fps" \
    --set "Style=$look" --out "$clip/out"
  for (( k = warm_frames + 1; k <= warm_frames + clip_frames; ++k )); do
    n=$(( n + 1 ))
    mv "$clip/out/$(printf '%05d' $k).png" "$work/video/$(printf '%05d' $n).png"
  done
  rm -rf "$clip"
done
ffmpeg -v error -y -framerate "$fps" -i "$work/video/%05d.png" -pix_fmt yuv420p -c:v libx264 -crf 22 "$out/demo.mp4"
echo "demo: video $out/demo.mp4"
