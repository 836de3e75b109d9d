#!/usr/bin/env bash
# Installs what is missing, builds the bundle and the renderer, and grades a CC0
# HDR photograph from Debian's blender-data through the plug-in: one picture with
# a look and a film stock, and a contact sheet of the forty looks. Both are PNG
# files with an sRGB display transform, ready to open.
# KH_JOBS sets the parallelism (default: every CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --demo
jobs="${KH_JOBS:-$(nproc)}"
cmake -S . -B out/release -DCMAKE_BUILD_TYPE=Release
cmake --build out/release -j"$jobs" --target kestrelhue-render

photo=/usr/share/blender/datafiles/studiolights/world/forest.exr
render=out/release/kestrelhue-render
mkdir -p out/demo
# The photograph is scene-linear, so the effect is told so; the viewer transform
# comes after the effect, as a host's viewer would apply it.
"$render" "$photo" out/demo/forest-graded.png --display srgb \
  --set "space=Linear Rec.709" --set "look=Film - Warm Print" \
  --set "negativeStock=Vision3 250D" --set "printStock=2383" --set "filmMix=0.8"
"$render" "$photo" out/demo/forest-looks.png --display srgb \
  --set "space=Linear Rec.709" --contact-sheet look --tile-width 256
echo "Graded picture: out/demo/forest-graded.png"
echo "Every look:     out/demo/forest-looks.png"
