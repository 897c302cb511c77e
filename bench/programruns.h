// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

#include <QString>

#include <vector>

// The whole program's figures, measured on tornivo as a process on a desktop of its own driven
// from outside as a user would, against a bare program that only shows a browser: processor,
// start-up, memory (and what each part adds to it), and processor while the card spins.
std::vector<Row> programRows();
// The memory table alone: the program's peak and the bare browser's, one run each, and each
// part's.
std::vector<Row> memoryRows();
// The start-up's phases, median ms each ("name ms, ..."), once programRows() ran; empty before.
QString startupPhases();
