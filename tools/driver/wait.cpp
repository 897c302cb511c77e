// SPDX-License-Identifier: MIT
#include "tools/driver/wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Polls the condition between 10 ms turns of a nested event loop, testing it before the deadline,
// so even a zero timeout checks once.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        runEventLoop(10);
    }
    return true;
}

void runEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
