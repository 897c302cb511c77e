// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QString>

struct xcb_connection_t;

// What the benchmark reads of whole programs: processor time, memory, and the moment their
// first window appears. Starting and driving them is tools/desktop's VirtualDesktop and
// TornivoProcess.
namespace processes {

// Processor seconds a process has used so far.
double cpuSeconds(qint64 pid);
// Processor seconds all of a process's descendants have used so far (a browser's helpers).
double descendantsCpuSeconds(qint64 pid);
// Peak resident memory of one process, in KiB.
qint64 peakMemoryKiB(qint64 pid);

// Notes the first top-level window mapped on a display from the moment start() is called:
// for a program's start-up, that is its first window on the screen.
class FirstMapWatcher
{
public:
    explicit FirstMapWatcher(const QString &display);
    ~FirstMapWatcher();
    FirstMapWatcher(const FirstMapWatcher &) = delete;
    FirstMapWatcher &operator=(const FirstMapWatcher &) = delete;

    void start() { m_clock.start(); }
    // Milliseconds from start() to the first map; negative when none came within the time.
    double waitMs(int timeoutMs);

private:
    xcb_connection_t *m_connection = nullptr;
    QElapsedTimer m_clock;
};

} // namespace processes
