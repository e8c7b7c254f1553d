#!/usr/bin/env bash
# Renders the SVG art of one atlas to PNG and packs it:
#   build_atlas.sh <rsvg-convert> <packer> <svg folder> <work folder> <output base>
set -euo pipefail
rsvg=$1 packer=$2 src=$3 work=$4 out=$5
rm -rf "$work"
mkdir -p "$work"
shopt -s nullglob
for svg in "$src"/*.svg; do
  name=$(basename "$svg" .svg)
  "$rsvg" --format=png --output="$work/$name.png" "$svg"
done
"$packer" "$work" "$out"
