// SPDX-License-Identifier: MIT
#pragma once

#include <QLoggingCategory>

// How long each phase of start-up took, logged under "tornivo.startup" when that category is
// switched on (QT_LOGGING_RULES="tornivo.startup.debug=true"): one line "phase NAME MS" for the
// time since the previous phase. The first call only starts the clock.
Q_DECLARE_LOGGING_CATEGORY(startupLog)
void noteStartupPhase(const char *phase);
