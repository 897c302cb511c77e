// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

// The figures of repeated runs: the median and how far the runs spread, and ratios to a
// reference.
double median(std::vector<double> values);
// "median unit (min .., max .., n ..)"; "not measured" without a run.
QString runs(const std::vector<double> &values, int precision, const QString &unit);
// "ratio (target)", or "n/a (target)" where either figure was not measured.
QString ratioText(double value, double reference, const char *target);
