#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Measurements of whole programs, run as processes on the benchmark's display.
namespace processes {

// Milliseconds from starting the program to its first window appearing on the screen; the
// program is ended afterwards.
double startupMs(const QString &program, const QStringList &arguments);

// Processor seconds a process and, separately, its descendants (the browser engine's helper
// processes) have used so far.
double cpuSeconds(qint64 pid);
double descendantsCpuSeconds(qint64 pid);

// Peak resident memory of one process, in KiB.
qint64 peakMemoryKiB(qint64 pid);

// Runs a command on the benchmark's display and waits for it.
QString run(const QString &program, const QStringList &arguments, int timeoutMs = 10000);
// Waits for a visible window with exactly this title and returns its id.
QString waitForWindow(const QString &title, int timeoutMs = 30000);
bool isWindowVisible(const QString &title);

// Ends a program: asks it to terminate, kills it if it does not.
void end(QProcess &process);

} // namespace processes
