// SPDX-License-Identifier: MIT
#pragma once

#include "tools/desktop/scratchhome.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <csignal>

class VirtualDesktop;

// A process of tornivo itself, with HOME, the XDG folders and its working folder in fresh
// temporary folders, so a test can check that it wrote nothing. The benchmark runs its
// reference programs the same way, naming them as `program`.
class TornivoProcess
{
public:
    explicit TornivoProcess(const VirtualDesktop &desktop,
                            const QProcessEnvironment &extra = QProcessEnvironment(),
                            const QString &program = QString(),
                            const QStringList &arguments = QStringList());
    ~TornivoProcess();

    QProcess &process() { return m_process; }
    bool finished(int timeoutMs);
    // Every file or folder that appeared under the temporary HOME and working folder.
    QStringList writtenFiles() const { return m_folders.writtenFiles(); }
    QString home() const { return m_folders.path("home"); }
    // Browser engine processes of this run still alive (after the program ended: left behind).
    QList<qint64> browserProcesses() const;

private:
    ScratchFolders m_folders;
    QProcess m_process;
};

// Makes a process about to start end when this program (a test or the benchmark) ends, however
// it ends (also by an abort or a SIGKILL, which run no destructor): the kernel sends it `signal`
// then. Every process the virtual desktops and the tests' support start is made so.
void endWithThisProcess(QProcess &process, int signal = SIGTERM);
