#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the larger icon pictures from resources/icons/tornivo.svg (needs rsvg-convert from
# librsvg2-bin). The PNGs are checked in, so building never needs this; run it after changing
# the drawing. The 16- and 32-pixel pictures are drawn by hand and stay as they are.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" tornivo.svg --output "tornivo-$size.png"
done
