#!/usr/bin/env bash
# Renders debris over a moving input: a round cut-out of the demo photograph slides across a
# transparent 640 x 360 frame (made with ffmpeg into out/debris-input/), and the module draws it
# with the given material (default Fragment) into out/debris-<material>/00001.png ...
# Usage: scripts/debris-demo.sh [Material] [frames]     (after `make build`)
set -euo pipefail
cd "$(dirname "$0")/.."
material=${1:-Fragment}
frames=${2:-40}
photo=/usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg
command -v ffmpeg >/dev/null || { echo "debris-demo: needs ffmpeg (apt-get install ffmpeg)" >&2; exit 1; }

rm -rf out/debris-input && mkdir -p out/debris-input
inside='lt(hypot(X-100,Y-100),98)'
ffmpeg -loglevel error -f lavfi -i "color=black@0:s=640x360:r=30,format=rgba" -i "$photo" -filter_complex \
  "[1]scale=200:200,format=rgba,geq=r='r(X,Y)*$inside':g='g(X,Y)*$inside':b='b(X,Y)*$inside':a='255*$inside'[p];[0][p]overlay=x='20+t*420':y=90:format=auto" \
  -frames:v "$frames" out/debris-input/%05d.png

out="out/debris-${material// /-}"
rm -rf "$out"
build/ffgl-host build/OrvSablorne.so --input out/debris-input --size 640x360 --frames "$frames" --fps 30 \
  --set Scope=Person --set "Material=$material" --set Debris=1 --out "$out"
echo "debris-demo: frames written to $out/"
