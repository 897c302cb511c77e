// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

// The pages' own work in this process (the pages must exist): the capture's copy of the
// browser's area of the screen against a bare read of it, and the address rule on a pasted
// megabyte.
Row captureTime();
Row addressRuleTime();
