// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

#include <vector>

// A site whose script hangs its renderer, then the same site again once Timer2 gives Continue
// back: how long from that Continue to the preview, against the same site loaded without a
// hang; and the processor used on the preview page afterwards. Runs on the program's pages in
// this process (they must exist).
std::vector<Row> recoveryRows();
