// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// One row of the benchmark table: figure | value | reference | ratio or target | meets?.
struct RecoveryRow
{
    QString figure;
    QString value;
    QString reference;
    QString target;
    bool meets = false;
};

// A site whose script hangs its renderer, then the same site again once Timer2 gives Continue
// back: how long from that Continue to the preview, against the same site loaded without a
// hang; and the processor used on the preview page afterwards. Runs on the program's pages in
// this process (they must exist).
std::vector<RecoveryRow> recoveryRows();
