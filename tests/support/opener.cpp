// SPDX-License-Identifier: MIT
#include "opener.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

// Opened after each step: once it has arrived, anything opened before it has had time to.
static const QByteArray Sentinel = "http://sentinel.example/";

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
    while (texts.size() < runs && !deadline.hasExpired())
        texts += opened();
    return texts;
}

QProcessEnvironment OpenerRecorder::environment() const
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("PATH"),
                       m_bin.path() + QLatin1Char(':') + QFile::decodeName(m_path));
    return environment;
}

QStringList OpenerRecorder::opened()
{
    QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(Sentinel)});
    QFile log(m_bin.filePath("xdg-open.log"));
    QList<QByteArray> runs;
    const auto read = [&] {
        runs.clear();
        if (!log.open(QIODevice::ReadOnly))
            return false;
        // The line break is the last argument, and ends in a zero byte like the others.
        runs = log.readAll().replace(QByteArray("\n\0", 2), "\n").split('\n');
        log.close();
        runs.removeLast(); // after the last line break
        return runs.contains(Sentinel + '\0');
    };
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor(read, 20000))
        return {QStringLiteral("(the opener did not run)")};
    // Runs started just before the sentinel's may land just after it: give them as long again.
    QTest::qWait(int(std::max<qint64>(clock.elapsed(), 100)));
    read();
    log.remove();
    runs.removeAll(Sentinel + '\0');
    QStringList texts;
    for (const QByteArray &run : std::as_const(runs)) {
        QList<QByteArray> arguments = run.split('\0');
        arguments.removeLast(); // after the last zero byte
        texts << QString::fromUtf8(arguments.join(" | "));
    }
    return texts;
}
