// SPDX-License-Identifier: MIT
#include "bench/statistics.h"

#include <algorithm>

// Takes a copy, so sorting leaves the caller's runs in their order.
double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    // For 1, 2, 4, 9 middle is 2, and the values at 1 and 2 give 3.
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

QString runs(const std::vector<double> &values, int precision, const QString &unit)
{
    // Without a run, low and high below would point past the end.
    if (values.empty())
        return QStringLiteral("not measured");
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    return QStringLiteral("%1%2 (min %3, max %4, n %5)")
        .arg(median(values), 0, 'f', precision)
        .arg(unit)
        .arg(*low, 0, 'f', precision)
        .arg(*high, 0, 'f', precision)
        .arg(values.size());
}

QString ratioText(double value, double reference, const char *target)
{
    // Catches the -1 median gives for no runs, and a zero reference that would be divided by.
    if (value <= 0 || reference <= 0)
        return QStringLiteral("n/a (%1)").arg(QLatin1String(target));
    return QStringLiteral("%1 (%2)").arg(value / reference, 0, 'f', 2).arg(QLatin1String(target));
}
