#!/usr/bin/env bash
# Makes the hand-made seeds of the picture fuzzer in picture/: small files
# of the layouts the shipped pictures do not have (a 24-bit and a palette
# BMP, a progressive JPEG, an interlaced and a 16-bit PNG). Needs
# ImageMagick (scripts/install-deps --assets).
set -euo pipefail
cd "$(dirname "$0")/picture"
picture=(-size 16x12 gradient:'#C86432-#3264C8')
convert "${picture[@]}" -strip BMP3:rgb24.bmp
convert "${picture[@]}" -strip -colors 16 -type Palette BMP3:palette.bmp
convert "${picture[@]}" -strip -interlace JPEG -quality 80 progressive.jpg
convert "${picture[@]}" -strip -interlace PNG PNG24:interlaced.png
convert "${picture[@]}" -strip -depth 16 PNG48:sixteen_bit.png
