// SPDX-License-Identifier: MIT
#include "bench/table.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>

// Keeps the first three fields: "0.52 0.58 0.59 1/467 1234" gives "0.52 0.58 0.59".
QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}

void printTable(const std::vector<Row> &rows)
{
    const QStringList header = {QStringLiteral("figure"), QStringLiteral("value"),
                                QStringLiteral("reference"), QStringLiteral("ratio or target"),
                                QStringLiteral("meets?")};
    // The header goes in as a line of its own, so its titles count towards the widths too.
    std::vector<QStringList> lines = {header};
    for (const Row &row : rows)
        lines.push_back({row.figure, row.value, row.reference, row.target,
                         row.meets ? QStringLiteral("yes") : QStringLiteral("no")});
    // One width for each header title. Each row above adds as many cells, so the index stays in
    // range; a new column needs both.
    std::vector<qsizetype> widths(header.size(), 0);
    for (const QStringList &line : lines)
        for (qsizetype i = 0; i < line.size(); ++i)
            widths[size_t(i)] = std::max(widths[size_t(i)], line[i].size());
    for (const QStringList &line : lines) {
        QStringList cells;
        // Padding only adds spaces, as no cell is wider than its column's width.
        for (qsizetype i = 0; i < line.size(); ++i)
            cells << line[i].leftJustified(widths[size_t(i)]);
        std::printf("| %s |\n", qPrintable(cells.join(QStringLiteral(" | "))));
    }
}
