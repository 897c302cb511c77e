// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// One row of the benchmark table: figure | value | reference | ratio or target | meets?.
// value and reference give the median, minimum, maximum and number of runs where they are
// measured; target holds the ratio to the reference, or the target alone.
struct Row
{
    QString figure;
    QString value;
    QString reference;
    QString target;
    bool meets = false;
};
