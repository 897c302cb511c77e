// SPDX-License-Identifier: MIT
// The program's process on a virtual desktop, and the rule every process the tests start
// follows: it ends with the test.
#include "tools/desktop/tornivoprocess.h"

#include "tools/desktop/desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/prctl.h>
#include <unistd.h>

#ifndef TORNIVO_EXECUTABLE_PATH
#define TORNIVO_EXECUTABLE_PATH ""
#endif

void endWithThisProcess(QProcess &process, int signal)
{
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent, signal] {
        prctl(PR_SET_PDEATHSIG, signal);
        // The test program may have ended before the request was made.
        if (getppid() != parent)
            _exit(1);
    });
}

TornivoProcess::TornivoProcess(const VirtualDesktop &desktop, const QProcessEnvironment &extra,
                               const QString &program, const QStringList &arguments)
{
    QProcessEnvironment environment = desktop.environment();
    for (const auto &[name, value] : m_folders.variables())
        environment.insert(QString::fromLatin1(name), value);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folders.path("runtime"));
    for (const QString &key : extra.keys())
        environment.insert(key, extra.value(key));
    m_process.setProcessEnvironment(environment);
    m_process.setWorkingDirectory(m_folders.path("work"));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // Its browser engine's processes end with it.
    endWithThisProcess(m_process, SIGKILL);
    m_process.start(program.isEmpty() ? QStringLiteral(TORNIVO_EXECUTABLE_PATH) : program,
                    arguments);
}

TornivoProcess::~TornivoProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool TornivoProcess::finished(int timeoutMs)
{
    if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs))
        return true;
    // A program that does not end is a fault to be found: say where every thread of it
    // stands, and what it printed.
    QProcess gdb;
    endWithThisProcess(gdb);
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"), {"-p", QString::number(m_process.processId()), "-batch", "-ex",
                                      "thread apply all bt"});
    gdb.waitForFinished(120000);
    qWarning("The program (process %lld) has not ended after %d ms. It printed:\n%s\n"
             "Its threads:\n%s",
             m_process.processId(), timeoutMs, m_process.readAll().constData(),
             gdb.readAll().constData());
    return false;
}

QList<qint64> TornivoProcess::browserProcesses() const
{
    // They are told apart from other runs' by the working folder they inherited: the engine
    // writes its processes' titles over their environments, which may leave nothing there.
    const QString work = QFileInfo(m_folders.path("work")).canonicalFilePath();
    QList<qint64> found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly) || !command.readAll().contains("QtWebEngineProcess"))
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).canonicalFilePath() == work)
            found << pid;
    }
    return found;
}
