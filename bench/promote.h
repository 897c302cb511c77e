// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

#include <vector>

// Promote to the card on the screen, on a quiet machine and beside two busy processes: how long
// until the screen shows the card, and how often it did not yet when due (the pages of this
// process must exist).
std::vector<Row> promoteRows();
