// SPDX-License-Identifier: MIT
#include "shell/startupphases.h"

#include <QElapsedTimer>

// Off by default: the warning threshold hides debug lines until logging rules enable them.
Q_LOGGING_CATEGORY(startupLog, "tornivo.startup", QtWarningMsg)

namespace {
QElapsedTimer phaseClock;
}

void noteStartupPhase(const char *phase)
{
    // The first call only starts the clock; later ones log milliseconds since the previous call.
    if (phaseClock.isValid())
        qCDebug(startupLog, "phase %s %.2f", phase, double(phaseClock.nsecsElapsed()) / 1e6);
    phaseClock.start();
}
