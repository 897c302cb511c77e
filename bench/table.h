// SPDX-License-Identifier: MIT
#pragma once

#include "bench/row.h"

#include <QString>

#include <vector>

// The load average over 1, 5 and 15 minutes, for the line above the table.
QString loadAverage();
// Prints the rows as one table, its columns as wide as their widest cell.
void printTable(const std::vector<Row> &rows);
