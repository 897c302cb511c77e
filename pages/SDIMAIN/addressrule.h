// SPDX-License-Identifier: MIT
#pragma once

#include <QStringView>

namespace AddressRule {

// Continue is available for an address that starts with "http://" or "https://" (exactly so,
// at the first character) and is longer than 10 characters. Pure, so that it can be fuzzed
// and timed on its own.
bool holds(QStringView text);

} // namespace AddressRule
