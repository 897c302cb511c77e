// SPDX-License-Identifier: MIT
#include "platform/timer/timer.h"

#include "platform/failure/failure.h"

// Relays a precise QTimer's timeout as its own signal; setEnabled() switches it.
Timer::Timer(int intervalMs, QObject *parent) : QObject(parent), m_timer(this)
{
    m_timer.setInterval(intervalMs);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
}

void Timer::setEnabled(bool on)
{
    if (on == enabled())
        return;
    if (!on) {
        m_timer.stop();
        return;
    }
    m_timer.start();
    // start() returns nothing, so the id is read again to detect a refusal.
    if (!enabled())
        throw Failure(QStringLiteral("Not enough timers available"));
}
