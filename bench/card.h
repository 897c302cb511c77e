// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

#include <QString>

#include <vector>

class CardView;

// The card on the scene page of this process (the pages must exist).
CardView *cardView();
// Promote on the preview page, until the card's view is exposed; Back to the preview.
void promote();
void back();

// The spinning card's frames a second and processor time a frame, against two loops of their
// own processes that draw the same: an independent one (Xlib, GLX and fixed-function OpenGL)
// and the card's renderer in a bare Qt window.
std::vector<Row> cardRows();
// The processor used while the scene page is hidden and the card turns on.
Row hiddenProcessorTime();
// The card's draw time edge-on against at 30 degrees, drawn by a bare loop.
Row edgeOnDrawTime();
// The independent loop's renderer, once cardRows() ran; empty before.
QString referenceRenderer();
