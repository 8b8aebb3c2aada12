#!/bin/sh
# Makes the six splash pictures of the plug-in (256 x 256 JPEG, ImageMagick): a cube drawn as three faces
# above a progress bar filled by fifths; the finished picture has the whole bar and a check mark.
set -e
cd "$(dirname "$0")"
cube="fill #3060c0 polygon 128,40 188,72 128,104 68,72 fill #2048a0 polygon 68,72 128,104 128,168 68,136 fill #183878 polygon 188,72 128,104 128,168 188,136"
check="stroke #20a040 stroke-width 8 fill none polyline 196,40 212,58 240,22"
make_picture() {  # name, filled fifths, extra drawing
  fill=$((40 + 176 * $2 / 5))
  convert -size 256x256 xc:white -stroke none -draw "$cube" \
    -fill "#d8d8e0" -draw "rectangle 40,196 216,212" \
    -fill "#3060c0" -draw "rectangle 40,196 $fill,212" -draw "$3" \
    -quality 95 "$1"
}
make_picture empty.jpg 0 "fill white point 0,0"
make_picture 20percent.jpg 1 "fill white point 0,0"
make_picture 40percent.jpg 2 "fill white point 0,0"
make_picture 60percent.jpg 3 "fill white point 0,0"
make_picture 80percent.jpg 4 "fill white point 0,0"
make_picture Finished.jpg 5 "$check"
