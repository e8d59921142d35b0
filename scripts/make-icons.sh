#!/usr/bin/env bash
# Renders the PNG icons from their SVG sources with ImageMagick (apt-get install imagemagick).
# The PNGs are kept in the repository: Qt's base packages load PNG but not SVG, so building and
# running need neither ImageMagick nor an SVG library.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
convert=$(command -v convert-im6.q16 || command -v convert)
render() { # svg size png
    "$convert" -background none -density 384 "$1" -resize "$2x$2" "PNG32:$3"
}
for size in 16 22 24 32 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    render tamsel.svg "$size" "hicolor/${size}x${size}/apps/tamsel.png"
done
for svg in toolbar/*.svg; do
    render "$svg" 16 "${svg%.svg}.png"
done
