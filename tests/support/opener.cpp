// SPDX-License-Identifier: MIT
#include "tests/support/opener.h"

#include "tests/support/testmain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

OpenerRecorder::OpenerRecorder() : m_path(qgetenv("PATH"))
{
    QFile recorder(m_bin.filePath("xdg-open"));
    if (recorder.open(QIODevice::WriteOnly)) {
        // Each argument ends in a zero byte, each run in a line break; one printf writes a
        // whole run at once, so runs at the same time do not mix.
        recorder.write("#!/bin/sh\nprintf '%s\\0' \"$@\" '\n' >> \"$0.log\"\n");
        recorder.close();
        recorder.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                QFileDevice::ExeOwner);
    }
    qputenv("PATH", QFile::encodeName(m_bin.path()) + ':' + m_path);
}

OpenerRecorder::~OpenerRecorder()
{
    qputenv("PATH", m_path);
}

QStringList OpenerRecorder::opened(int runs, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QStringList texts = opened();
    while (texts.size() < runs && !deadline.hasExpired()) {
        QTest::qWait(50);
        texts += opened();
    }
    return texts;
}

QProcessEnvironment OpenerRecorder::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"),
                       m_bin.path() + QLatin1Char(':') + QFile::decodeName(m_path));
    return environment;
}

bool OpenerRecorder::running() const
{
    // A program's QProcess::startDetached returns once the stand-in is being started: from then
    // on it is here until it has written its run down. Ended runs linger as zombies, with no
    // command. It returns as the new program's descriptors close, a moment before the kernel
    // has laid out its arguments: until then the shell it runs in has no command line yet, and
    // counts as the stand-in too.
    const QByteArray script = QFile::encodeName(m_bin.filePath("xdg-open"));
    static const QString shell = QFileInfo(QStringLiteral("/bin/sh")).canonicalFilePath();
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!command.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = command.readAll();
        if (line.split('\0').contains(script))
            return true;
        if (line.isEmpty() &&
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() == shell)
            return true;
    }
    return false;
}

QStringList OpenerRecorder::opened()
{
    // Every run started so far is written down once none is running; their order among
    // themselves is the order they were written in.
    if (!QTest::qWaitFor([this] { return !running(); }, DueMs))
        return {QStringLiteral("(the opener is still running)")};
    QFile log(m_bin.filePath("xdg-open.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    // The line break is the last argument, and ends in a zero byte like the others.
    QList<QByteArray> runs = log.readAll().replace(QByteArray("\n\0", 2), "\n").split('\n');
    log.close();
    log.remove();
    runs.removeLast(); // after the last line break
    QStringList texts;
    for (const QByteArray &run : std::as_const(runs)) {
        QList<QByteArray> arguments = run.split('\0');
        arguments.removeLast(); // after the last zero byte
        texts << QString::fromUtf8(arguments.join(" | "));
    }
    return texts;
}
