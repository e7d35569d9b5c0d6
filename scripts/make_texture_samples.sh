#!/bin/sh
# Makes the sample pictures of tests/data/texture: the ring map with the
# tile on each kind of device, each page read back by its independent
# decoder (pjtoppm, Ghostscript, escp2topbm) and cropped to the picture.
# Usage: scripts/make_texture_samples.sh [path/to/mirl]
set -eu
mirl=$(realpath "${1:-build/mirl}")
cd "$(dirname "$0")/../tests/data/texture"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plot() { "$mirl" plot ring.png --texture tile.png --pattern-width 64 --max-elevation 16 --seed 3 "$@"; }

plot -o own-size.png
plot --device 'VGA 256' -o vga256.png
plot --device 'VGA/EGA 16' -o vga16.png
plot --device 'Mono Graphics' -o mono.png
PAPERSIZE=3x2in plot --device 'HP PaintJet' -o "$work/paintjet.prn"
pjtoppm <"$work/paintjet.prn" | pnmcrop -white | pnmtopng -compression 9 >paintjet.png
PAPERSIZE=3x2in plot --device 'Epson 24 pin' -o "$work/epson24.prn"
escp2topbm <"$work/epson24.prn" | pnmcrop -white | pnmtopng -compression 9 >epson24.png
PAPERSIZE=1x1in plot --device 'Generic Postscript' -o "$work/page.ps"
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r720 -dGraphicsAlphaBits=1 \
  -sOutputFile=- "$work/page.ps" | pnmcrop -white | pnmtopng -compression 9 >postscript.png
ls -l *.png
