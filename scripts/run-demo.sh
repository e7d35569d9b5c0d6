#!/usr/bin/env bash
# Sets everything up, builds Mirl Depthmaker and starts it in a folder that
# holds the demo pictures and elevation files with mirl.doc and mirl.vid.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target mirl mirl_demo_files
cd build/demo
# One of the sample models as a depth map the setup screen can load (its
# file field: TORUS.PNG), and straight into a stereogram.
../mirl depth torus.stl --rotate -50,0,0 --width 640 -o TORUS.PNG
../mirl plot teapot.obj -o teapot-stereogram.png
exec ../mirl
