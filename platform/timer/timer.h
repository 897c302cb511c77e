// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QTimer>

// A timer that is switched on and off rather than started: switching on a running timer
// does not restart its count, and a running timer fires at every interval until switched off.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(int intervalMs, QObject *parent = nullptr);

    // A timer the system refused has no id, though QTimer still calls itself active.
    bool enabled() const { return m_timer.timerId() > 0; }
    // Throws Failure("Not enough timers available") when the system gives no timer.
    void setEnabled(bool on);
    int interval() const { return m_timer.interval(); }

signals:
    void timeout();

private:
    QTimer m_timer;
};
